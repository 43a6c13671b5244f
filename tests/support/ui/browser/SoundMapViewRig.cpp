/*
 * Gives the browser's views a GUI environment in-process: display atoms, then JUCE's GUI classes,
 * then a temporary data folder with a fake sound map whose presets match the records written to
 * the cache. Members are built in declaration order, so juce comes first and is destroyed last,
 * after the data folder, fake map and prompts are gone. The static helpers paint a component into
 * an image and build synthetic mouse events without a window.
 */
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include "soundmap/PresetCache.h"
#include "tests/support/ui/window/XDisplayAtoms.h"

namespace tarn::test {

namespace {

// Made before JUCE: JUCE reads the atoms when it first reaches the display.
bool prepareDisplay()
{
    XDisplayAtoms::prepare();
    return true;
}

} // namespace

// The comma operator runs prepareDisplay inside the first member's initialiser, before JUCE
// starts.
SoundMapViewRig::SoundMapViewRig() : juce((prepareDisplay(), std::make_unique<juce::ScopedJuceInitialiser_GUI>()))
{
    // Makes the test's own thread JUCE's message thread, so pump and the components run on it.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    data.makeFolder("save");
}

SoundMapViewRig::~SoundMapViewRig() = default;

PresetMapRecord SoundMapViewRig::addPreset(const std::string& name, int type, float x, float y, float portamento,
                                           const std::string& bankName)
{
    FakeSoundMap::Preset& preset = support.addPreset(name, type, bankName);
    support.setValue(preset, kPortamento, portamento);
    PresetMapRecord record;
    record.presetId = preset.id;
    record.instrumentType = type;
    record.x = x;
    record.y = y;
    PresetMapRecord::storeName(record.name, name);
    PresetMapRecord::storeName(record.bankName, bankName);
    return record;
}

void SoundMapViewRig::writeCache(const std::vector<PresetMapRecord>& records)
{
    std::string text;
    for (const PresetMapRecord& record : records)
        text += formatPresetCacheLine(record);
    data.writeFile(support.getPresetCachePath(), text);
}

void SoundMapViewRig::writeBackground(const juce::Image& picture)
{
    const juce::File file(juce::String(support.getMapBackgroundPath(true)));
    // Deleted first because FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    // The write's result is not checked.
    png.writeImageToStream(picture, out);
}

// Waits 30 ms per call; a test needing more time calls it again.
void SoundMapViewRig::pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

juce::Image SoundMapViewRig::paint(juce::Component& component)
{
    // The image clips to the component's local bounds at scale 1, so its size equals the
    // component's size.
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

juce::MouseEvent SoundMapViewRig::mouseAt(juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                          juce::Point<float> down)
{
    // A negative down.x means no press point was given, so the press is taken at the position
    // itself and the event is not a drag. A press at (10, 10) with position (30, 10) gives a drag.
    const juce::Point<float> pressedAt = down.x < 0.0f ? position : down;
    const juce::Time now = juce::Time::getCurrentTime();
    // The event reports one click, with the press and event times both set to now.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            position,
                            mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY,
                            &target,
                            &target,
                            now,
                            pressedAt,
                            now,
                            1,
                            pressedAt != position);
}

} // namespace tarn::test
