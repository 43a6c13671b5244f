// Every picture the editor, the toolkit and the browser ask for, derived
// from their own tables: its id, frame size, frame count, whether it is keyed
// with magenta, and how to draw it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>
#include <vector>

namespace tarn::art {

struct Picture
{
    int id = 0; // as asked for; stored as id AND 0xFFFF
    int width = 0;
    int frameHeight = 0;
    int frames = 1;
    bool keyed = false;
    std::string group;
    std::function<juce::Image()> draw;
};

class PictureCatalog
{
public:
    // All pictures, in id order. Problems with the tables (one id asked for at
    // two sizes, two ids on one resource number) go to `problems`.
    static std::vector<Picture> build(std::vector<std::string>& problems);

    // The full-window background of a page and skin, drawn once and shared.
    static const juce::Image& background(int page, int skinOffset);
};

} // namespace tarn::art
