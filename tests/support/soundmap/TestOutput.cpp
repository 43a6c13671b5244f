/*
 * Picks the folder tests write their output into, saves images there as PNG, and gives full paths
 * inside it for callers that write their own files.
 */
#include "tests/support/soundmap/TestOutput.h"

#include <cstdlib>

namespace tarn::test {

juce::File TestOutput::folder()
{
    const char* named = std::getenv("TARN_TEST_OUTPUT");
    // A set but empty variable counts as unset and falls back to test-output.
    if (named != nullptr && *named != '\0')
        return juce::File(juce::String::fromUTF8(named));
    return juce::File::getCurrentWorkingDirectory().getChildFile("test-output");
}

bool TestOutput::savePng(const juce::Image& image, const std::string& name)
{
    const juce::File dir = folder();
    // This also succeeds when the folder already exists.
    if (!dir.createDirectory())
        return false;
    const juce::File file = dir.getChildFile(juce::String::fromUTF8(name.c_str()) + ".png");
    // The old file is deleted first because FileOutputStream appends to an existing file, which
    // would leave the old image's bytes ahead of the new one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

std::string TestOutput::pathOf(const std::string& fileName)
{
    const juce::File dir = folder();
    // The result is ignored; a caller learns of a missing folder when its own write fails.
    dir.createDirectory();
    return dir.getChildFile(juce::String::fromUTF8(fileName.c_str())).getFullPathName().toStdString();
}

} // namespace tarn::test
