/*
 * Resolves test output paths under the folder named by TARN_TEST_OUTPUT, or under test-output when
 * that variable is unset or empty, relative to the working directory, and writes images there as
 * PNG.
 */
#include "tests/support/TestOutput.h"

#include <cstdlib>

namespace tarn::test {

std::string testOutputPath(const std::string& fileName) {
  const char* folder = std::getenv("TARN_TEST_OUTPUT");
  const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile(
      folder != nullptr && folder[0] != '\0' ? juce::String(folder) : juce::String("test-output"));
  dir.createDirectory();
  return dir.getChildFile(fileName).getFullPathName().toStdString();
}

bool saveTestPng(const juce::Image& image, const std::string& fileName) {
  const juce::File file(testOutputPath(fileName));
  // Any earlier file is deleted first so the new PNG does not land after its old contents.
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat png;
  return out.openedOk() && png.writeImageToStream(image, out);
}

}  // namespace tarn::test
