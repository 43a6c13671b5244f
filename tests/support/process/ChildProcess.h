#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarn::test {

// A function run in a forked copy of the test process (another host on the
// same data folder), with a pipe back for the lines it reports. Fork only
// while this process holds no preset tree: the child would share its
// markers and locks.
class ChildProcess
{
public:
    // What the child runs; `report` sends one line to the parent. The child
    // ends with _exit(0) when the function returns (1 when it throws).
    using Body = std::function<void(const std::function<void(const std::string&)>& report)>;

    explicit ChildProcess(const Body& body, bool unprivileged = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the next line; false once the child closed the pipe.
    bool readLine(std::string& line);
    // Every line until the child closes the pipe.
    std::vector<std::string> readAll();
    // SIGKILL, as a crash or a killed host.
    void kill();
    // Waits for the end; the exit code, or -1 when a signal ended it.
    int wait();
    pid_t id() const { return pid; }

private:
    pid_t pid = -1;
    int readEnd = -1;
    std::string pending;
    bool reaped = false;
    int status = 0;
};

} // namespace tarn::test
