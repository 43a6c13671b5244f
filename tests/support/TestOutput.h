#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarn::test {

// Where tests leave what a person should look at (screenshots and rendered
// images): $TARN_TEST_OUTPUT, or test-output/ in the working folder.
class TestOutput
{
public:
    static juce::File folder();
    // The full path of a file of that name there.
    static std::string path(const std::string& fileName);
    // Writes `image` as <name>.png there; false when it could not.
    static bool savePng(const juce::Image& image, const std::string& name);
};

} // namespace tarn::test
