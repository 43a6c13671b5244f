/*
 * Implements the recording instrument. Slots that change or request something, and also
 * isLearning, append a Call through log. The pure query slots answer from the public maps and
 * fields a test fills, and give fixed defaults for absent entries. setParameter stores the value
 * and then, when a GUI interface is linked, calls its parameterChanged, so a widget hears its own
 * edit back inside the call. callsNamed and count filter the log by name for assertions.
 */
#include "tests/support/ui/widgets/RecordingInstrument.h"

#include "widgets/binding/GuiInterface.h"

namespace tarn::test {

// No plug-in stands behind the base, so it gets nullptr; the GUI interface is linked afterwards
// through setGuiInterface, as WidgetScene does.
RecordingInstrument::RecordingInstrument() : InstrumentInterface(nullptr) {}

void RecordingInstrument::log(const char* name, int index, float value, int x, int y, const void* target)
{
    // Fields a slot does not carry keep log's defaults, so tests compare by position: noteOn(60,
    // 100, 1) records index 60, x 100, y 1.
    calls.push_back(Call{name, index, value, x, y, target});
}

void RecordingInstrument::setParameter(int index, float value)
{
    log("setParameter", index, value);
    // Stored before notifying, so a GUI that reads getParameter inside parameterChanged already
    // sees the new value.
    values[index] = value;
    if (GuiInterface* gui = getGuiInterface())
        gui->parameterChanged(index, value);
}

float RecordingInstrument::getParameter(int index)
{
    const auto it = values.find(index);
    // A parameter never set reads 0.0f.
    return it != values.end() ? it->second : 0.0f;
}

void RecordingInstrument::getParameterValue(int index, float* value, bool* isModulated)
{
    // Either out pointer may be null; only the non-null ones are written.
    if (value != nullptr)
        *value = getParameter(index);
    if (isModulated != nullptr)
    {
        const auto it = modulated.find(index);
        *isModulated = it != modulated.end() && it->second;
    }
}

const char* RecordingInstrument::getParameterId(int index)
{
    const auto it = ids.find(index);
    // The one text member backs both text answers, so a returned pointer holds only until the next
    // getParameterId or getParameterDisplay call; an absent index answers an empty string.
    text = it != ids.end() ? it->second : std::string();
    return text.c_str();
}

const char* RecordingInstrument::getParameterDisplay(int index)
{
    const auto it = displays.find(index);
    text = it != displays.end() ? it->second : std::string();
    return text.c_str();
}

bool RecordingInstrument::getParameterFlag(int index)
{
    const auto it = learnable.find(index);
    return it != learnable.end() && it->second;
}

void RecordingInstrument::selectLearnParameter(int index) { log("selectLearnParameter", index); }
void RecordingInstrument::beginEdit(int index) { log("beginEdit", index); }
void RecordingInstrument::endEdit(int index) { log("endEdit", index); }
void RecordingInstrument::noteOn(int note, int velocity, int channel) { log("noteOn", note, 0.0f, velocity, channel); }
void RecordingInstrument::noteOff(int note, int channel) { log("noteOff", note, 0.0f, 0, channel); }
// sizeWindow has no parameter, so -1 marks the index and the size goes into x and y.
void RecordingInstrument::sizeWindow(int width, int height) { log("sizeWindow", -1, 0.0f, width, height); }

bool RecordingInstrument::wantsHoverPopup(int, int, int) { return hoverPopups; }

void RecordingInstrument::assignController(int type, int number, int index)
{
    // The parameter goes in index, the controller type in x and its number in y.
    log("assignController", index, 0.0f, type, number);
    controllerTypes[index] = type;
    controllerNumbers[index] = number;
}

void RecordingInstrument::unassignController(int index)
{
    log("unassignController", index);
    // Erasing an absent index does nothing, so unassigning twice only adds a second log entry.
    controllerTypes.erase(index);
    controllerNumbers.erase(index);
}

int RecordingInstrument::getControllerType(int index)
{
    const auto it = controllerTypes.find(index);
    return it != controllerTypes.end() ? it->second : 0;
}

int RecordingInstrument::getControllerNumber(int index)
{
    const auto it = controllerNumbers.find(index);
    // An unassigned parameter answers number -1, while its type reads 0.
    return it != controllerNumbers.end() ? it->second : -1;
}

void RecordingInstrument::setLearnMin(float value)
{
    log("setLearnMin", -1, value);
    learnMin = value;
}

void RecordingInstrument::setLearnMax(float value)
{
    log("setLearnMax", -1, value);
    learnMax = value;
}

// The arguments are ignored: one pair of bounds, set by setLearnMin and setLearnMax, answers for
// every assignment.
float RecordingInstrument::getLearnMin(int, int, int) { return learnMin; }
float RecordingInstrument::getLearnMax(int, int, int) { return learnMax; }

bool RecordingInstrument::isLearning(int x, int y, int)
{
    // The one logged query, so a test can count how often the toolkit asked and at which point.
    log("isLearning", -1, 0.0f, x, y);
    return learning;
}

void RecordingInstrument::startLearning(int index)
{
    log("startLearning", index);
    learning = true;
}

void RecordingInstrument::stopLearning()
{
    log("stopLearning", -1);
    learning = false;
}

void RecordingInstrument::openLearnWindowAt(APanel* panel, const VSTGUI::CPoint& where, int index)
{
    // The panel becomes the target, and the point's h and v go into x and y.
    log("openLearnWindowAt", index, 0.0f, where.h, where.v, panel);
}

void RecordingInstrument::openLearnWindowBeside(AComponent* widget, int index)
{
    log("openLearnWindowBeside", index, 0.0f, 0, 0, widget);
}

void RecordingInstrument::closeLearnWindow() { log("closeLearnWindow", -1); }

// Matching calls are copied in the order they were made.
std::vector<RecordingInstrument::Call> RecordingInstrument::callsNamed(const std::string& name) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

// Builds the filtered copy only to measure it.
int RecordingInstrument::count(const std::string& name) const { return static_cast<int>(callsNamed(name).size()); }

} // namespace tarn::test
