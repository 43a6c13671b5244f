/*
 * Runs a function in a forked child whose only way back is a pipe of newline-ended lines. The
 * child writes through the report function handed to the body, and the parent reads with readLine
 * or readAll. The child exits with 0 when the body returns and 1 when it throws. kill() sends
 * SIGKILL, wait() reaps the child once and returns its exit code or -1, and the destructor does
 * both if the child was not reaped yet.
 */
#include "tests/support/process/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::test {

namespace {
// The unprivileged user a root test drops to, so that file permissions apply.
constexpr uid_t kNobody = 65534;

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Gives up on an error or a zero-byte write, e.g. when the parent has closed its end; the
        // rest of the text is then dropped without notice.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}
} // namespace

ChildProcess::ChildProcess(const Body& body, bool unprivileged)
{
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("no pipe");
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0)
        throw std::runtime_error("no fork");
    if (pid == 0)
    {
        ::close(ends[0]);
        // The child is killed if the parent dies; the getppid check covers a parent that died
        // before prctl took effect.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(2);
        // The group is changed before the user, because once root is given up setgid is no longer
        // allowed; failure exits with 3.
        if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(3);
        const int out = ends[1];
        int code = 0;
        try
        {
            body([out](const std::string& line) { writeAll(out, line + "\n"); });
        }
        catch (...)
        {
            code = 1;
        }
        ::close(out);
        // _exit skips the exit handlers and stdio buffers copied from the parent, so the child
        // does not run or flush them a second time.
        _exit(code);
    }
    ::close(ends[1]);
    readEnd = ends[0];
}

ChildProcess::~ChildProcess()
{
    if (!reaped)
    {
        kill();
        wait();
    }
    if (readEnd >= 0)
        ::close(readEnd);
}

bool ChildProcess::readLine(std::string& line)
{
    for (;;)
    {
        // Bytes after the last newline stay in pending for the next call. Returns false at end of
        // file or on a read error, and a final line without a newline is never returned.
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos)
        {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> ChildProcess::readAll()
{
    std::vector<std::string> lines;
    for (std::string line; readLine(line);)
        lines.push_back(line);
    return lines;
}

void ChildProcess::kill()
{
    if (!reaped && pid > 0)
        ::kill(pid, SIGKILL);
}

int ChildProcess::wait()
{
    if (!reaped && pid > 0)
    {
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                return -1;
        reaped = true;
    }
    // Death by a signal, e.g. after kill(), also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tarn::test
