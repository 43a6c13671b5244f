/*
 * Forwards JUCE output-stream calls to the file-layer object it was given.
 */
#include "soundmap/VeltrixFileOutputStream.h"

#include "presets/files/CCPFileIO.h"

namespace tarn {

void VeltrixFileOutputStream::flush() { file->flush(); }

bool VeltrixFileOutputStream::setPosition(juce::int64 newPosition)
{
    file->seek(newPosition);
    return false;
}

juce::int64 VeltrixFileOutputStream::getPosition()
{
    int64_t position = 0;
    file->tell(&position);
    return position;
}

bool VeltrixFileOutputStream::write(const void* data, size_t numBytes)
{
    // Writes one item of numBytes bytes, and reports success only when the file layer answers kOk.
    return file->write(data, numBytes, 1) == CCPFileIO::kOk;
}

} // namespace tarn
