/*
 * Writes a file through a temporary sibling, then renames it over the target. The constructor
 * opens the temporary, and write and flush latch any error in `failed` while `written` counts
 * bytes. commit verifies, closes and renames, removing the temporary on any failure. discard and
 * the destructor drop an uncommitted temporary, and the static helpers name and sweep temporaries
 * through DataFolderNames.
 */
#include "presets/files/WriteAside.h"

#include "presets/files/DataFolderNames.h"

#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>

namespace tarn {

namespace fs = boost::filesystem;

namespace {
// A folder holding more entries than this is not looked at further.
constexpr int kMaxListedTemporaries = 4096;
} // namespace

WriteAside::WriteAside(const fs::path& targetPath, bool binary) : target(targetPath), temporary(siblingOf(targetPath))
{
    // A failed open leaves file null; every later call then returns false or does nothing.
    file = std::fopen(temporary.c_str(), binary ? "wb" : "w");
}

WriteAside::~WriteAside() { discard(); }

bool WriteAside::write(const void* data, std::size_t bytes)
{
    if (file == nullptr)
        return false;
    if (bytes > 0 && std::fwrite(data, 1, bytes, file) != bytes)
        failed = true;
    if (std::ferror(file) != 0)
        failed = true;
    // written counts requested bytes even after a failure, so commit compares the file against
    // what should be there.
    written += bytes;
    return !failed;
}

bool WriteAside::flush()
{
    if (file != nullptr && std::fflush(file) != 0)
        failed = true;
    return file != nullptr && !failed;
}

bool WriteAside::commit()
{
    if (file == nullptr)
        return false;
    bool ok = flush() && std::ferror(file) == 0;
    // A short write (a full disk, a file-size limit) is not always reported
    // by the stream: the size tells.
    struct stat st
    {};
    // Example: 10 bytes written but an st_size of 8 fails the commit.
    ok = ok && ::fstat(::fileno(file), &st) == 0 && static_cast<std::size_t>(st.st_size) == written;
    // fclose runs even when ok is already false, so the stream is closed on every path.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    boost::system::error_code ec;
    if (ok)
    {
        fs::rename(temporary, target, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temporary, ec);
    return ok;
}

void WriteAside::discard()
{
    if (file == nullptr)
        return;
    std::fclose(file);
    file = nullptr;
    boost::system::error_code ec;
    fs::remove(temporary, ec);
}

bool WriteAside::replace(const fs::path& target, const void* data, std::size_t bytes)
{
    WriteAside aside(target, true);
    return aside.write(data, bytes) && aside.commit();
}

fs::path WriteAside::siblingOf(const fs::path& target)
{
    return target.parent_path() / DataFolderNames::temporaryName(target.filename().string());
}

long WriteAside::writerOf(const std::string& name) { return DataFolderNames::temporaryWriter(name); }

int WriteAside::removeLeftovers(const fs::path& folder)
{
    if (folder.empty())
        return 0;
    boost::system::error_code ec;
    int removed = 0;
    int listed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && listed < kMaxListedTemporaries;
         it.increment(ec), ++listed)
    {
        const long writer = writerOf(it->path().filename().string());
        // Only names whose writer writerGone reports as gone are removed, and only regular files
        // not reached through a symlink.
        if (writer < 0 || !DataFolderNames::writerGone(writer) || !fs::is_regular_file(it->symlink_status(ec)))
            continue;
        if (fs::remove(it->path(), ec))
            ++removed;
        ec.clear();
    }
    return removed;
}

} // namespace tarn
