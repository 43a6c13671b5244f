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
    // Writes `image` as <name>.png there; false when it could not.
    static bool savePng(const juce::Image& image, const std::string& name);
    // The full path of `fileName` there, the folder made when missing (for
    // writers of their own, such as the test host's screenshots).
    static std::string pathOf(const std::string& fileName);
};

} // namespace tarn::test
