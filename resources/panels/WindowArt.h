// Pictures of the editor's two floating windows: the motion-curve editor
// (per skin, and its darkened copy) and the MIDI-learn window with its
// buttons, check box and range sliders.
#pragma once

#include "resources/drawing/Palette.h"

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class WindowArt
{
public:
    static juce::Image curveEditor(const Skin& skin);
    static juce::Image curveEditorShade();

    static juce::Image learnWindow();
    static juce::Image learnClose(int size, int frames);
    static juce::Image learnClear(int width, int height, int frames);
    static juce::Image learnCheckBox(int size, int frames);
    static juce::Image learnSliderBack(int width, int height);
    static juce::Image learnSliderHandle(int width, int height);

    // The learn window's body and title band.
    static inline const juce::Colour learnBody{0xff303237};
    static inline const juce::Colour learnTitle{0xff17181b};
};

} // namespace tarn::art
