#pragma once

#include <stdexcept>

namespace tarn {

// Raised by ControlMapRepository::addMap when the name is taken.
class ControlMapAlreadyExists : public std::runtime_error
{
public:
    ControlMapAlreadyExists();
};

} // namespace tarn
