#pragma once

namespace juce {
class File;
}

namespace tarn {

// Something that reads itself from and writes itself to one file.
// UI thread only.
class SaveableInterface
{
public:
    virtual ~SaveableInterface() = default;

    // True when the file was read (parsed) successfully.
    virtual bool load(const juce::File& file) = 0;

    // True when the file was written completely.
    virtual bool save(const juce::File& file) = 0;
};

} // namespace tarn
