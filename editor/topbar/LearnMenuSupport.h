// The MIDI-learn controls of the top bar: the learn button, which switches
// the instance's learn mode, and the configuration menu ("New Config",
// "Save Config As", "Delete Current Config", then one entry per control-map
// configuration, the current one checked). It builds both controls into the
// bar, refills the menu after every choice and carries the choices out
// through the instance's ControlManager; names, questions and errors go
// through the prompt service.
//
// The controls belong to the container they are added to; the record only
// points at them and lives as long as that container.
// Threads: the UI thread only (control callbacks and the prompts' answers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vstgui/base/CRect.h"

namespace VSTGUI {
class CControl;
class CControlListener;
class COnOffButton;
class COptionMenu;
class CViewContainer;
} // namespace VSTGUI

namespace tarn {
class ControlManager;
}

class LearnMenuSupportListener;

class LearnMenuSupport
{
public:
    static constexpr int32_t kButtonTag = 99000;
    static constexpr int32_t kMenuTag = 99001;
    static constexpr int32_t kMenuBitmap = 99100;
    static constexpr int32_t kMenuOpenBitmap = 99101;
    static constexpr int32_t kButtonBitmap = 99102;
    // No text of its own, the current entry checked, picks toggle the mark.
    static constexpr int32_t kMenuStyle = 3073;

    // Menu entries before the configurations.
    enum Entry : int32_t
    {
        kNewConfig = 0,
        kSaveConfigAs = 1,
        kDeleteCurrentConfig = 2,
        kFirstConfiguration = 4, // after a separator
    };

    explicit LearnMenuSupport(LearnMenuSupportListener* listener);

    // Creates the menu and the button with `controlListener` as their
    // listener and adds them to `container`. The button shows the learn mode
    // the manager is in.
    void build(const VSTGUI::CRect& menuRect, const VSTGUI::CRect& buttonRect,
               VSTGUI::CControlListener* controlListener, VSTGUI::CViewContainer* container,
               tarn::ControlManager* manager);
    // Empties the menu and fills it again from the manager's configurations.
    void refreshMenu(tarn::ControlManager* manager);
    // A change of either control (other tags are ignored). Never throws: a
    // refused configuration change is shown in the "Error" box.
    void valueChanged(VSTGUI::CControl* control, tarn::ControlManager* manager);
    // The configuration-name prompt; `answer` runs when the user answers it
    // (true for "Save", with the field's text either way).
    void askConfigName(std::function<void(bool save, const std::string& name)> answer);
    void handleMenuChoice(VSTGUI::CControl* control, tarn::ControlManager* manager);

    VSTGUI::COptionMenu* getMenu() const { return menu; }
    VSTGUI::COnOffButton* getLearnButton() const { return learnButton; }

private:
    void toggleLearning(tarn::ControlManager* manager);
    // "New Config" or "Save Config As" with the typed name.
    void nameChosen(int32_t entry, const std::string& name, tarn::ControlManager* manager);
    void deleteCurrentConfiguration(tarn::ControlManager& manager);
    void showLearnMode(bool learning);

    VSTGUI::COptionMenu* menu = nullptr;
    VSTGUI::COnOffButton* learnButton = nullptr;
    VSTGUI::CViewContainer* container = nullptr;
    LearnMenuSupportListener* listener;
};
