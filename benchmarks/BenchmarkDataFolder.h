#pragma once

// Shared set-up of the sound-map benchmarks: a fresh data folder named by
// TARN_DATA_DIR while it lives, and the process's peak memory.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace bench {

inline double peakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct DataFolder
{
    DataFolder() : folder(juce::File::createTempFile("tarn-soundmap-bench"))
    {
        folder.createDirectory();
        folder.getChildFile("save").createDirectory();
        ::setenv("TARN_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~DataFolder()
    {
        folder.deleteRecursively();
        ::unsetenv("TARN_DATA_DIR");
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    std::string path() const { return folder.getFullPathName().toStdString(); }
    juce::File folder;
};

} // namespace bench
