#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarn {

class StoragePaths;

// The library's file layer. Relative paths use the "\" separator and are
// resolved against the data folder of the bound StoragePaths record, anew for
// every operation. One object handles at most one open file; it belongs to
// the thread that uses it and holds no lock. The choosers and the replace
// question go through the prompt service and belong to the UI thread: they
// return at once and the file opens when the user answers.
//
// Files written through this layer go to a temporary sibling that replaces
// the target only when close() succeeds; a failed write, a failed close or
// discard() leaves the target as it was.
//
// Threads: an object belongs to the thread that uses it; the choosers to the UI thread.
class CCPFileIO
{
public:
    // Result codes.
    static constexpr int kOk = 0;
    static constexpr int kCannotOpen = -1;
    static constexpr int kNoInput = -14;
    static constexpr int kNothingOpen = -20;
    static constexpr int kFailed = -21;
    static constexpr int kEndOfData = -27;
    static constexpr int kWriteFailed = -29;

    // State values.
    static constexpr int kStateOpen = 0;
    static constexpr int kStateClosed = 2;

    // Capacity of one listing name, terminator included.
    static constexpr int kListNameSize = 256;

    explicit CCPFileIO(const StoragePaths* paths) : storagePaths(paths) {}
    virtual ~CCPFileIO() = default;
    CCPFileIO(const CCPFileIO&) = delete;
    CCPFileIO& operator=(const CCPFileIO&) = delete;

    // A new file-layer object bound to `paths` (not owned).
    static std::unique_ptr<CCPFileIO> createFileIO(const StoragePaths* paths);

    // What an open through a chooser answers: kOk when a file is open for
    // reading (import) or writing (export), else an error code (kFailed for
    // no choice or a refused replace). It runs when the user has answered;
    // the object must live until then (the continuation may own it).
    using Opened = std::function<void(int result)>;
    // An open chooser for files with `extension`, in the home folder.
    virtual void openImportFile(const char* extension, Opened opened) = 0;
    // A save chooser that suggests `suggestedName` + the extension (none for
    // null or empty) in the home folder; an existing file is replaced only
    // when the user says so.
    virtual void openExportFile(const char* suggestedName, const char* extension, Opened opened) = 0;
    virtual int open(const std::string& relativePath, const char* mode) = 0;
    virtual int openAbsolute(const std::string& path, const char* mode) = 0;
    // Closes: an output file replaces its target only when every write and
    // the close itself succeeded (else kWriteFailed and the target is kept).
    virtual int close() = 0;
    // Closes an output file without replacing its target.
    virtual int discard() = 0;
    virtual int write(const void* data, std::size_t size, std::size_t count) = 0;
    virtual int read(void* buffer, std::size_t size, std::size_t count) = 0;
    virtual bool isAtEnd() = 0;
    virtual int deleteFile(const std::string& relativePath) = 0;
    virtual int createFolder(const std::string& relativeParent, const std::string& name) = 0;
    virtual int deleteFolder(const std::string& relativePath) = 0;
    virtual int renameEntry(const std::string& relativeFolder, const std::string& oldName,
                            const std::string& newName) = 0;
    virtual int noOperation() = 0;
    virtual int copyFolder(const std::string& source, const std::string& target) = 0;
    // Reads one line (ended by LF, CR, CR LF, a zero byte or the end) into
    // getLastLine(); `buffer` is only checked for null.
    virtual int readLine(int bufferSize, char* buffer) = 0;
    virtual int readIntLine(int32_t* target) = 0;
    virtual int readFloatToken(float* target) = 0;
    virtual int readIntLine2(int32_t* target) = 0;
    // Reads one token of the bytes "!".."z" into `buffer` of `capacity`
    // bytes (terminator included). A longer token is cut to capacity - 1
    // bytes and the rest of it consumed.
    virtual int readToken(char* buffer, std::size_t capacity) = 0;
    virtual int tell(int64_t* target) = 0;
    virtual int seek(int64_t position) = 0;
    virtual int getState() const = 0;
    virtual void flush() = 0;
    virtual int countFiles(const std::string& relativeFolder) = 0;
    virtual int countFolders(const std::string& relativeFolder) = 0;
    // Listings fill at most `maximum` names of kListNameSize bytes and return
    // how many they filled (never more than `maximum`).
    virtual int listFiles(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) = 0;
    virtual int listFolders(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) = 0;
    virtual int listEntries(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize]) = 0;
    virtual void getRootPath(std::string& target) = 0;
    // Whether a file, folder or link exists at the relative path.
    virtual bool entryExists(const std::string& relativePath) = 0;

    virtual const std::string& getLastLine() const = 0;

protected:
    const StoragePaths* storagePaths;
};

} // namespace tarn
