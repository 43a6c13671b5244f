#pragma once

#include <stdexcept>

namespace tarn {

// Raised by ControlMapRepository::removeMap when no configuration has the name.
//
// Threads: thrown and caught on the thread that edits the repository (the UI thread).
class ControlMapNotFound : public std::runtime_error
{
public:
    ControlMapNotFound();
};

} // namespace tarn
