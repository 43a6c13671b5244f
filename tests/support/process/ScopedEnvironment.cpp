/*
 * Restores the environment variables a scope set or cleared: set and unset each record the
 * variable's earlier value first, and the destructor replays those records.
 */
#include "tests/support/process/ScopedEnvironment.h"

#include <cstdlib>

namespace tarn::test {

ScopedEnvironment::~ScopedEnvironment()
{
    // Newest record first, so a variable changed twice ends at the value recorded before its first
    // change.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->wasSet)
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
}

void ScopedEnvironment::remember(const std::string& name)
{
    const char* old = std::getenv(name.c_str());
    saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
}

void ScopedEnvironment::set(const std::string& name, const std::string& value)
{
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name)
{
    remember(name);
    ::unsetenv(name.c_str());
}

} // namespace tarn::test
