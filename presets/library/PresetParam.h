#pragma once

#include <string>

namespace tarn {

// One parameter name and value pair of a preset's text file, as bank files
// carry them. Texts are shorter than kMaxText bytes. See Preset for threading.
class PresetParam
{
public:
    static constexpr std::size_t kMaxText = 256;

    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }
    // -1 (field unchanged) for a null text or one of kMaxText bytes or more.
    int setName(const char* text);
    int setValue(const char* text);

private:
    std::string name;
    std::string value;
};

} // namespace tarn
