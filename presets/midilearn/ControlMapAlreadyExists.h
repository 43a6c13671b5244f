#pragma once

#include <stdexcept>

namespace tarn {

// Raised by ControlMapRepository::addMap when the name is taken.
//
// Threads: thrown and caught on the thread that edits the repository (the UI thread).
class ControlMapAlreadyExists : public std::runtime_error
{
public:
    ControlMapAlreadyExists();
};

} // namespace tarn
