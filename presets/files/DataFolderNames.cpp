/*
 * Builds and parses the names of temporary, staged and unsaved-control entries. Each new name
 * carries "<pid>-<serial>", made from the process id and a process-wide atomic counter, so names
 * differ between threads and between live processes. The parsers recover the pid, so the sweep can
 * ask writerGone whether the writer still runs.
 */
#include "presets/files/DataFolderNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tarn {

namespace {

constexpr const char* kTemporaryMark = ".tmp";
constexpr const char* kReadyMark = "-ready";

bool allDigits(const std::string& text)
{
    // Digits only, between 1 and 9 of them, so std::stol below cannot overflow even a 32-bit long.
    return !text.empty() && text.size() <= 9
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::atomic<unsigned>& serial()
{
    // A function-local static is initialised once, and fetch_add hands each caller a distinct
    // serial across threads.
    static std::atomic<unsigned> counter{0};
    return counter;
}

// "<pid>-<serial>" of this process.
std::string writerAndSerial() { return std::to_string(::getpid()) + "-" + std::to_string(serial().fetch_add(1)); }

// The process id of "<pid>-<serial>"; -1 for anything else.
long writerOf(const std::string& rest)
{
    const std::size_t dash = rest.find('-');
    // Splits at the first dash. "123-4" gives 123, "123-4-5" fails because "4-5" is not all
    // digits, and a pid of 0 gives -1.
    if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
        return -1;
    const long pid = std::stol(rest.substr(0, dash));
    return pid > 0 ? pid : -1;
}

} // namespace

std::string DataFolderNames::temporaryName(const std::string& target)
{
    // For example, "x.dat" in process 42 with serial 0 becomes ".x.dat.tmp42-0".
    return "." + target + kTemporaryMark + writerAndSerial();
}

long DataFolderNames::temporaryWriter(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return -1;
    // rfind takes the last ".tmp", so a target whose own name contains ".tmp" still parses. mark
    // >= 2 requires at least one target byte after the leading dot.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 2)
        return -1;
    return writerOf(name.substr(mark + std::string(kTemporaryMark).size()));
}

std::string DataFolderNames::unsavedControlName() { return "unsaved-" + writerAndSerial() + kControlUnsavedExtension; }

std::string DataFolderNames::stagingName(const char* purpose, bool ready)
{
    // For example ".new-42-3", or ".factory-ready-42-3" with ready.
    return std::string(".") + purpose + (ready ? kReadyMark : "") + "-" + writerAndSerial();
}

bool DataFolderNames::parseStaged(const std::string& name, Staged& staged)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // ".<purpose>[-ready]-<pid>-<serial>": the writer is the last two parts.
    const std::size_t serialDash = name.rfind('-');
    if (serialDash == std::string::npos || serialDash == 0)
        return false;
    // For ".factory-ready-42-3", writerDash is the dash before "42", which leaves the purpose
    // "factory-ready": ready becomes true and the purpose "factory".
    const std::size_t writerDash = name.rfind('-', serialDash - 1);
    if (writerDash == std::string::npos || writerDash < 2)
        return false;
    const long writer = writerOf(name.substr(writerDash + 1));
    if (writer < 0)
        return false;
    std::string purpose = name.substr(1, writerDash - 1);
    const std::string ready = kReadyMark;
    const bool isReady =
        purpose.size() > ready.size() && purpose.compare(purpose.size() - ready.size(), ready.size(), ready) == 0;
    if (isReady)
        purpose.erase(purpose.size() - ready.size());
    // The purpose may not contain '-' or '.', so only one reading of a name is accepted.
    if (purpose.empty() || purpose.find_first_of("-.") != std::string::npos)
        return false;
    staged.purpose = purpose;
    staged.ready = isReady;
    staged.writer = writer;
    return true;
}

bool DataFolderNames::writerGone(long pid)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return false;
    // Signal 0 only checks that the process exists. EPERM means it runs under another user and is
    // not gone, and this process is never gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool DataFolderNames::isEntryNameFile(const std::string& name)
{
    return name == kBankNameFile || name == kSubBankNameFile || name == kPresetNameFile;
}

} // namespace tarn
