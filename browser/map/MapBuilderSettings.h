// The "Generation settings" dialog: one slider per feature weight of the
// sound map (instrument type, attributes, parameters, matrix) and OK. The
// browser opens it before it computes the map again; OK ends the dialog
// with kMapWeightOkResult, and only then are the weights stored. The dialog
// waits in no loop of its own: it opens, and the browser goes on when the
// user ends it.
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tarn {

class MapBuilderSettings : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 220;
    static constexpr int kMapWeightOkResult = 1234;
    static constexpr int kWeightCount = 4;
    static const char* const kTitle;

    // One weight's row: its key, label text and slider name.
    struct WeightRow
    {
        const char* key;
        const char* label;
        const char* sliderName;
    };
    static const std::array<WeightRow, kWeightCount>& weightRows();

    MapBuilderSettings();
    ~MapBuilderSettings() override;

    // The slider of "Inst", "Att", "Par" or "Matx" takes `value` (its change
    // message comes later); another key changes nothing.
    void setWeight(const juce::String& key, float value);
    // That slider's value; 0 for another key.
    float getWeight(const juce::String& key) const;

    juce::Slider& getSlider(int row) { return *sliders[static_cast<std::size_t>(row)]; }
    juce::Label& getLabel(int row) { return *labels[static_cast<std::size_t>(row)]; }
    juce::TextButton& getOkButton() { return *okButton; }

    // OK ends the enclosing dialog window with kMapWeightOkResult.
    void buttonClicked(juce::Button* button) override;
    // Nothing: the values are read when the dialog ends.
    void sliderValueChanged(juce::Slider* slider) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // What answers the dialog in a test, in place of the user: given the
    // dialog's content and what it is centred on, it returns how the dialog
    // ended, before editMapWeights returns. Null restores the dialog.
    using DialogRunner = std::function<int(MapBuilderSettings& settings, juce::Component* around)>;
    static void setDialogRunnerForTest(DialogRunner runner);

private:
    int rowOf(const juce::String& key) const;

    std::array<std::unique_ptr<juce::Label>, kWeightCount> labels;
    std::array<std::unique_ptr<juce::Slider>, kWeightCount> sliders;
    std::unique_ptr<juce::TextButton> okButton;

    JUCE_DECLARE_NON_COPYABLE(MapBuilderSettings)
};

// Opens the dialog with the current sound-map weights, centred on `around`
// and tied to the editor in scope (PromptOwner), and returns at once; on OK
// the four edited weights are stored and `stored` runs, another end changes
// nothing. Answers the dialog's window while it shows (null when none shows:
// without a display, or answered by a test's runner), for its opener to
// close: its deletion drops the answer.
juce::Component* editMapWeights(juce::Component* around, std::function<void()> stored);

} // namespace tarn
