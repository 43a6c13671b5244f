#pragma once

#include <stdexcept>

namespace tarn {

// Raised by ControlMapRepository::removeMap when no configuration has the name.
class ControlMapNotFound : public std::runtime_error
{
public:
    ControlMapNotFound();
};

} // namespace tarn
