#pragma once

#include <cstddef>

namespace tarn {

class ParamDescriptorTable;
struct PresetRecord;

// The text the editor's value popups show for a parameter: its current value
// in the record (read through the descriptor table), in its own unit (ms, Hz, dB, %, semitones, footage, wave
// name, tempo ratio). Keys without a text give the empty text.
//
// Showing a wave or width runs the wave selection without its reset, so while
// oscillator 1 or 2 shows the sawtooth its stored width becomes 0.5, and while
// oscillator 3 shows a saw shape its width becomes 0; nothing else in the
// record changes and no engine command is sent.
//
// Threads: editor thread only (formats text into the object's own buffer).
class ParamValueText
{
public:
    // Large enough for every format with any float, NaN and infinities included.
    static constexpr std::size_t kTextSize = 128;

    // Reads values through `descriptors`, which must outlive this object.
    explicit ParamValueText(const ParamDescriptorTable& descriptors);

    // The text of parameter `key`, valid until the next call.
    const char* getParameterValueText(int key, PresetRecord& record);

private:
    const ParamDescriptorTable& table;
    char text[kTextSize];
};

} // namespace tarn
