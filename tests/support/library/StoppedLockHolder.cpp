/*
 * Forks a child that takes either the control folder's lock or the library's file lock, can
 * register itself or mark a change in progress, reports "held" and then stops itself with SIGSTOP.
 * The constructor returns only after reading that line and seeing through waitpid that the child
 * has stopped. kill() ends the child once, and the destructor calls it.
 */
#include "tests/support/library/StoppedLockHolder.h"

#include "presets/files/LibrarySync.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/midilearn/ControlFolderLock.h"
#include "tests/support/library/TempDataFolder.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::test {

StoppedLockHolder::StoppedLockHolder(Options options)
    : child([options](const std::function<void(const std::string&)>& report) {
          const StoragePaths paths = TempDataFolder::libraryPaths();
          if (options.controlFolder)
          {
              const juce::File control((paths.dataFolder(false) / paths.getControlFolder()).string());
              const ControlFolderLock held(control);
              // Without the lock the body returns without reporting, so the parent's readLine sees
              // the pipe close and throws.
              if (!held.owns())
                  return;
              report("held");
              ::raise(SIGSTOP);
              for (;;)
                  ::pause();
          }
          LibrarySync sync(paths);
          // The sync and the guard live in a frame that never unwinds, so the lock is released
          // only when the process dies.
          LibraryFileLock::Guard files(paths);
          if (!files.owns())
              return;
          if (options.registered)
              sync.registerProcess();
          if (options.changing)
              LibraryFileLock::beginChange();
          report("held");
          ::raise(SIGSTOP);
          for (;;)
              ::pause();
      })
{
    std::string line;
    if (!child.readLine(line) || line != "held")
        throw std::runtime_error("the holder did not take the library's lock");
    // Stopped for sure before the test measures anything.
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child as well as an exited one, and an
    // interrupted wait is retried.
    while (::waitpid(child.id(), &status, WUNTRACED) < 0)
        if (errno != EINTR)
            throw std::runtime_error("the holder cannot be waited for");
    if (!WIFSTOPPED(status))
        throw std::runtime_error("the holder did not stop");
}

StoppedLockHolder::~StoppedLockHolder() { kill(); }

void StoppedLockHolder::kill()
{
    // Guards against killing and waiting twice, e.g. when kill() is called explicitly and the
    // destructor calls it again.
    if (!alive)
        return;
    alive = false;
    child.kill();
    child.wait();
}

} // namespace tarn::test
