// One entry of a choice's menu: its label and the value a bound parameter
// stores when it is picked. Plain value.
//
// Threads: plain value; any thread.
#pragma once

#include <string>

struct ChoiceItem
{
    std::string label;
    int value = 0;
};
