#include "platform/os/OsVersion.h"

namespace os {

int majorVersion()
{
    // Vista and later report 6 and above; Linux behaves like those.
    return 6;
}

} // namespace os
