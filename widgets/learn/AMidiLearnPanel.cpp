/*
 * Builds the learn window's body: a control-change list, MSB and LSB lists, a status display, a
 * clear button, an NRPN check box and two range sliders, all as owned members added as children.
 * Picking in a list or toggling the box computes a controller number, stores it as assigned and
 * tells the instrument; clearing asks the instrument to unassign. Each idle tick re-reads the
 * assignment and refreshes the children, so the constructor must create every child before its
 * first refresh. The range sliders only display the learn bounds they are handed.
 */
#include "widgets/learn/AMidiLearnPanel.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/vstgui/fonts/CFontDesc.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/controls/ADisplay.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/services/BitmapCache.h"

using tarn::MidiLearnPictures;
using VSTGUI::CColor;
using VSTGUI::CRect;

namespace {

constexpr int kTextSize = 10;
const CColor kLearnWhite = VSTGUI::MakeCColor(255, 255, 255);
const CColor kGrey = VSTGUI::MakeCColor(127, 127, 127);
const CColor kLearnBlack = VSTGUI::MakeCColor(0, 0, 0);
// The status display's style: no picture, left-aligned plain text.
constexpr int kStyleWidth = 50;
constexpr int kStyleHeight = 60;
// The range sliders: handle columns 5-16 and rows 1-8 over a travel of 52.
constexpr int kHandleRight = 16;
constexpr int kHandleBottom = 8;
constexpr int kHandleLeft = 5;
constexpr int kHandleTop = 1;
constexpr int kSliderTravel = 52;
// The low seven bits of an NRPN number (the LSB) and the next seven (the
// MSB), counted from the first NRPN.
constexpr int kByteMask = 127;
// Equal to 127 shifted left by seven: it keeps MSB * 128 from a shownNrpn value, e.g. 389 & 16256
// = 384.
constexpr int kMsbMask = 16256;

// Builds count labels by passing each index 0..count-1 to the format; text longer than the 24-byte
// buffer is cut short by snprintf.
std::vector<std::string> numberedLabels(const char* format, int count)
{
    std::vector<std::string> labels;
    labels.reserve(static_cast<size_t>(count));
    char text[24];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(text, sizeof text, format, i);
        labels.emplace_back(text);
    }
    return labels;
}

std::unique_ptr<ChoiceItemList> labelList(const char* format, int count)
{
    // No background picture: the window's shows through.
    return std::make_unique<ChoiceItemList>(
        numberedLabels(format, count), VSTGUI::kNormalFont, kTextSize, 0, kLearnWhite, kLearnBlack, nullptr);
}

// The four values go to setBounds in the order they are stored.
template <typename Child>
void place(Child& child, const int (&rect)[4])
{
    child->setBounds(rect[0], rect[1], rect[2], rect[3]);
}

void drawLabel(VSTGUI::CDrawContext* context, const char* text, int left, int top, int right, int bottom)
{
    context->drawString(text, CRect(left, top, right, bottom), false, VSTGUI::kLeftText);
}

} // namespace

AMidiLearnPanel::AMidiLearnPanel(InstrumentInterface* instrument, int learnt, int minParameter, int maxParameter)
    : APanel(instrument, instrument != nullptr ? instrument->getGuiInterface() : nullptr),
      idText(instrument != nullptr ? instrument->getParameterId(learnt) : ""),
      controlList(labelList("Control #%d", kControlCount)),
      lsbList(labelList("LSB #%d", kNrpnByteCount)),
      msbList(labelList("MSB #%d", kNrpnByteCount)),
      whiteStyle(nullptr, kStyleWidth, kStyleHeight, kTextSize, kLearnWhite, VSTGUI::kLeftText, VSTGUI::kNormalFace),
      greyStyle(nullptr, kStyleWidth, kStyleHeight, kTextSize, kGrey, VSTGUI::kLeftText, VSTGUI::kNormalFace),
      clearImage(getCachedBitmap(MidiLearnPictures::kClearButton), MidiLearnPictures::kClearWidth,
                 MidiLearnPictures::kClearHeight, nullptr, nullptr),
      checkImage(getCachedBitmap(MidiLearnPictures::kCheckBox), MidiLearnPictures::kCheckSize,
                 MidiLearnPictures::kCheckSize, nullptr, nullptr),
      sliderImage(getCachedBitmap(MidiLearnPictures::kSliderBack), getCachedBitmap(MidiLearnPictures::kSliderHandle),
                  MidiLearnPictures::kSliderWidth, MidiLearnPictures::kSliderHeight, kHandleRight, kHandleBottom,
                  kHandleLeft, kHandleTop, kSliderTravel, 0, nullptr),
      parameter(learnt)
{
    // Long ids are cut to kIdCapacity characters so the "Learning:" line stays bounded.
    if (idText.size() > static_cast<size_t>(kIdCapacity))
        idText.resize(static_cast<size_t>(kIdCapacity));
    setBounds(0, 0, kWidth, kHeight);
    // Only reads from the instrument; refresh, which touches the children, waits until they all
    // exist.
    readAssignment();

    controlChoice = std::make_unique<AChoice>(controlList.get(), this);
    place(controlChoice, MidiLearnPictures::kChoice);
    status = std::make_unique<ADisplay>(&whiteStyle, "", false);
    place(status, MidiLearnPictures::kStatus);
    clearButton = std::make_unique<AButton>(&clearImage, instrument);
    place(clearButton, MidiLearnPictures::kClear);
    clearButton->setListener(this);
    clearButton->setVisible(true);
    clearButton->setState(0);
    lowSlider = std::make_unique<ASlider>(&sliderImage, instrument, minParameter, false);
    // Both sliders share one SliderImage and are built not assignable, each bound to its
    // pseudo-parameter.
    place(lowSlider, MidiLearnPictures::kLowSlider);
    highSlider = std::make_unique<ASlider>(&sliderImage, instrument, maxParameter, false);
    place(highSlider, MidiLearnPictures::kHighSlider);
    nrpnBox = std::make_unique<AButton>(&checkImage, instrument);
    place(nrpnBox, MidiLearnPictures::kNrpnBox);
    nrpnBox->setListener(this);
    msbChoice = std::make_unique<AChoice>(msbList.get(), this);
    // Shares the control list's rectangle; refresh shows only one of the two at a time.
    place(msbChoice, MidiLearnPictures::kChoice);
    lsbChoice = std::make_unique<AChoice>(lsbList.get(), this);
    place(lsbChoice, MidiLearnPictures::kLsbChoice);

    add(controlChoice.get());
    add(status.get());
    add(clearButton.get());
    add(lowSlider.get());
    add(highSlider.get());
    add(nrpnBox.get());
    add(msbChoice.get());
    add(lsbChoice.get());
    refresh();
}

// The children are members: take them off the list before they go.
AMidiLearnPanel::~AMidiLearnPanel() { removeAll(); }

// Assignment -----------------------------------------------------------------

void AMidiLearnPanel::readAssignment()
{
    if (instrumentInterface == nullptr)
        return;
    const int number = instrumentInterface->getControllerNumber(parameter);
    // No controller gives type 0, which reachable rejects, so the status shows unassigned.
    const int type = number < 0 ? 0 : instrumentInterface->getControllerType(parameter);
    // Without a controller the list shown stays as it was; an unknown type
    // shows the control changes.
    if (number >= 0)
        controllerType = type == kNrpn ? kNrpn : kControlChange;
    assignState = reachable(type, number) ? kAssigned : kUnassigned;
    controllerNumber = number;
    // Queried even when the number is -1, with whichever list type is kept.
    learnMin = instrumentInterface->getLearnMin(controllerType, controllerNumber, parameter);
    learnMax = instrumentInterface->getLearnMax(controllerType, controllerNumber, parameter);
}

void AMidiLearnPanel::refresh()
{
    // Any other type leaves the visibility as it was.
    if (controllerType == kControlChange)
    {
        controlChoice->setVisible(true);
        msbChoice->setVisible(false);
        lsbChoice->setVisible(false);
    }
    else if (controllerType == kNrpn)
    {
        controlChoice->setVisible(false);
        msbChoice->setVisible(true);
        lsbChoice->setVisible(true);
    }

    const bool assigned = assignState == kAssigned;
    ADisplayStyle* style = assigned ? &whiteStyle : &greyStyle;
    const char* text = assigned ? "ASSIGNED" : "UNASSIGNED";
    // Set only on a change: the panel refreshes at every idle tick.
    if (status->getStyle() != style)
        status->setStyle(style);
    // getText is compared as a std::string so the test is by content, not by pointer.
    if (std::string(status->getText()) != text)
        status->setText(text);

    if (controllerType == kControlChange)
    {
        // Clamped here (the choice would clamp too) so that a tick finding
        // the same number outside the list marks nothing dirty.
        controlChoice->selectValue(std::clamp(controllerNumber, 0, kControlCount - 1));
        nrpnBox->setState(0);
    }
    else if (controllerType == kNrpn)
    {
        // Splits the number into the lists: e.g. controller 517 gives 389, so LSB 5 and MSB 3.
        const int n = shownNrpn();
        lsbChoice->selectValue(n % kNrpnByteCount);
        msbChoice->selectValue(n / kNrpnByteCount);
        nrpnBox->setState(1);
    }
    else
    {
        // An unknown type also skips the range sliders.
        return;
    }
    // Shown, not written: the range pseudo-parameters belong to the learn
    // selection, which may still be the previous control's while this
    // window opens.
    lowSlider->parameterChanged(lowSlider->getParameter(), learnMin);
    highSlider->parameterChanged(highSlider->getParameter(), learnMax);
}

void AMidiLearnPanel::assign()
{
    assignState = kAssigned;
    if (instrumentInterface != nullptr)
        instrumentInterface->assignController(controllerType, controllerNumber, parameter);
    refresh();
}

bool AMidiLearnPanel::reachable(int type, int number)
{
    // Numbers 120-127 count as reachable here too, since kControlCount is 128.
    if (type == kControlChange)
        return number >= 0 && number < kControlCount;
    return type == kNrpn && number >= kFirstNrpn && number <= kLastNrpn;
}

int AMidiLearnPanel::shownNrpn() const
{
    if (!reachable(controllerType, controllerNumber))
        return 0;
    // A control change n is returned as n, which the lists show as MSB 0, LSB n.
    return controllerType == kNrpn ? controllerNumber - kFirstNrpn : controllerNumber;
}

void AMidiLearnPanel::choiceChanged(AChoice* choice, int index)
{
    // Clamped to one byte for the MSB and LSB lists; the control list clamps separately below.
    const int picked = std::clamp(index, 0, kNrpnByteCount - 1);
    if (choice == controlChoice.get())
    {
        controllerType = kControlChange;
        controllerNumber = std::clamp(index, 0, kControlCount - 1);
    }
    else if (choice == msbChoice.get())
    {
        // The LSB shown stays (MSB 0, LSB 0 after the clear button).
        const int lsb = shownNrpn() & kByteMask;
        controllerType = kNrpn;
        // E.g. shown 389 keeps LSB 5; picking MSB 7 gives 128 + 7 * 128 + 5 = 1029.
        controllerNumber = kFirstNrpn + picked * kNrpnByteCount + lsb;
    }
    else if (choice == lsbChoice.get())
    {
        // The MSB shown stays.
        const int msbBits = shownNrpn() & kMsbMask;
        controllerType = kNrpn;
        // E.g. shown 389 keeps 384; picking LSB 9 gives 128 + 384 + 9 = 521.
        controllerNumber = kFirstNrpn + msbBits + (picked & kByteMask);
    }
    else
    {
        return;
    }
    // Every accepted pick assigns at once, even if it equals the stored one.
    assign();
}

void AMidiLearnPanel::buttonPressed(AButton* button, int)
{
    if (button == nrpnBox.get())
    {
        // A click toggles (the box shows NRPN while on) and moves the
        // controller to what the other list shows of it.
        const int shown = shownNrpn();
        // The box still shows the old state here: on means the controller is currently an NRPN.
        if (nrpnBox->getState() != 0)
        {
            controllerType = kControlChange;
            // Keeps the LSB: NRPN 521 (shown 393) becomes control change 9.
            controllerNumber = shown & kByteMask;
        }
        else
        {
            controllerType = kNrpn;
            // A control change n becomes NRPN 128 + n, i.e. MSB 0, LSB n.
            controllerNumber = kFirstNrpn + shown;
        }
        assign();
    }
    else if (button == clearButton.get())
    {
        try
        {
            // Without an instrument the status still turns unassigned.
            if (instrumentInterface != nullptr)
                instrumentInterface->unassignController(parameter);
        }
        catch (...)
        {
            return; // nothing was removed: the panel stays as it was
        }
        // controllerNumber stays until the next idle read, so the lists keep their selection this
        // tick.
        assignState = kUnassigned;
        refresh();
        // Held down until buttonReleased sets it back to 0.
        clearButton->setState(1);
    }
}

void AMidiLearnPanel::buttonReleased(AButton* button)
{
    if (button == clearButton.get())
        clearButton->setState(0);
}

void AMidiLearnPanel::releaseParameter()
{
    // The arguments are passed as they stand; only an instrument that reports learning is told to
    // stop.
    if (instrumentInterface == nullptr || !instrumentInterface->isLearning(0, 0, 0))
        return;
    // Stored as -1 before the call, so later reads use no parameter.
    parameter = -1;
    instrumentInterface->startLearning(-1);
}

// Ticks and drawing ----------------------------------------------------------

void AMidiLearnPanel::idle()
{
    // APanel::idle is not called, so children get no tick from here.
    readAssignment();
    refresh();
}

void AMidiLearnPanel::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    context->setFontColor(kLearnWhite);
    context->setFont(VSTGUI::kNormalFontSmall, kTextSize, VSTGUI::kNormalFace);
    const std::string learning = "Learning:   " + idText;
    // Offsets are from the panel's corner; the labels sit left of and between the children.
    drawLabel(context, learning.c_str(), atX + 8, atY + 8, atX + 208, atY + 28);
    drawLabel(context, "Min", atX + 208, atY + 8, atX + 238, atY + 28);
    drawLabel(context, "Max", atX + 233, atY + 8, atX + 263, atY + 28);
    drawLabel(context, "Use NRPN", atX + 26, atY + 44, atX + 190, atY + 70);
    // Drawn last so the children paint over the labels.
    APanel::draw(context, atX, atY);
}
