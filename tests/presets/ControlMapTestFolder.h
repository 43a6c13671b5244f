#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tarn {

// A fresh data folder per test, named by TARN_DATA_DIR, with its "control"
// folder path (not created). Removed with everything in it afterwards.
class ControlMapTestFolder
{
public:
    ControlMapTestFolder() : root(juce::File::createTempFile("tarn-control-test")), data(root.getChildFile("data"))
    {
        data.createDirectory();
        ::setenv("TARN_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);
    }

    ~ControlMapTestFolder()
    {
        ::unsetenv("TARN_DATA_DIR");
        root.deleteRecursively();
    }

    ControlMapTestFolder(const ControlMapTestFolder&) = delete;
    ControlMapTestFolder& operator=(const ControlMapTestFolder&) = delete;

    // Everything the test may touch lies under root; data is TARN_DATA_DIR.
    const juce::File root;
    const juce::File data;
    juce::File control() const { return data.getChildFile("control"); }

    juce::File write(const juce::String& fileName, const juce::String& text) const
    {
        control().createDirectory();
        const auto file = control().getChildFile(fileName);
        file.replaceWithText(text);
        return file;
    }

    // Every file below root, as paths relative to root.
    juce::StringArray listAll() const
    {
        juce::StringArray paths;
        for (const auto& file : root.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
            paths.add(file.getRelativePathFrom(root));
        paths.sort(false);
        return paths;
    }

    static juce::StringArray sorted(juce::StringArray paths)
    {
        paths.sort(false);
        return paths;
    }
};

} // namespace tarn

namespace juce {
// Readable test failures for name lists.
inline void PrintTo(const StringArray& strings, std::ostream* os)
{
    *os << "{ " << strings.joinIntoString(", ") << " }";
}
} // namespace juce
