#pragma once

#include <random>
#include <string>

namespace tarn::test {

// One random change of a fuzz seed for the short mutation runs of the
// tests: a truncation, up to eight changed bytes, or a run of inserted ones.
class SeedMutator
{
public:
    static std::string mutate(const std::string& seed, std::mt19937& random)
    {
        std::string input = seed;
        switch (random() % 3)
        {
        case 0: input.resize(input.empty() ? 0 : random() % input.size()); break;
        case 1:
            for (int n = 0; n < 8 && !input.empty(); ++n)
                input[random() % input.size()] = static_cast<char>(random());
            break;
        default:
            input.insert(input.empty() ? 0 : random() % input.size(),
                         std::string(1 + random() % 16, static_cast<char>(random())));
            break;
        }
        return input;
    }
};

} // namespace tarn::test
