/*
 * Implements the file layer over the data folder. Relative paths are joined to the root that
 * StoragePaths names, and any symbolic link below that root is refused. A path is opened either as
 * a buffered JUCE input stream for reading or as a WriteAside for writing. A successful open
 * releases both streams first, so at most one is held at a time. close commits a write and discard
 * drops it. The line, token and number readers all consume the same input stream. Folder
 * operations use Boost.Filesystem with symlink_status, so links are never followed. The import and
 * export dialogs go through PromptService and report the open result through a callback.
 */
#include "presets/files/CJuceFileIO.h"

#include "presets/files/DecimalText.h"
#include "presets/files/RegularFileInputStream.h"
#include "presets/files/StoragePaths.h"
#include "presets/files/WriteAside.h"
#include "presets/prompts/PromptService.h"

#include <juce_core/juce_core.h>

#include <boost/filesystem/operations.hpp>
#include <cstring>
#include <unistd.h>

namespace tarn {

namespace fs = boost::filesystem;

namespace {
// Buffer size of the juce::BufferedInputStream that wraps every file opened for reading.
constexpr int kInputBufferSize = 4096;
// Stack buffer for one float token; readTokenInto keeps at most 255 bytes of a longer token and
// drops the rest.
constexpr std::size_t kFloatTokenSize = 256;

// Token bytes run from '!' (0x21) to 'z' (0x7A). Space, control bytes, '{', '|', '}', '~' and
// bytes above 0x7E end a token. For example, "1.5 2" gives the tokens "1.5" and "2".
bool isTokenByte(int c) { return c >= 0x21 && c <= 0x7A; }

// A mode letter is found anywhere in the string, so "w" and "wb" both count as write modes; a null
// mode contains no letters.
bool hasLetter(const char* mode, char letter) { return mode != nullptr && std::strchr(mode, letter) != nullptr; }

// Removes a folder tree without following symbolic links: a link is removed
// as a link.
bool removeTree(const fs::path& p)
{
    boost::system::error_code ec;
    // symlink_status describes the entry itself, so a link to a folder is treated as a link and
    // its target is never entered.
    const fs::file_status st = fs::symlink_status(p, ec);
    // An entry that does not exist counts as already removed and returns true.
    if (ec || !fs::exists(st))
        return !fs::exists(st);
    if (fs::is_directory(st))
    {
        // Children are removed depth-first before their folder, because remove only deletes an
        // empty directory; the first child that fails stops the walk.
        for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            if (!removeTree(it->path()))
                return false;
        // An iteration error fails the whole removal, so a folder that was not fully checked is
        // not removed.
        if (ec)
            return false;
    }
    // Removes a file, a link, or the folder that has just been emptied.
    fs::remove(p, ec);
    return !ec;
}
} // namespace

// The factory always builds the JUCE-based implementation.
std::unique_ptr<CCPFileIO> CCPFileIO::createFileIO(const StoragePaths* paths)
{
    return std::make_unique<CJuceFileIO>(paths);
}

CJuceFileIO::CJuceFileIO(const StoragePaths* paths) : CCPFileIO(paths) {}

// Destruction releases the streams without calling commit, so an unfinished write is not committed
// by this class.
CJuceFileIO::~CJuceFileIO() { releaseStreams(); }

void CJuceFileIO::releaseStreams()
{
    output.reset();
    input.reset();
}

fs::path CJuceFileIO::getRootFolder() const
{
    // With no StoragePaths bound, the root is an empty path.
    if (storagePaths == nullptr)
        return {};
    return storagePaths->dataFolder(false);
}

// Joins relative onto the root with StoragePaths::joinRelative, which may refuse the path. Each
// component below the root is then checked, and any symbolic link fails the call. With
// allowFinalLink, the last component may itself be a link, so deletes and existence checks can act
// on the link.
bool CJuceFileIO::resolve(const std::string& relative, fs::path& result, bool allowFinalLink) const
{
    const fs::path root = getRootFolder();
    fs::path joined;
    if (!StoragePaths::joinRelative(root, relative, joined))
        return false;
    // Refuse symbolic links below the root so that nothing outside the data
    // folder is read, written or deleted through the library's paths.
    fs::path walk = root;
    // Only the components below the root are checked; links inside the root's own path are not
    // examined.
    const fs::path rel = joined.lexically_relative(root);
    auto last = rel.end();
    // last marks the final component. For an empty relative path there is none, so the break below
    // never happens.
    if (rel.begin() != rel.end())
        --last;
    for (auto it = rel.begin(); it != rel.end(); ++it)
    {
        walk /= *it;
        // For example, "a/b/link" with allowFinalLink checks "a" and "a/b" but not "link".
        if (allowFinalLink && it == last)
            break;
        // Errors are ignored here: a missing entry is not a link, so paths to files not yet
        // created pass the check.
        boost::system::error_code ec;
        if (fs::is_symlink(fs::symlink_status(walk, ec)))
            return false;
    }
    result = joined;
    return true;
}

void CJuceFileIO::openImportFile(const char* extension, Opened opened)
{
    // Uses the explicit extension first, then the bank extension, then none.
    std::string pattern = extension != nullptr      ? extension
                          : storagePaths != nullptr ? storagePaths->getBankExtension()
                                                    : std::string();
    // ".ab" becomes "*.ab", the chooser's wildcard form.
    if (!pattern.empty() && pattern[0] == '.')
        pattern = "*" + pattern;
    // An extension ending in '2' also admits the same extension without the '2'; "*.ab2" becomes
    // "*.ab2;*.ab".
    if (!pattern.empty() && pattern.back() == '2')
        pattern += ";" + pattern.substr(0, pattern.size() - 1);
    const std::string home =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString();
    PromptService::get().chooseFileToOpen("Please select the file you want to import...",
                                          home,
                                          pattern,
                                          [this, opened = std::move(opened)](bool chosen, const std::string& path) {
                                              // The callback captures this, so the object must
                                              // outlive the dialog. A file is opened for reading
                                              // only when one was chosen; otherwise kFailed is
                                              // reported.
                                              const int result = chosen ? openAbsolute(path, "r") : kFailed;
                                              if (opened)
                                                  opened(result);
                                          });
}

void CJuceFileIO::openExportFile(const char* suggestedName, const char* extension, Opened opened)
{
    const std::string ext = extension != nullptr      ? extension
                            : storagePaths != nullptr ? storagePaths->getBankExtension()
                                                      : std::string();
    juce::File start = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // With a suggested name, the chooser starts at <home>/<legal name><ext>; otherwise it starts
    // at the home folder.
    if (suggestedName != nullptr && suggestedName[0] != '\0')
        start = start.getChildFile(juce::File::createLegalFileName(juce::String::fromUTF8(suggestedName))
                                   + juce::String::fromUTF8(ext.c_str()));
    auto answer = [this, ext, opened = std::move(opened)](bool chosen, const std::string& path) {
        const auto finish = [&opened](int result) {
            if (opened)
                opened(result);
        };
        juce::File file(juce::String::fromUTF8(path.c_str()));
        // A cancelled dialog or a relative path reports kFailed.
        if (!chosen || !juce::File::isAbsolutePath(file.getFullPathName()))
            return finish(kFailed);
        // withFileExtension replaces whatever extension the user typed; "song.txt" with ".x"
        // becomes "song.x".
        file = file.withFileExtension(juce::String::fromUTF8(ext.c_str()));
        const std::string target = file.getFullPathName().toStdString();
        // exists is also true for a folder. If the user answers "Replace" for a folder,
        // openAbsolute refuses it with kCannotOpen.
        if (!file.exists())
            return finish(openAbsolute(target, "wb"));
        const std::string title = file.getFileName().toStdString() + " already exists. Do you want to replace it ?";
        PromptService::get().askQuestion(
            title,
            "A file or folder with the same name already exists. Replacing it will overwrite its contents.",
            "Replace",
            "Cancel",
            PromptService::Icon::question,
            [this, target, opened](bool replace) {
                // The question's callback holds its own copy of opened, because it may run after
                // answer has returned.
                const int result = replace ? openAbsolute(target, "wb") : kFailed;
                if (opened)
                    opened(result);
            });
    };
    PromptService::get().chooseFileToSave(
        "Please select the file you want to export...", start.getFullPathName().toStdString(), ext, std::move(answer));
}

int CJuceFileIO::open(const std::string& relativePath, const char* mode)
{
    fs::path p;
    // The final component may not be a link either, so a file that is itself a link is refused.
    if (!resolve(relativePath, p, false))
        return kCannotOpen;
    return openAbsolute(p.string(), mode);
}

int CJuceFileIO::openAbsolute(const std::string& path, const char* mode)
{
    const fs::path target(path);
    // Any mode containing 'w' opens a WriteAside; every other mode reads.
    if (path.empty() || !target.is_absolute() || mode == nullptr)
        return kCannotOpen;
    boost::system::error_code ec;

    if (hasLetter(mode, 'w'))
    {
        // Writing needs an existing parent folder and a target that is not a folder. Status errors
        // leave these tests false.
        if (fs::is_directory(target, ec) || !fs::is_directory(target.parent_path(), ec))
            return kCannotOpen;
        auto aside = std::make_unique<WriteAside>(target, hasLetter(mode, 'b'));
        if (!aside->isOpen())
            return kCannotOpen;
        // The current streams are released only once the new one is open, so a failed open leaves
        // the previous stream in place.
        releaseStreams();
        output = std::move(aside);
        state = kStateOpen;
        return kOk;
    }

    // Only regular files are read: opening a FIFO would wait for a writer,
    // and a device may never end.
    auto stream = RegularFileInputStream::open(path);
    // A null stream is returned for anything that cannot be opened as a regular file.
    if (stream == nullptr)
        return kCannotOpen;
    releaseStreams();
    // The buffered stream takes ownership of the raw stream (true: delete it when done).
    input = std::make_unique<juce::BufferedInputStream>(stream.release(), kInputBufferSize, true);
    state = kStateOpen;
    return kOk;
}

int CJuceFileIO::close()
{
    // A failed commit reports kWriteFailed, but the stream is still released and the state is set
    // to closed.
    if (output != nullptr)
    {
        const bool ok = output->commit();
        output.reset();
        state = kStateClosed;
        return ok ? kOk : kWriteFailed;
    }
    if (input != nullptr)
    {
        input.reset();
        state = kStateClosed;
        return kOk;
    }
    return kNothingOpen;
}

int CJuceFileIO::discard()
{
    // With only an input, or nothing open, discard behaves exactly as close; a pending write is
    // dropped without commit.
    if (output == nullptr)
        return close();
    releaseStreams();
    state = kStateClosed;
    return kOk;
}

int CJuceFileIO::write(const void* data, std::size_t size, std::size_t count)
{
    // kFailed means no output is open, or a null pointer was given for a nonzero byte count.
    if (output == nullptr || (data == nullptr && size * count > 0))
        return kFailed;
    // Rejects a size*count that would overflow size_t, for example size 8 with count above
    // SIZE_MAX/8.
    if (size != 0 && count > SIZE_MAX / size)
        return kWriteFailed;
    return output->write(data, size * count) ? kOk : kWriteFailed;
}

int CJuceFileIO::read(void* buffer, std::size_t size, std::size_t count)
{
    if (input == nullptr || buffer == nullptr)
        return kNoInput;
    if (size != 0 && count > SIZE_MAX / size)
        return kEndOfData;
    const std::size_t bytes = size * count;
    std::size_t done = 0;
    while (done < bytes)
    {
        // InputStream::read takes an int, so a large request is read in chunks of at most 2^30
        // bytes.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes - done, 1 << 30));
        const int got = input->read(static_cast<char*>(buffer) + done, chunk);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    // A short read reports kEndOfData, and the bytes already read remain in buffer. A full read
    // returns count, capped at INT32_MAX.
    if (done < bytes)
        return kEndOfData;
    return static_cast<int>(std::min<std::size_t>(count, INT32_MAX));
}

// With no input open, the reader counts as at end.
bool CJuceFileIO::isAtEnd() { return input == nullptr || input->isExhausted(); }

int CJuceFileIO::deleteFile(const std::string& relativePath)
{
    fs::path p;
    // The final link is allowed, so a link is removed as a link. A missing entry counts as
    // success, and folders are refused.
    if (!resolve(relativePath, p, true))
        return kFailed;
    boost::system::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::exists(st))
        return kOk;
    if (fs::is_directory(st))
        return kFailed;
    fs::remove(p, ec);
    // The result comes from checking again whether the entry still exists, not from remove's error
    // code.
    return fs::exists(fs::symlink_status(p, ec)) ? kFailed : kOk;
}

int CJuceFileIO::createFolder(const std::string& relativeParent, const std::string& name)
{
    fs::path p;
    if (!resolve(StoragePaths::join(relativeParent, name), p, false))
        return kFailed;
    boost::system::error_code ec;
    // Creates any missing intermediate folders. The call succeeds whenever a real folder, not a
    // link, is there afterwards, including one that already existed.
    fs::create_directories(p, ec);
    return fs::is_directory(fs::symlink_status(p, ec)) ? kOk : kFailed;
}

int CJuceFileIO::deleteFolder(const std::string& relativePath)
{
    fs::path p;
    // The data folder itself can never be deleted.
    if (!resolve(relativePath, p, true) || p == getRootFolder())
        return kFailed;
    return removeTree(p) ? kOk : kFailed;
}

int CJuceFileIO::renameEntry(const std::string& relativeFolder, const std::string& oldName, const std::string& newName)
{
    fs::path from, to;
    if (!resolve(StoragePaths::join(relativeFolder, oldName), from, false)
        || !resolve(StoragePaths::join(relativeFolder, newName), to, false))
        return kFailed;
    // Renaming an entry to its own name succeeds without touching the disk.
    if (from == to)
        return kOk;
    boost::system::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)))
        return kFailed;
    // A file replaces a file, and a folder an empty folder, in the rename
    // itself; an entry of the other kind goes first (an empty folder or a
    // file; a full folder stays).
    const fs::file_status target = fs::symlink_status(to, ec);
    // For example, a file renamed over an empty folder removes that folder first. Over a folder
    // with contents, remove fails, and so does the rename.
    if (fs::exists(target) && fs::is_directory(target) != fs::is_directory(fs::symlink_status(from, ec)))
    {
        fs::remove(to, ec);
        if (ec)
            return kFailed;
    }
    // When both entries are of the same kind, the rename itself replaces a file or an empty
    // folder.
    fs::rename(from, to, ec);
    return ec ? kFailed : kOk;
}

// Always reports kOk.
int CJuceFileIO::noOperation() { return kOk; }

int CJuceFileIO::copyFolder(const std::string&, const std::string&) { return kOk; }

int CJuceFileIO::readLine(int, char* buffer)
{
    // The line is stored in lastLine and read back through getLastLine.
    if (input == nullptr || buffer == nullptr)
        return kNoInput;
    lastLine.clear();
    for (;;)
    {
        // readByte returns 0 at the end, so a NUL byte inside the data also ends the line.
        const char c = input->readByte(); // 0 at the end as well
        if (c == '\0' || c == '\n')
            break;
        if (c == '\r')
        {
            // After '\r', one byte is read ahead and rewound unless it is '\n'. This makes "\r\n"
            // a single break, and a lone '\r' keeps the next line's first byte.
            if (!input->isExhausted())
            {
                const int64_t position = input->getPosition();
                if (input->readByte() != '\n')
                    input->setPosition(position);
            }
            break;
        }
        lastLine += c;
    }
    return kOk;
}

int CJuceFileIO::readIntLine(int32_t* target)
{
    if (state != kStateOpen || target == nullptr)
        return kFailed;
    if (input == nullptr)
        return kNoInput;
    // readLine fills lastLine; this one-byte buffer only satisfies its null check.
    char unused[1];
    readLine(1, unused);
    // A blank line in mid-file also reports kEndOfData. Text that does not parse stores 0 and
    // reports kOk.
    if (lastLine.empty())
        return kEndOfData;
    int32_t value = 0;
    if (!DecimalText::parseInt(lastLine.data(), lastLine.size(), value))
        value = 0;
    *target = value;
    return kOk;
}

// Behaves exactly as readIntLine.
int CJuceFileIO::readIntLine2(int32_t* target) { return readIntLine(target); }

// Skips bytes that are not token bytes, then copies the token up to capacity-1 bytes and consumes
// the byte that ends it. kEndOfData means the data ended before or right after the token. For
// example, a final "3.5" with nothing after it fills buffer with "3.5" but returns kEndOfData.
int CJuceFileIO::readTokenInto(char* buffer, std::size_t capacity)
{
    std::size_t length = 0;
    buffer[0] = '\0';
    int c = static_cast<unsigned char>(input->readByte());
    while (c != 0 && !isTokenByte(c))
        c = static_cast<unsigned char>(input->readByte());
    if (c == 0)
        return kEndOfData;
    while (isTokenByte(c))
    {
        if (length + 1 < capacity)
            buffer[length++] = static_cast<char>(c);
        c = static_cast<unsigned char>(input->readByte());
    }
    buffer[length] = '\0';
    return c == 0 ? kEndOfData : kOk;
}

int CJuceFileIO::readToken(char* buffer, std::size_t capacity)
{
    if (state != kStateOpen || buffer == nullptr || capacity == 0)
        return kFailed;
    if (input == nullptr)
        return kNoInput;
    // The end result of readTokenInto is ignored here: a non-empty token reports kOk even at the
    // end of the data, and an empty one reports kEndOfData only once the stream is exhausted.
    readTokenInto(buffer, capacity);
    if (buffer[0] != '\0')
        return kOk;
    return input->isExhausted() ? kEndOfData : kOk;
}

int CJuceFileIO::readFloatToken(float* target)
{
    if (state != kStateOpen || target == nullptr)
        return kFailed;
    if (input == nullptr)
        return kNoInput;
    char token[kFloatTokenSize];
    // Unlike readToken, this one fails on a final token with no separator after it. For "1.0 2.0"
    // at the end of a file, the second read reports kEndOfData and leaves target unchanged.
    if (readTokenInto(token, sizeof(token)) != kOk)
        return kEndOfData;
    *target = juce::String(juce::CharPointer_ASCII(token)).getFloatValue();
    return kOk;
}

int CJuceFileIO::tell(int64_t* target)
{
    if (input == nullptr)
        return kNoInput;
    if (target == nullptr)
        return kFailed;
    *target = input->getPosition();
    return kOk;
}

int CJuceFileIO::seek(int64_t position)
{
    if (input == nullptr)
        return kNoInput;
    // Fails for any position the stream refuses.
    return input->setPosition(position) ? kOk : kFailed;
}

void CJuceFileIO::flush()
{
    // Does nothing unless a file is open for writing.
    if (output != nullptr)
        output->flush();
}

// Uses symlink_status, so links are never counted as files or folders. With names null, every
// match is counted and maximum is not used. With names set, listing stops at maximum, and names
// are cut to kListNameSize-1 bytes. A path that is missing or is not a folder gives 0, and a
// refused path gives kFailed. An iteration error ends the loop and returns the count so far.
int CJuceFileIO::list(const std::string& relativeFolder, EntryKind kind, int maximum, char (*names)[kListNameSize])
{
    fs::path p;
    if (!resolve(relativeFolder, p, false))
        return kFailed;
    boost::system::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        return 0;
    int filled = 0;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::file_status st = it->symlink_status(ec);
        const bool isFile = fs::is_regular_file(st);
        const bool isFolder = fs::is_directory(st);
        const bool wanted = kind == EntryKind::both    ? (isFile || isFolder)
                            : kind == EntryKind::files ? isFile
                                                       : isFolder;
        if (!wanted)
            continue;
        if (names != nullptr)
        {
            // With names given, a maximum of 0 or less returns 0.
            if (filled >= maximum)
                break;
            const std::string name = it->path().filename().string();
            const std::size_t n = std::min<std::size_t>(name.size(), kListNameSize - 1);
            std::memcpy(names[filled], name.data(), n);
            names[filled][n] = '\0';
        }
        ++filled;
    }
    return filled;
}

int CJuceFileIO::countFiles(const std::string& relativeFolder)
{
    // With no array, list counts every match.
    return list(relativeFolder, EntryKind::files, 0, nullptr);
}

int CJuceFileIO::countFolders(const std::string& relativeFolder)
{
    return list(relativeFolder, EntryKind::folders, 0, nullptr);
}

int CJuceFileIO::listFiles(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize])
{
    // The listing wrappers require an array; without one they report kNoInput.
    if (names == nullptr)
        return kNoInput;
    return list(relativeFolder, EntryKind::files, maximum, names);
}

int CJuceFileIO::listFolders(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize])
{
    if (names == nullptr)
        return kNoInput;
    return list(relativeFolder, EntryKind::folders, maximum, names);
}

int CJuceFileIO::listEntries(const std::string& relativeFolder, int maximum, char (*names)[kListNameSize])
{
    if (names == nullptr)
        return kNoInput;
    return list(relativeFolder, EntryKind::both, maximum, names);
}

bool CJuceFileIO::entryExists(const std::string& relativePath)
{
    fs::path p;
    // The final link is allowed, so a link counts as existing even when its target is missing.
    if (!resolve(relativePath, p, true))
        return false;
    boost::system::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Gives an empty string when no StoragePaths is bound.
void CJuceFileIO::getRootPath(std::string& target) { target = getRootFolder().string(); }

} // namespace tarn
