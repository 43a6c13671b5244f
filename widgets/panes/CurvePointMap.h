// The points of an editable step curve: x (a whole multiple of the curve's
// step) to value, in x order. Read as a sample-and-hold function: a value
// holds from its x up to the next point's.
//
// Threads: plain value; the pane that owns it uses it on the UI thread.
#pragma once

#include <map>

using CurvePointMap = std::map<float, float>;
