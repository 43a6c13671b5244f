// The points of a motion curve drawn from a named shape, as a recipe's
// "curve" line gives it. Points lie in -0.5..0.5, as recorded movements do.
//   sine <cycles>        a sine wave, starting at 0 and rising
//   triangle <cycles>    a triangle wave, starting at 0 and rising
//   ramp | fall          a straight line from -0.5 to 0.5, or back
//   steps <v1> ... <vn>  n equal steps holding the given values
// Threads: stateless; any thread.
#pragma once

#include <string>
#include <vector>

namespace tarn::factory {

class MotionShape
{
public:
    // Fills `points` (all of them); false with a message for an unknown
    // shape or wrong arguments.
    static bool draw(const std::string& shape, const std::vector<std::string>& arguments, float* points, int pointCount,
                     std::string& error);
};

} // namespace tarn::factory
