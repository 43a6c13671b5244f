// The "Generation settings" dialog: one slider per feature weight of the
// sound map (instrument type, attributes, parameters, matrix) and OK. The
// browser opens it before it computes the map again; OK ends the dialog
// with kMapWeightOkResult, and only then are the weights stored.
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

    // What runs the dialog: shows `settings` centred on `around` and returns
    // how it ended. Tests put an answer in place of the modal loop; null
    // restores the modal dialog.
    using DialogRunner = std::function<int(MapBuilderSettings& settings, juce::Component* around)>;
    static void setDialogRunnerForTest(DialogRunner runner);

private:
    int rowOf(const juce::String& key) const;

    std::array<std::unique_ptr<juce::Label>, kWeightCount> labels;
    std::array<std::unique_ptr<juce::Slider>, kWeightCount> sliders;
    std::unique_ptr<juce::TextButton> okButton;

    JUCE_DECLARE_NON_COPYABLE(MapBuilderSettings)
};

// Runs the dialog with the current sound-map weights, centred on `around`;
// on OK stores the four edited weights and returns true, otherwise changes
// nothing and returns false. Without a display no dialog can show: false.
bool editMapWeights(juce::Component* around);

} // namespace tarn
