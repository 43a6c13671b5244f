// A JUCE output stream that writes into an open file-layer object, so that
// JUCE's image writers reach the disk through the file layer (and its
// temporary sibling). It does not own the file object.
// Threads: the thread that owns the file object.
#pragma once

#include <juce_core/juce_core.h>

namespace tarn {

class CCPFileIO;

class VeltrixFileOutputStream : public juce::OutputStream
{
public:
    explicit VeltrixFileOutputStream(CCPFileIO* target) : file(target) {}
    ~VeltrixFileOutputStream() override = default;

    void flush() override;
    // The file layer positions only its input: nothing to move here.
    bool setPosition(juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write(const void* data, size_t numBytes) override;

private:
    CCPFileIO* file;

    JUCE_DECLARE_NON_COPYABLE(VeltrixFileOutputStream)
};

} // namespace tarn
