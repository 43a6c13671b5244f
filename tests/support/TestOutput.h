// Where GUI tests leave their screenshots: $TARN_TEST_OUTPUT (ctest sets it
// to the build folder's test-output/<test>), else ./test-output.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarn::test {

std::string testOutputPath(const std::string& fileName);
// Writes the image as PNG there; false when it could not be written.
bool saveTestPng(const juce::Image& image, const std::string& fileName);

}  // namespace tarn::test
