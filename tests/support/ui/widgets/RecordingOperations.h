// An operation listener for widget tests: remembers every (operation,
// parameter) pair a widget reported, in order.
#pragma once

#include <utility>
#include <vector>

#include "widgets/components/IComponentOperationListener.h"

namespace tarn::test {

struct RecordingOperations : IComponentOperationListener
{
    void componentOperation(int operation, int parameter) override { calls.emplace_back(operation, parameter); }
    std::vector<std::pair<int, int>> calls;
};

} // namespace tarn::test
