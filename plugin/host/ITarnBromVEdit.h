// What the plug-in calls on its editor. The editor itself lives in the UI
// layer; the plug-in knows it only through this and PluginUi.
// Threads: keyPressed/keyReleased from the audio thread (they only mark keys
// for the next redraw); setParameter, presetChanged and presetRestored on the
// caller's thread (they only store); the others on the user-interface thread.
#pragma once

class ITarnBromVEdit
{
public:
    virtual ~ITarnBromVEdit() = default;
    virtual void keyPressed(int note) = 0;
    virtual void keyReleased(int note) = 0;
    // The plug-in loaded a preset or the library changed: the preset shown
    // is as stored.
    virtual void presetChanged() = 0;
    // The host restored a state (its chunk, or its program change); `modified`
    // when the sound differs from the stored preset its category path names.
    virtual void presetRestored(bool modified) = 0;
    // The sound stopped being its preset without an edit of a parameter the
    // editor hears of (a blend of the sound map): the preset shows as
    // modified, unless a preset change follows before the next idle.
    virtual void soundModified() {}
    virtual void closeSoundMap() = 0;
    virtual void skinChanged() = 0;
    // A parameter value (index below kLearnStateBase of PseudoParamId.h) or a
    // learn state (learnStateIndex(key)) for the widgets.
    virtual void setParameter(int index, float value) = 0;
};
