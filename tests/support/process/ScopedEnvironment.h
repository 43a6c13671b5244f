#pragma once

#include <string>
#include <vector>

namespace tarn::test {

// Sets or clears environment variables for one scope and restores them after.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);

    struct Saved
    {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved;
};

} // namespace tarn::test
