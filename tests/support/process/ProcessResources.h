// What the test process holds: open file descriptors, mapped libraries.
#pragma once

#include <string>

namespace tarn::test {

int openFileDescriptors();
// True when a shared library whose file name starts with `prefix` (for
// example "libX11.so") is mapped into the process.
bool libraryMapped(const std::string& prefix);

} // namespace tarn::test
