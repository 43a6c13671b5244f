/*
 * Fills a caller's float array with a motion curve drawn from a shape name and its text arguments.
 * Each shape checks its arguments first, so bad arguments leave the points unwritten. Once they
 * pass, every index from 0 to pointCount-1 is written.
 */
#include "tools/factorylib/MotionShape.h"

#include <cmath>
#include <cstdlib>

namespace tarn::factory {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.5;

bool number(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    // Accepts only text that strtod consumes entirely and that is finite: "2" and "0.5" pass,
    // while "2x", "" and "inf" fail.
    return end != begin && *end == '\0' && std::isfinite(value);
}

// Phase 0..1 of a cycle to a triangle starting at 0 and rising.
double triangle(double phase)
{
    // Traced: phase 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1, and the value climbs back toward
    // 0 as the phase nears 1.
    if (phase < 0.25)
        return 4.0 * phase;
    if (phase < 0.75)
        return 2.0 - 4.0 * phase;
    return 4.0 * phase - 4.0;
}

} // namespace

bool MotionShape::draw(const std::string& shape, const std::vector<std::string>& arguments, float* points,
                       int pointCount, std::string& error)
{
    if (shape == "sine" || shape == "triangle")
    {
        double cycles = 0.0;
        if (arguments.size() != 1 || !number(arguments[0], cycles) || cycles <= 0.0)
        {
            error = shape + " <cycles above 0>";
            return false;
        }
        for (int i = 0; i < pointCount; ++i)
        {
            // With 2 cycles over 384 points, i 96 gives phase 0.5. The last point stops one step
            // short of the end of its cycle, so point 0 is the value that would come next.
            const double phase = std::fmod(cycles * i / pointCount, 1.0);
            const double wave = shape == "sine" ? std::sin(2.0 * kPi * phase) : triangle(phase);
            points[i] = static_cast<float>(kPeak * wave);
        }
        return true;
    }
    if (shape == "ramp" || shape == "fall")
    {
        if (!arguments.empty())
        {
            error = shape + " takes no arguments";
            return false;
        }
        for (int i = 0; i < pointCount; ++i)
        {
            // Point 0 is -0.5 and point pointCount-1 is 0.5; fall negates each point.
            const double rise = -kPeak + 2.0 * kPeak * i / (pointCount - 1);
            points[i] = static_cast<float>(shape == "ramp" ? rise : -rise);
        }
        return true;
    }
    if (shape == "steps")
    {
        std::vector<double> values;
        for (const std::string& argument : arguments)
        {
            double value = 0.0;
            if (!number(argument, value) || std::fabs(value) > kPeak)
            {
                error = "steps takes values from -0.5 to 0.5, not \"" + argument + "\"";
                return false;
            }
            values.push_back(value);
        }
        if (values.empty())
        {
            error = "steps <v1> ... <vn>";
            return false;
        }
        for (int i = 0; i < pointCount; ++i)
            points[i] = static_cast<float>(values[static_cast<std::size_t>(i) * values.size() / pointCount]);
        return true;
    }
    error = "no curve shape named " + shape + " (sine, triangle, ramp, fall, steps)";
    return false;
}

} // namespace tarn::factory
