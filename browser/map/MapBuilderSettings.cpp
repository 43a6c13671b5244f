/*
 * Edits the four sound-map feature weights in a small dialog and stores them only when the user
 * ends it with OK. weightRows fixes the order of the rows, so row i's label and slider sit at
 * index i in every array and loop here. editMapWeights fills the sliders from SoundMapWeights,
 * shows the dialog, and writes all four sliders back when the dialog ends with kMapWeightOkResult.
 * A runner set through setDialogRunnerForTest replaces the window and answers on the calling
 * thread before editMapWeights returns.
 */
#include "browser/map/MapBuilderSettings.h"

#include "browser/base/GuestWindow.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "plugin/process/JuceEnvironment.h"
#include "presets/prompts/PromptOwner.h"
#include "soundmap/SoundMapWeights.h"

namespace tarn {

// Both the dialog's title and the name under which the window is tied to the editor.
const char* const MapBuilderSettings::kTitle = "Generation settings";

namespace {

// Colour of the pad background and the OK button's face.
const juce::Colour kFace(41, 43, 42);
const juce::Colour kText(220, 224, 223);
constexpr float kLabelFontHeight = 15.0f;
// Upper end of every slider; the lower end is 0.
constexpr double kMaxWeight = 10.0;
constexpr int kTextBoxWidth = 80;
constexpr int kTextBoxHeight = 20;
// Top of the first row; rows follow every kSettingsRowHeight pixels.
constexpr int kRowY = 8;
constexpr int kSettingsRowHeight = 24;
// Below the last row: the four rows end at y = 8 + 24 * 4 = 104.
const juce::Rectangle<int> kOkBounds(209, 144, 150, 24);

// Function-local static, empty until a test sets it, so editMapWeights opens the real window by
// default.
MapBuilderSettings::DialogRunner& dialogRunner()
{
    static MapBuilderSettings::DialogRunner runner;
    return runner;
}

} // namespace

// The row order here is the slider index used by rowOf, the constructor and resized.
const std::array<MapBuilderSettings::WeightRow, MapBuilderSettings::kWeightCount>& MapBuilderSettings::weightRows()
{
    // clang-format off
    static const std::array<WeightRow, kWeightCount> rows = { {
        { SoundMapWeights::kInstKey, "Instrument Weight:", "slider inst" },
        { SoundMapWeights::kAttKey,  "Attributes Weight:", "slider attribs" },
        { SoundMapWeights::kParKey,  "Parameters Weight:", "slider params" },
        { SoundMapWeights::kMatxKey, "Matrix Weight:",     "slider matrix" },
    } };
    // clang-format on
    return rows;
}

// One label and one slider per weight row, then OK; the children need the arrays filled before
// resized runs from setSize.
MapBuilderSettings::MapBuilderSettings()
{
    for (int i = 0; i < kWeightCount; ++i)
    {
        const WeightRow& row = weightRows()[static_cast<std::size_t>(i)];
        auto label = std::make_unique<juce::Label>("new label", row.label);
        label->setFont(juce::Font(kLabelFontHeight, juce::Font::plain));
        label->setJustificationType(juce::Justification::centredLeft);
        label->setEditable(false, false, false);
        label->setColour(juce::Label::textColourId, kText);
        label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(label.get());
        labels[static_cast<std::size_t>(i)] = std::move(label);

        auto slider = std::make_unique<juce::Slider>(row.sliderName);
        // Interval 0 lets the slider take any value in 0..10 rather than snapping to steps.
        slider->setRange(0.0, kMaxWeight, 0.0);
        slider->setSliderStyle(juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle(juce::Slider::TextBoxRight, false, kTextBoxWidth, kTextBoxHeight);
        slider->addListener(this);
        addAndMakeVisible(slider.get());
        sliders[static_cast<std::size_t>(i)] = std::move(slider);
    }
    okButton = std::make_unique<juce::TextButton>("new button");
    okButton->setButtonText("OK");
    okButton->addListener(this);
    okButton->setColour(juce::TextButton::buttonColourId, kFace);
    okButton->setColour(juce::TextButton::textColourOnId, kText);
    addAndMakeVisible(okButton.get());
    setSize(kWidth, kHeight);
}

// Children are detached first so none is still parented when its unique_ptr deletes it.
MapBuilderSettings::~MapBuilderSettings()
{
    removeAllChildren();
    okButton.reset();
    for (auto& slider : sliders)
        slider.reset();
    for (auto& label : labels)
        label.reset();
}

// Linear search over the four row keys; -1 when the key matches none.
int MapBuilderSettings::rowOf(const juce::String& key) const
{
    for (int i = 0; i < kWeightCount; ++i)
        if (key == weightRows()[static_cast<std::size_t>(i)].key)
            return i;
    return -1;
}

void MapBuilderSettings::setWeight(const juce::String& key, float value)
{
    const int row = rowOf(key);
    if (row >= 0)
        sliders[static_cast<std::size_t>(row)]->setValue(value, juce::sendNotificationAsync);
}

float MapBuilderSettings::getWeight(const juce::String& key) const
{
    const int row = rowOf(key);
    // An unknown key gives 0 rather than failing.
    return row >= 0 ? static_cast<float>(sliders[static_cast<std::size_t>(row)]->getValue()) : 0.0f;
}

void MapBuilderSettings::buttonClicked(juce::Button* button)
{
    if (button != okButton.get())
        return;
    // Under a test's runner there is no enclosing DialogWindow, so OK does nothing there.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(kMapWeightOkResult);
}

void MapBuilderSettings::sliderValueChanged(juce::Slider*) {}

void MapBuilderSettings::paint(juce::Graphics& g) { g.fillAll(kFace); }

void MapBuilderSettings::resized()
{
    for (int i = 0; i < kWeightCount; ++i)
    {
        // Row i sits at y = 8 + 24 * i: 8, 32, 56, 80.
        const int y = kRowY + kSettingsRowHeight * i;
        labels[static_cast<std::size_t>(i)]->setBounds(8, y, 150, kSettingsRowHeight);
        sliders[static_cast<std::size_t>(i)]->setBounds(184, y, 280, kSettingsRowHeight);
    }
    okButton->setBounds(kOkBounds);
}

void MapBuilderSettings::setDialogRunnerForTest(DialogRunner runner) { dialogRunner() = std::move(runner); }

namespace {

// Copies each shared weight into its slider; value starts at 0, so a get that leaves it untouched
// shows 0.
void showWeights(MapBuilderSettings& settings)
{
    SoundMapWeights& weights = SoundMapWeights::shared();
    for (const MapBuilderSettings::WeightRow& row : MapBuilderSettings::weightRows())
    {
        float value = 0.0f;
        weights.get(row.key, value);
        settings.setWeight(row.key, value);
    }
}

// Writes all four sliders back, including ones the user did not move.
void storeWeights(const MapBuilderSettings& settings)
{
    SoundMapWeights& weights = SoundMapWeights::shared();
    for (const MapBuilderSettings::WeightRow& row : MapBuilderSettings::weightRows())
        weights.set(row.key, settings.getWeight(row.key));
}

} // namespace

juce::Component* editMapWeights(juce::Component* around, std::function<void()> stored)
{
    // Test path: the content lives on this stack frame and the runner's result decides,
    // synchronously, whether to store.
    if (const auto& runner = dialogRunner())
    {
        MapBuilderSettings settings;
        showWeights(settings);
        if (runner(settings, around) == MapBuilderSettings::kMapWeightOkResult)
        {
            storeWeights(settings);
            if (stored)
                stored();
        }
        return nullptr;
    }
    // Without a display no window is made and neither the weights nor `stored` are touched.
    if (JuceEnvironment::isHeadless())
        return nullptr;
    auto* settings = new MapBuilderSettings();
    showWeights(*settings);
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the content from here and deletes it with itself.
    options.content.setOwned(settings);
    options.dialogTitle = MapBuilderSettings::kTitle;
    options.dialogBackgroundColour = juce::Colours::white;
    options.componentToCentreAround = around;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    juce::DialogWindow* dialog = options.create();
    GuestWindow::tie(*dialog, PromptOwner::current(), MapBuilderSettings::kTitle, GuestWindow::Place::keep);
    VSTGUI::RepaintPump::wake();
    // The content can be deleted before the callback runs, so the callback reaches it only through
    // this guard.
    juce::Component::SafePointer<MapBuilderSettings> content(settings);
    // The final true deletes the dialog once it is dismissed, which is why a caller must drop the
    // returned pointer then.
    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create([content, stored = std::move(stored)](int result) {
                                // Any other end, such as Escape or the close button, stores
                                // nothing.
                                if (result != MapBuilderSettings::kMapWeightOkResult || content == nullptr)
                                    return;
                                storeWeights(*content);
                                if (stored)
                                    stored();
                            }),
                            true);
    return dialog;
}

} // namespace tarn
