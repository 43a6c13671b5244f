// The widgets' only handle on the plug-in: parameter values, edit gestures
// for the host, notes from the on-screen keyboard, MIDI learn and a few
// host-dependent questions. Most slots forward to the plug-in's instrument
// side (VstInstInterface); the MIDI-learn slots are left to the editor's
// subclass.
//
// The road of a value: a widget calls beginEdit on a press, setParameter for
// each change and endEdit on release. The plug-in stores the value, tells
// the host about automation for parameters 0-47 only, and hands the value to
// the editor, whose GuiInterface passes it to every receptor of the index,
// the widget that made the change included, before setParameter returns.
//
// Parameter indices are the plug-in's: 0-47 host parameters, 100-234
// internal ones; values are normalized (or item values for the choice-valued
// parameters).
//
// Threads: the UI thread only. Nothing here locks.
#pragma once

#include "platform/vstgui/base/CPoint.h"

class AComponent;
class APanel;
class GuiInterface;

namespace tarn {
class VstInstInterface;
}

class InstrumentInterface
{
public:
    // Host ids of getHostId: the first whose name the host's vendor string
    // starts with, 0 for any other host.
    enum HostId
    {
        kHostOther = 0,
        kHostOwnAuWrapper = 1,     // "VeltrixAudioUnit"
        kHostProTools = 2,         // "ProTools"
        kHostImageLine = 3,        // "Image-Line"
        kHostFxpansion = 4,        // "FXpansion Audio"
        kHostDigitalPerformer = 5, // "DigitalPerformer"
        kHostLogic = 6,            // "Logic"
        kHostQuillon = 7,          // "Veltrix Quillon"
    };
    // Knob drag modes of getKnobMode.
    enum KnobMode
    {
        kKnobCircular = 0,         // the knob follows the pointer's angle around its centre
        kKnobRelativeCircular = 1, // turns by the angle the pointer travels
        kKnobLinear = 2,           // vertical pointer travel
    };
    // Bytes of the buffer the host's vendor string is read into.
    static constexpr int kVendorStringBytes = 128;

    // `plugin` is not owned; null makes every forwarding slot do nothing
    // (answering 0, false or "").
    explicit InstrumentInterface(tarn::VstInstInterface* plugin);
    virtual ~InstrumentInterface() = default;
    InstrumentInterface(const InstrumentInterface&) = delete;
    InstrumentInterface& operator=(const InstrumentInterface&) = delete;

    virtual void setGuiInterface(GuiInterface* gui);
    // Where widgets register their receptors.
    virtual GuiInterface* getGuiInterface();
    virtual void setUserData(void* data);
    virtual void* getUserData();

    // The plug-in's setParameterAutomated: stores, automates 0-47, notifies.
    virtual void setParameter(int index, float value);
    virtual void auxSetParameter(int index, float value);
    virtual float getParameter(int index);
    virtual float auxGetParameter(int index);
    // The stored value; the base never reports it as modulated.
    virtual void getParameterValue(int index, float* value, bool* modulated);
    virtual int getLampState(int source);
    virtual void noteOn(int note, int velocity, int channel);
    // A note-on of velocity 0.
    virtual void noteOff(int note, int channel);
    // The parameter's text id (a value popup's title) and its value as text.
    // Both are the plug-in's shared buffers: copy the text before the next
    // call. Never null ("" when the plug-in has none).
    virtual const char* getParameterId(int index);
    virtual const char* getParameterDisplay(int index);
    // Asks the host to give the editor window this size.
    virtual void sizeWindow(int width, int height);
    // Whether MIDI learn may assign the parameter.
    virtual bool getParameterFlag(int index);
    virtual void selectLearnParameter(int index);
    virtual void auxParameterCommand(int index);

    // MIDI learn, implemented by the editor's subclass. Controller types: 0
    // none, 1 control change (number 0-127), 2 NRPN (128 + MSB * 128 + LSB).
    virtual void assignController(int type, int number, int index) = 0;
    virtual void unassignController(int index) = 0;
    virtual int getControllerType(int index) = 0;
    // -1 for none.
    virtual int getControllerNumber(int index) = 0;
    virtual void setLearnMin(float value) = 0;
    virtual void setLearnMax(float value) = 0;
    virtual float getLearnMin(int type, int number, int index) = 0;
    virtual float getLearnMax(int type, int number, int index) = 0;
    // True while learn mode is on: a press on an assignable widget then calls
    // openLearnWindowBeside and startLearning with its parameter instead of
    // editing it.
    virtual bool isLearning(int x, int y, int buttons) = 0;
    virtual void startLearning(int index) = 0;
    virtual void stopLearning() = 0;
    // Opens the MIDI-learn window at `where` (panel coordinates) in `panel`.
    virtual void openLearnWindowAt(APanel* panel, const VSTGUI::CPoint& where, int index) = 0;
    // Opens the MIDI-learn window next to `widget`.
    virtual void openLearnWindowBeside(AComponent* widget, int index) = 0;
    virtual void closeLearnWindow() = 0;

    // A HostId, from the host's vendor string.
    virtual int getHostId();
    // A KnobMode; the base answers linear for every host.
    virtual int getKnobMode();
    virtual bool auxQuery();
    // The host's begin-edit and end-edit notifications of the parameter.
    virtual void beginEdit(int index);
    virtual void endEdit(int index);
    // Whether hovering over a knob, slider or button starts its popup timer.
    virtual bool wantsHoverPopup(int x, int y, int buttons);
    // Whether a dragged knob or slider shows its value popup.
    virtual bool wantsClickPopup();

    // The motion-recorder track the curve editors show (0-3).
    int getSelectedTrack() const { return selectedTrack; }
    void setSelectedTrack(int track) { selectedTrack = track; }

protected:
    tarn::VstInstInterface* getPlugin() const { return plugin; }

private:
    GuiInterface* guiInterface = nullptr;
    tarn::VstInstInterface* plugin;
    void* userData = nullptr;
    int selectedTrack = 0;
};
