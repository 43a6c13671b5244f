/*
 * Gives bounds-checked access to a preset's owned parameters and attributes, and parses
 * "key=value" lines into attributes, keeping the first value seen for each key.
 */
#include "presets/library/Preset.h"

namespace tarn {

PresetParam* Preset::getParameter(int i) const
{
    // Indices below zero or at the count give null rather than throwing.
    if (i < 0 || i >= getParameterCount())
        return nullptr;
    return params[static_cast<std::size_t>(i)].get();
}

void Preset::addParameter(std::unique_ptr<PresetParam> parameter)
{
    if (parameter != nullptr)
        params.push_back(std::move(parameter));
}

PresetAttribute* Preset::getAttribute(int i) const
{
    if (i < 0 || i >= getAttributeCount())
        return nullptr;
    return attributes[static_cast<std::size_t>(i)].get();
}

int Preset::addAttributeLine(const std::string& text)
{
    // Splits at the first "=": "a=b=c" gives key "a" and value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return -1;
    const std::string key = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (key.size() > kMaxAttributeText || value.size() > kMaxAttributeText)
        return -1;
    // A repeated key still returns 0 but leaves the earlier value in place.
    if (hasAttribute(key))
        return 0;
    auto attribute = std::make_unique<PresetAttribute>();
    attribute->setKey(key);
    attribute->setValue(value);
    attributes.push_back(std::move(attribute));
    return 0;
}

bool Preset::hasAttribute(const std::string& key) const
{
    for (const auto& a : attributes)
        if (a->getKey() == key)
            return true;
    return false;
}

} // namespace tarn
