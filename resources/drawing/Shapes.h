// Drawing pieces shared by every picture: images, keying against magenta,
// film strips, bevelled plates, knob bodies, LEDs and switch caps.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tarn::art {

constexpr float kPi = juce::MathConstants<float>::pi;

// A picture being drawn: premultiplied ARGB, transparent or filled.
juce::Image canvas(int width, int height, juce::Colour fill = juce::Colours::transparentBlack);
// The final 24-bit form of an opaque picture.
juce::Image toRgb(const juce::Image& image);
// A keyed picture: art drawn over transparency is laid over the colour it will
// sit on; what the art covers at least half of keeps that blend, the rest
// becomes exact magenta. Edges are hard against magenta and smooth inside.
juce::Image keyOver(const juce::Image& art, juce::Colour under);
// Frames stacked vertically; each frame comes from `frame(k)` at w × h.
juce::Image strip(int width, int frameHeight, int frames, const std::function<juce::Image(int)>& frame);

// Draws `image` at (x, y) skipping exact magenta, as the editor draws keyed pictures.
void drawKeyed(juce::Image& target, const juce::Image& image, int x, int y, juce::Rectangle<int> source = {});
void drawOpaque(juce::Image& target, const juce::Image& image, int x, int y, juce::Rectangle<int> source = {});

// A black-rimmed box filled with `fill`.
void framedBox(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, float corner);
// A dark display window with its bezel just outside `r`.
void lcdWindow(juce::Graphics& g, juce::Rectangle<int> r);
// A raised plate with a light upper-left edge and a dark lower-right one.
void raisedPlate(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float corner);
// A sunken well, darker than its surroundings.
void sunkenWell(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float corner);
// An engraved groove along a line: dark then light, one pixel apart.
void groove(juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);

// A round LED with its bezel, lit or dark, lit in `colour`.
void led(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour colour);
// A round knob seen from above, lit from the upper left.
void knobBody(juce::Graphics& g, juce::Point<float> centre, float radius);
// A metal switch cap in `r`.
void switchCap(juce::Graphics& g, juce::Rectangle<float> r, float corner);
// Direction of a knob angle: radians clockwise from straight down.
juce::Point<float> knobDirection(double angle);

} // namespace tarn::art
