#pragma once

#include "presets/library/PresetAttribute.h"
#include "presets/library/PresetParam.h"

#include <memory>
#include <string>
#include <vector>

namespace tarn {

// One preset of the library: its name, folder number and, when loaded for a
// bank file, its parameter pairs and attributes. Records hold no lock: the
// preset tree's library lock guards them (UI thread edits exclusively,
// readers share it).
class Preset
{
public:
    static constexpr std::size_t kMaxAttributeText = 127;

    Preset() = default;
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    int setName(const std::string& text)
    {
        name = text;
        return 0;
    }
    const std::string& getName() const { return name; }

    int getParameterCount() const { return static_cast<int>(params.size()); }
    // Null for an index outside the list.
    PresetParam* getParameter(int i) const;
    void addParameter(std::unique_ptr<PresetParam> parameter);

    int getAttributeCount() const { return static_cast<int>(attributes.size()); }
    PresetAttribute* getAttribute(int i) const;
    // "key=value": -1 without "=", or when key or value exceed
    // kMaxAttributeText bytes; 0 otherwise (a key already present is kept).
    int addAttributeLine(const std::string& text);
    bool hasAttribute(const std::string& key) const;

    int index = -1;
    int sourceBank = -1;
    int sourceSubBank = -1;
    int sourcePreset = -1;

private:
    std::vector<std::unique_ptr<PresetParam>> params;
    std::vector<std::unique_ptr<PresetAttribute>> attributes;
    std::string name = "Preset?";
};

} // namespace tarn
