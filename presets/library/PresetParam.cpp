/*
 * Both setters share one check that refuses null or over-long text.
 */
#include "presets/library/PresetParam.h"

#include <cstring>

namespace tarn {

namespace {
int assign(std::string& field, const char* text)
{
    // With kMaxText 256, a 255-byte text passes and a 256-byte one fails.
    if (text == nullptr || std::strlen(text) >= PresetParam::kMaxText)
        return -1;
    field = text;
    return 0;
}
} // namespace

int PresetParam::setName(const char* text) { return assign(name, text); }
int PresetParam::setValue(const char* text) { return assign(value, text); }

} // namespace tarn
