#pragma once

// The operating-system facts the plug-in asks of its platform. On Linux there
// is no Windows version to read: we answer as a modern system would, so the
// data-folder rule takes its "common application data" branch.
namespace os {

// Major version of the running system, in Windows numbering. Any thread.
int majorVersion();

} // namespace os
