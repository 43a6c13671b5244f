// An InstrumentInterface for toolkit tests, without a plug-in: parameter
// values live in a map, every slot call is logged, and setParameter takes
// the plug-in's road back (the linked GuiInterface hears the value before
// setParameter returns). Learn mode, the knob mode and the popup wishes are
// fields a test sets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "widgets/binding/InstrumentInterface.h"

namespace tarn::test {

class RecordingInstrument : public InstrumentInterface
{
public:
    struct Call
    {
        std::string name;
        int index = -1;
        float value = 0.0f;
        int x = 0; // further int arguments (note, velocity, type, number, point ...)
        int y = 0;
        const void* target = nullptr; // a panel or widget argument
    };

    RecordingInstrument();

    // Parameters.
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    // The stored value, reported as modulated when `modulated` says so.
    void getParameterValue(int index, float* value, bool* isModulated) override;
    const char* getParameterId(int index) override;
    const char* getParameterDisplay(int index) override;
    bool getParameterFlag(int index) override;
    void selectLearnParameter(int index) override;
    void beginEdit(int index) override;
    void endEdit(int index) override;
    void noteOn(int note, int velocity, int channel) override;
    void noteOff(int note, int channel) override;
    void sizeWindow(int width, int height) override;
    int getHostId() override { return hostId; }
    int getKnobMode() override { return knobMode; }
    bool wantsHoverPopup(int x, int y, int buttons) override;
    bool wantsClickPopup() override { return clickPopups; }

    // MIDI learn.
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
    void openLearnWindowAt(APanel* panel, const VSTGUI::CPoint& where, int index) override;
    void openLearnWindowBeside(AComponent* widget, int index) override;
    void closeLearnWindow() override;

    // The calls named `name`, and how many there were.
    std::vector<Call> callsNamed(const std::string& name) const;
    int count(const std::string& name) const;
    void clearCalls() { calls.clear(); }

    std::vector<Call> calls;
    std::map<int, float> values;
    std::map<int, bool> modulated;       // parameters the plug-in reports as modulated
    std::map<int, std::string> ids;      // getParameterId answers; "" when absent
    std::map<int, std::string> displays; // getParameterDisplay answers; "" when absent
    std::map<int, bool> learnable;
    std::map<int, int> controllerTypes;
    std::map<int, int> controllerNumbers;
    bool learning = false;
    bool hoverPopups = true;
    bool clickPopups = true;
    int hostId = kHostOther;
    int knobMode = kKnobLinear;
    float learnMin = 0.0f;
    float learnMax = 1.0f;

private:
    void log(const char* name, int index, float value = 0.0f, int x = 0, int y = 0, const void* target = nullptr);
    std::string text; // the last answered text, like the plug-in's shared buffer
};

} // namespace tarn::test
