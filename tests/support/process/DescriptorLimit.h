#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarn::test {

// Puts this process at its descriptor limit (as a host that opened too many
// files is): the limit is lowered to the descriptors in use and every free
// one below it is taken, so the next open fails with EMFILE. The limit and
// the descriptors come back when the object goes.
class DescriptorLimit
{
public:
    DescriptorLimit()
    {
        getrlimit(RLIMIT_NOFILE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = static_cast<rlim_t>(highestOpen() + 1);
        setrlimit(RLIMIT_NOFILE, &limited);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(fd);
    }

    ~DescriptorLimit()
    {
        for (int fd : taken)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &previous);
    }

    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    static int highestOpen()
    {
        int highest = 2;
        if (DIR* listing = ::opendir("/proc/self/fd"))
        {
            while (const dirent* entry = ::readdir(listing))
                if (entry->d_name[0] != '.')
                    highest = std::max(highest, std::atoi(entry->d_name));
            ::closedir(listing);
        }
        return highest;
    }

    rlimit previous{};
    std::vector<int> taken;
};

} // namespace tarn::test
