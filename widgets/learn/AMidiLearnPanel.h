// The body of the MIDI-learn window: which parameter is being learnt,
// whether a controller is assigned to it, a hand pick of the controller (a
// control change 0-119, or an NRPN as MSB and LSB), a button that removes
// the assignment, and two sliders for the range the controller sweeps.
//
// Everything goes through the learn slots of InstrumentInterface. The panel
// re-reads the assignment at every idle tick, so an assignment made by
// playing a controller while learning shows within one tick; the tick is not
// passed on to the children (no hover popup of a child shows in here).
//
// Controller numbers: a control change is 0-127; an NRPN is
// 128 + MSB * 128 + LSB (128-16511); -1 is none. A stored assignment that
// no MIDI message can reach (a number outside its type's range) shows as
// unassigned. The "Use NRPN" box moves the assignment to the other list as
// that list shows it: control change n becomes MSB 0, LSB n, and an NRPN
// becomes the control change of its LSB.
//
// Threads: the UI thread only.
#pragma once

#include <memory>
#include <string>

#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonListener.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/AChoiceListener.h"

class ADisplay;
class ASlider;

class AMidiLearnPanel : public APanel, public AChoiceListener, public AButtonListener
{
public:
    enum AssignState
    {
        kUnassigned = 1,
        kAssigned = 2
    };
    enum ControllerType
    {
        kControlChange = 1,
        kNrpn = 2
    };
    static constexpr int kWidth = 272;
    static constexpr int kHeight = 94;
    static constexpr int kControlCount = 128;
    static constexpr int kNrpnByteCount = 128;
    static constexpr int kFirstNrpn = 128;
    static constexpr int kLastNrpn = 16511;
    static constexpr int kIdCapacity = 63; // characters of the parameter's id text shown

    // `minParameter` and `maxParameter` are the pseudo-parameters of the
    // range's lower and upper bound (LEARN_MIN and LEARN_MAX in the editor). Reads the
    // assignment before building the children and shows it.
    AMidiLearnPanel(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter);
    ~AMidiLearnPanel() override;

    // Reads the parameter's controller and range from the instrument.
    void readAssignment();
    // Shows what was read: which lists, the status text, the selections, the
    // check box and the range.
    void refresh();
    // Ends the learning of this parameter: learn mode stays on with no
    // parameter selected.
    void releaseParameter();

    // APanel
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void idle() override;
    // Follows the learn state at every tick.
    bool wantsTicks() override { return true; }

    // AChoiceListener
    void choiceChanged(AChoice* choice, int index) override;
    // AButtonListener
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton* button) override;

    int getParameter() const { return parameter; }
    int getAssignState() const { return assignState; }
    int getControllerType() const { return controllerType; }
    int getControllerNumber() const { return controllerNumber; }
    float getLearnMin() const { return learnMin; }
    float getLearnMax() const { return learnMax; }
    const std::string& getIdText() const { return idText; }

    AChoice* getControlChoice() const { return controlChoice.get(); }
    AChoice* getMsbChoice() const { return msbChoice.get(); }
    AChoice* getLsbChoice() const { return lsbChoice.get(); }
    AButton* getNrpnBox() const { return nrpnBox.get(); }
    AButton* getClearButton() const { return clearButton.get(); }
    ADisplay* getStatus() const { return status.get(); }
    ASlider* getLowSlider() const { return lowSlider.get(); }
    ASlider* getHighSlider() const { return highSlider.get(); }

private:
    // Stores the picked controller as assigned, tells the instrument, shows it.
    void assign();
    // Whether a MIDI message can reach the controller (type, number).
    static bool reachable(int type, int number);
    // The NRPN (MSB * 128 + LSB) the MSB and LSB lists show for the stored
    // controller: a control change n shows as MSB 0, LSB n; nothing MIDI
    // reaches shows as 0.
    int shownNrpn() const;

    std::string idText;
    // The descriptors the children draw with, owned here.
    std::unique_ptr<ChoiceItemList> controlList;
    std::unique_ptr<ChoiceItemList> lsbList;
    std::unique_ptr<ChoiceItemList> msbList;
    ADisplayStyle whiteStyle;
    ADisplayStyle greyStyle;
    ButtonImage clearImage;
    ButtonImage checkImage;
    SliderImage sliderImage;
    // The children, in the order they are added.
    std::unique_ptr<AChoice> controlChoice;
    std::unique_ptr<ADisplay> status;
    std::unique_ptr<AButton> clearButton;
    std::unique_ptr<ASlider> lowSlider;
    std::unique_ptr<ASlider> highSlider;
    std::unique_ptr<AButton> nrpnBox;
    std::unique_ptr<AChoice> msbChoice;
    std::unique_ptr<AChoice> lsbChoice;

    int assignState = kUnassigned;
    int controllerType = kControlChange;
    int controllerNumber = -1;
    int parameter;
    float learnMin = 0.0f;
    float learnMax = 1.0f;
};
