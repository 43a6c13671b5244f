#pragma once

#include "presets/files/CCPFileIO.h"

#include <boost/filesystem/path.hpp>
#include <memory>

namespace juce {
class InputStream;
}

namespace tarn {

class WriteAside;

// The file layer over JUCE input streams, files written aside (WriteAside)
// and Boost.Filesystem folder operations. See CCPFileIO for the contract.
// Symbolic links inside the data folder are refused on relative paths (a
// link at the end of a deleted path is removed, never followed).
//
// Threads: as CCPFileIO.
class CJuceFileIO : public CCPFileIO
{
public:
    explicit CJuceFileIO(const StoragePaths* paths);
    ~CJuceFileIO() override;

    // The data folder of the bound record; empty when none can be named.
    boost::filesystem::path getRootFolder() const;

    void openImportFile(const char* extension, Opened opened) override;
    void openExportFile(const char* suggestedName, const char* extension, Opened opened) override;
    int open(const std::string& relativePath, const char* mode) override;
    int openAbsolute(const std::string& path, const char* mode) override;
    int close() override;
    int discard() override;
    int write(const void* data, std::size_t size, std::size_t count) override;
    int read(void* buffer, std::size_t size, std::size_t count) override;
    bool isAtEnd() override;
    int deleteFile(const std::string& relativePath) override;
    int createFolder(const std::string& relativeParent, const std::string& name) override;
    int deleteFolder(const std::string& relativePath) override;
    int renameEntry(const std::string& relativeFolder, const std::string& oldName, const std::string& newName) override;
    int noOperation() override;
    int copyFolder(const std::string& source, const std::string& target) override;
    int readLine(int bufferSize, char* buffer) override;
    int readIntLine(int32_t* target) override;
    int readFloatToken(float* target) override;
    int readIntLine2(int32_t* target) override;
    int readToken(char* buffer, std::size_t capacity) override;
    int tell(int64_t* target) override;
    int seek(int64_t position) override;
    int getState() const override { return state; }
    void flush() override;
    int countFiles(const std::string& relativeFolder) override;
    int countFolders(const std::string& relativeFolder) override;
    int listFiles(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) override;
    int listFolders(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) override;
    int listEntries(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) override;
    void getRootPath(std::string& target) override;
    bool entryExists(const std::string& relativePath) override;
    const std::string& getLastLine() const override { return lastLine; }

private:
    enum class EntryKind
    {
        files,
        folders,
        both
    };

    bool resolve(const std::string& relative, boost::filesystem::path& result, bool allowFinalLink) const;
    int readTokenInto(char* buffer, std::size_t capacity);
    int list(const std::string& relativeFolder, EntryKind kind, int maximum, char (*names)[kListNameSize]);
    void releaseStreams();

    std::unique_ptr<WriteAside> output;
    std::unique_ptr<juce::InputStream> input;
    int state = kStateClosed;
    std::string lastLine;
};

} // namespace tarn
