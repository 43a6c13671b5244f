#pragma once

#include <string>

namespace tarn {

// One "@ATTR" key and value of a preset. Owned by its Preset; see Preset for
// threading.
class PresetAttribute
{
public:
    const std::string& getKey() const { return key; }
    const std::string& getValue() const { return value; }
    void setKey(const std::string& text) { key = text; }
    void setValue(const std::string& text) { value = text; }

private:
    std::string key;
    std::string value;
};

} // namespace tarn
