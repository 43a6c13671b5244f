// The editor's instrument interface: the handle through which the widgets,
// the top bar, the panels and the curve editors reach the plug-in. Nearly
// every operation forwards to the plug-in object, its preset navigation, its
// MIDI-learn ControlManager or the process-wide preset tree; decided here:
// - the learn-range pseudo-parameters LEARN_MIN and LEARN_MAX (lower and
//   upper limit for the parameter selected for MIDI learn);
// - linear knob dragging (mode 2) for the hosts that need it;
// - guarded deletes (never the last user bank, sub-bank or preset, nothing
//   in a factory bank), no wrap-around on previous and next preset;
// - saving at a position: an existing preset is overwritten with the sound
//   being edited;
// - the report to the top bar ("clean") after every library action that
//   loads the current preset or stores it (a failed save reports nothing);
// - the one MIDI-learn window it opened, which it owns.
//
// Threads: the UI thread only. The plug-in and the ControlManager guard what
// they share with the audio thread.
//
// A learn window still shown when this object goes would hide itself in a
// panel: release it (releaseLearnWindows) while the panels live.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/state/TextPresetStore.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/keyboard/ADragableFormantGridClient.h"

class AMidiLearnWindow;
class TarnBromV;

namespace tarn {
class ControlManager;
class PresetTreeListener;
} // namespace tarn

class TarnBromVInterface : public InstrumentInterface, public ADragableFormantGridClient
{
public:
    // `plugin` is not owned and outlives this object.
    explicit TarnBromVInterface(TarnBromV* plugin);
    ~TarnBromVInterface() override;

    TarnBromV* getPluginObject() const { return plugin; }

    // ---- InstrumentInterface ----
    // Every index to the plug-in's automated setter (pseudo-parameters come
    // back to the receptors that way); LEARN_MIN and LEARN_MAX then set the
    // learn range.
    void setParameter(int index, float value) override;
    // LEARN_MIN and LEARN_MAX: the learn range of the selected parameter's
    // assignment.
    float getParameter(int index) override;
    // The stored value, never modulated (the learn range without its rule).
    void getParameterValue(int index, float* value, bool* modulated) override;
    // The plug-in's note (channel -1).
    void noteOn(int note, int velocity, int channel) override;
    const char* getParameterId(int index) override;
    const char* getParameterDisplay(int index) override;
    void sizeWindow(int width, int height) override;
    void assignController(int type, int number, int index) override;
    void unassignController(int index) override;
    int getControllerType(int index) override;
    int getControllerNumber(int index) override;
    void setLearnMin(float value) override;
    void setLearnMax(float value) override;
    float getLearnMin(int type, int number, int index) override;
    float getLearnMax(int type, int number, int index) override;
    bool isLearning(int x, int y, int buttons) override;
    void startLearning(int index) override;
    void stopLearning() override;
    // The learn window: at most one, owned here. Opening closes the one open.
    void openLearnWindowAt(APanel* panel, const VSTGUI::CPoint& where, int index) override;
    void openLearnWindowBeside(AComponent* widget, int index) override;
    // Hides the learn window and deletes it; asked while the window handles
    // an event, the deletion waits for deleteClosedLearnWindows.
    void closeLearnWindow() override;
    // At the editor's idle: deletes the windows closed from inside (their
    // own close box included), which no call is inside any more.
    void deleteClosedLearnWindows();
    // At the editor's close, before the panels go: no learn window is left.
    void releaseLearnWindows();
    // The learn window open now; null when none.
    AMidiLearnWindow* getLearnWindow() const { return learnWindow.get(); }
    // 2 (linear) in the hosts that need it, else the host's knob mode.
    int getKnobMode() override;
    virtual tarn::ControlManager* getControlManager();
    virtual void releaseNote(int note);

    // ---- ADragableFormantGridClient ----
    bool getFormantPoint(int index, float* x, float* y) override;
    bool getFormantRadius(float* radius) override;
    int getFormantGridParameter(int handle) override;

    // ---- Preset selection and storage (the top bar) ----
    // Virtual so that a test can stand in for the library. Each answers 0,
    // or 1 when nothing was loaded (getLastWriteProblem tells why when the
    // library changed under the lists or was busy).
    virtual int selectPreset(int bank, int subBank, int preset);
    // Previous and next in the current sub-bank; nothing at either end.
    virtual int selectPreviousPreset();
    virtual int selectNextPreset();
    // The saves answer 0 or 1 (getLastWriteProblem tells why); only a save
    // that succeeded reports the preset clean. Write the current preset at
    // the current position:
    virtual int saveCurrentPreset();
    virtual int savePreset();
    virtual int saveAsNewBank();
    virtual int saveAsNewSubBank(int bank);
    virtual int saveAsNewPreset(int bank, int subBank);
    // A new bank, sub-bank or preset for indices at or past the counts; else
    // the sound being edited overwrites the preset there.
    virtual int saveAsAt(int bank, int subBank, int preset);
    // The names the next write stores (each cut to 31 bytes).
    virtual void setCurrentNames(const char* bank, const char* subBank, const char* preset);
    // Renames the current bank, sub-bank or preset in the library; with
    // `withSound` the sound being edited is stored as the current preset's in
    // the same change (a save: the preset is no longer modified), else it is
    // not saved. 0, or 1 with the library as it was.
    virtual int renameCurrent(TextPresetStore::Entry entry, const char* name, bool withSound = false);
    // Why the last failed save or rename failed.
    TextPresetStore::WriteProblem getLastWriteProblem();
    // What the last successful save has to tell the user.
    TextPresetStore::SaveNotice getLastSaveNotice();
    // Deletes an entry: 0 when it went, or when the guards above kept it
    // (nothing the menus offer); else the library's refusal:
    // PresetTree::kLibraryBusy, PresetTree::kErrorResult when the entry went
    // with another program's change, or the file layer's code.
    virtual int deleteBank(int bank);
    virtual int deleteSubBank(int bank, int subBank);
    virtual int deletePreset(int bank, int subBank, int preset);
    // Bank files through the file choosers, which return at once: the file
    // is read or written when the user has chosen it; a cancelled chooser
    // does nothing. An import leaves the current preset and its modified mark
    // alone; `imported` runs after a chosen file was read.
    virtual void importBank(std::function<void()> imported = {});
    virtual void exportBank();
    virtual void exportSubBank();
    virtual void exportPreset();
    // Plain forms: no guard, no report.
    void storeAsNewBank();
    void storeAsNewSubBank(int bank);
    void storeAsNewPreset(int bank, int subBank);
    void selectBank(int bank);
    void selectSubBank(int subBank);
    void selectPresetIndex(int preset);
    void reloadPreset();
    void removeBank(int bank);
    void removeSubBank(int bank, int subBank);
    void removePreset(int bank, int subBank, int preset);

    // ---- Library queries ----
    int getCurrentBankIndex();
    int getCurrentSubBankIndex();
    int getCurrentPresetIndex();
    int getBankCount();
    int getSubBankCount();
    int getPresetCount();
    int countBanks();
    int countSubBanks(int bank);
    int countPresets(int bank, int subBank);
    bool isUserBank(int bank);
    // The bank that holds the current preset: the current bank, or for an
    // entry of the aggregate bank "All" the bank it lists the preset from;
    // -1 in "All" when the position names no preset.
    int getCurrentPresetHomeBank();
    void getBankName(char* buffer, int bank);
    void getSubBankName(char* buffer, int subBank, int bank);
    void getPresetName(char* buffer, int preset, int bank, int subBank);
    void getCurrentNames(char* bank, char* subBank, char* preset);
    // The current preset as the sound map knows it (the plug-in's
    // getCurrentMapPresetId).
    tarn::PresetId getCurrentMapPresetId();
    bool bankExists(const char* name);
    bool subBankExists(const char* name, int bank);
    bool presetExists(const char* name, int bank, int subBank);
    void registerPresetTreeListener(tarn::PresetTreeListener* listener);
    void unregisterPresetTreeListener(tarn::PresetTreeListener* listener);

    // ---- Engine and display state ----
    int getMotionRecordState(int track);
    int getMotionQuantize(int track);
    float* getStoredCurve(int track);
    void setStoredCurve(int track, const float* points);
    int getCurveLength();
    const float* getMotionPlayheads(int track);
    // The plug-in's own loop points (never null): starts of tracks 0-3, then ends.
    float* getCurveLoopPoints();
    // Copies the eight values into the plug-in's loop points, which the
    // engine reads; the engine never sees the caller's array.
    void setCurveLoopPoints(const float* points);
    bool takeOverload();
    virtual bool takeMidiActivity();
    int getPanelState();
    void setPanelState(int page);
    int getVoiceGate(int voice);
    static void splitParameterIndex(int index, int* number, int* kind, int* base);
    bool querySpareFlag();
    float querySpareLevel();
    bool isHostFxpansion();
    bool wantsEditorOffset();
    // Windows posts a middle click to the frame here; nothing on Linux.
    void postMiddleClick();

private:
    // The top bar's report after a library action: the preset is clean.
    void reportClean();
    // reportClean after a save that succeeded; answers the save's result.
    int reportedSave(int result);

    // Deletes `window` now, or at the next idle while it handles an event.
    void retireLearnWindow(std::unique_ptr<AMidiLearnWindow> window);

    TarnBromV* plugin;
    std::unique_ptr<AMidiLearnWindow> learnWindow;
    std::vector<std::unique_ptr<AMidiLearnWindow>> closedLearnWindows;
};
