/*
 * Draws the small box shown while a control is edited: a title line and the parameter's value,
 * plus, when an alternate parameter is given, a third line with the alternate's name and value.
 * The constructor fixes the height once from whether an alternate exists. Every text taken from
 * the instrument is copied into a std::string at once, before the next question can overwrite the
 * shared buffer.
 */
#include "widgets/knobs/AControlPopup.h"

#include <string>

#include "widgets/binding/InstrumentInterface.h"
#include "widgets/controls/AChoice.h"
#include "widgets/popups/PopupFace.h"

namespace {

// The instrument answers texts in one shared buffer: each is copied before
// the next question. Null reads as "".
std::string copied(const char* text, size_t longest = std::string::npos)
{
    // Example: copied("abcdef", 3) gives "abc"; the default limit keeps the whole text.
    std::string kept = text != nullptr ? text : "";
    if (kept.size() > longest)
        kept.resize(longest);
    return kept;
}

} // namespace

AControlPopup::AControlPopup(InstrumentInterface* instrument, int edited, int alternate, AChoice* source1,
                             AChoice* source2)
    : AWindow(instrument, nullptr),
      parameter(edited),
      alternateParameter(alternate),
      labelSource1(source1),
      labelSource2(source2)
{
    setBounds(0, 0, kWidth, alternate == kNoAlternate ? kHeight : kHeightWithAlternate);
}

void AControlPopup::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    PopupFace::drawBox(context, atX, atY, width, height);
    if (alternateParameter == kNoAlternate)
        drawSingle(context, atX, atY);
    else
        drawWithAlternate(context, atX, atY);
}

void AControlPopup::drawSingle(VSTGUI::CDrawContext* context, int atX, int atY)
{
    std::string title;
    // When both choices are given, the title joins their selected labels with " -> "; otherwise it
    // is the parameter's name. With neither choices nor instrument the title is empty.
    if (labelSource1 != nullptr && labelSource2 != nullptr)
        title = std::string(labelSource1->getSelectedLabel()) + " -> " + labelSource2->getSelectedLabel();
    else if (instrumentInterface != nullptr)
        title = copied(instrumentInterface->getParameterId(parameter));
    PopupFace::drawLine(context, atX, atY, width, 0, title.c_str());
    // Without an instrument only the title line is drawn.
    if (instrumentInterface == nullptr)
        return;
    PopupFace::drawLine(
        context, atX, atY, width, 1, copied(instrumentInterface->getParameterDisplay(parameter)).c_str());
}

void AControlPopup::drawWithAlternate(VSTGUI::CDrawContext* context, int atX, int atY)
{
    // Without an instrument the alternate layout draws an empty box.
    if (instrumentInterface == nullptr)
        return;
    // The alternate's name and value are cut to kAlternateTextLength characters each before being
    // joined.
    const std::string alternateId =
        copied(instrumentInterface->getParameterId(alternateParameter), kAlternateTextLength);
    const std::string alternateValue =
        copied(instrumentInterface->getParameterDisplay(alternateParameter), kAlternateTextLength);
    PopupFace::drawLine(context, atX, atY, width, 0, copied(instrumentInterface->getParameterId(parameter)).c_str());
    PopupFace::drawLine(
        context, atX, atY, width, 1, copied(instrumentInterface->getParameterDisplay(parameter)).c_str());
    // Example: name "Q" and value "0.5" give "Q : 0.5 (right click)".
    PopupFace::drawLine(context, atX, atY, width, 2, (alternateId + " : " + alternateValue + " (right click)").c_str());
}
