#pragma once

namespace tarn {

// Told when the preset library changes. Called synchronously on the thread of
// the edit or the poll (the UI thread, the constructing thread for imports,
// the plug-in's library watch for a poll while no editor idles), which holds
// the library lock exclusively meanwhile: listeners may read and change what
// the lock guards (their guards nest), but never wait for another thread.
class PresetTreeListener
{
public:
    virtual ~PresetTreeListener() = default;
    // The bank list changed (created, deleted, renamed, imported, reloaded).
    virtual void banksChanged() = 0;
    // The sub-banks of some bank changed.
    virtual void subBanksChanged() = 0;
    // The presets of some sub-bank changed.
    virtual void presetsChanged() = 0;
};

} // namespace tarn
