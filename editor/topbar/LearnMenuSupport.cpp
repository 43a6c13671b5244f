/*
 * Builds and runs the top bar's MIDI learn controls: an option menu of configuration actions and
 * names, and an on/off button for learn mode. The owner's control listener hands changes to
 * valueChanged, which dispatches by tag. The button toggles learning on the ControlManager. Menu
 * choices either select a configuration at once or go through the prompt service, whose answers
 * later call nameChosen or delete the current map. Every change the manager may refuse runs inside
 * guarded, and each path ends by rebuilding the menu so its names and check marks follow the
 * manager.
 */
#include "editor/topbar/LearnMenuSupport.h"

#include <cstring>
#include <exception>

#include "editor/topbar/LearnMenuSupportListener.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/views/CViewContainer.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptService.h"
#include "widgets/services/BitmapCache.h"

using namespace VSTGUI;
using tarn::PromptService;

namespace {

constexpr CColor kMenuFontColour{203, 188, 169, 255};
const char* const kMenuTooltip = "MIDI assignment menu";
const char* const kButtonTooltip = "Learn MIDI assignment";

void setTooltip(CView* view, const char* text)
{
    // The length counts the terminating zero, so the stored attribute keeps it.
    view->setAttribute(kCViewTooltipAttribute, static_cast<int32_t>(std::strlen(text) + 1), text);
}

void showError(const std::string& message)
{
    // Errors use the info icon and a single OK button.
    PromptService::get().showMessage("Error", message, "OK", PromptService::Icon::info);
}

// Runs a configuration change; what it refuses is shown, never thrown on to
// the control's caller (the host).
template <typename Change>
void guarded(Change&& change)
{
    try
    {
        change();
    }
    catch (const std::exception& refused)
    {
        showError(refused.what());
    }
    catch (...)
    {
        showError("could not change the configuration");
    }
}

} // namespace

LearnMenuSupport::LearnMenuSupport(LearnMenuSupportListener* menuListener) : listener(menuListener) {}

void LearnMenuSupport::build(const CRect& menuRect, const CRect& buttonRect, CControlListener* controlListener,
                             CViewContainer* parent, tarn::ControlManager* manager)
{
    container = parent;
    menu = new COptionMenu(menuRect,
                           controlListener,
                           kMenuTag,
                           getCachedBitmap(kMenuBitmap),
                           getCachedBitmap(kMenuOpenBitmap),
                           kMenuStyle);
    setTooltip(menu, kMenuTooltip);
    menu->setFont(kNormalFontSmall);
    menu->setFontColor(kMenuFontColour);
    // The menu is filled before it joins the container; a null manager leaves only the three
    // actions and the separator.
    refreshMenu(manager);
    if (container != nullptr)
        container->addView(menu);

    learnButton = new COnOffButton(buttonRect, controlListener, kButtonTag, getCachedBitmap(kButtonBitmap), 0);
    // The button shows the learn mode from the start: learning survives the
    // editor's close, and a button shown off while learning would seem to
    // ignore its first click.
    learnButton->setValue(manager != nullptr && manager->isLearning() ? 1.0f : 0.0f);
    setTooltip(learnButton, kButtonTooltip);
    if (container != nullptr)
        container->addView(learnButton);
}

void LearnMenuSupport::refreshMenu(tarn::ControlManager* manager)
{
    if (menu == nullptr)
        return;
    // The menu is rebuilt from scratch each time with no current entry, so only the check marks
    // show which configuration is in use.
    menu->removeAllEntry();
    menu->setCurrent(-1);
    menu->addEntry("New Config");
    menu->addEntry("Save Config As");
    menu->addEntry("Delete Current Config");
    menu->addSeparator();
    // Configuration names follow the separator, in the order getMapNames gives.
    if (manager == nullptr)
        return;
    const juce::StringArray names = manager->getMapNames();
    for (const juce::String& name : names)
    {
        CMenuItem* item = menu->addEntry(name.toRawUTF8());
        // Each name is looked up again to ask whether its map is current; a null item from
        // addEntry is skipped.
        if (item != nullptr)
            item->setChecked(manager->isCurrentMap(manager->findMap(name)));
    }
}

void LearnMenuSupport::valueChanged(CControl* control, tarn::ControlManager* manager)
{
    if (control == nullptr)
        return;
    // Tags other than the two this class sets are ignored.
    switch (control->getTag())
    {
    case kButtonTag: toggleLearning(manager); break;
    case kMenuTag: handleMenuChoice(control, manager); break;
    default: break;
    }
}

void LearnMenuSupport::toggleLearning(tarn::ControlManager* manager)
{
    if (manager == nullptr)
        return;
    const bool wasLearning = manager->isLearning();
    manager->setLearning(!wasLearning);
    // The learn window is dismissed only when learning stops, not when it starts.
    if (wasLearning && listener != nullptr)
        listener->dismissLearnWindow();
    refreshMenu(manager);
    showLearnMode(!wasLearning);
}

void LearnMenuSupport::showLearnMode(bool learning)
{
    if (learnButton == nullptr)
        return;
    learnButton->setValue(learning ? 1.0f : 0.0f);
    learnButton->invalid();
}

void LearnMenuSupport::askConfigName(std::function<void(bool save, const std::string& name)> answer)
{
    // A learn window still shown is dismissed before the name prompt opens.
    if (listener != nullptr)
        listener->dismissLearnWindow();
    PromptService::TextPrompt prompt;
    prompt.title = "New configuration name";
    prompt.message = "Please enter the name of the configuration being saved";
    prompt.fieldName = "configName";
    prompt.fieldLabel = "Configuration name:";
    prompt.initialText = "New Config";
    prompt.confirmButton = "Save";
    prompt.cancelButton = "Cancel";
    PromptService::get().askText(prompt, std::move(answer));
}

// The answers below run later, while the bar lives: the editor closes its
// prompts, answers and all, before it deletes the bar.
void LearnMenuSupport::handleMenuChoice(CControl* control, tarn::ControlManager* manager)
{
    auto* chosenMenu = dynamic_cast<COptionMenu*>(control);
    if (chosenMenu == nullptr || manager == nullptr)
        return;
    const int32_t index = chosenMenu->getCurrentIndex(true);
    if (index == kNewConfig || index == kSaveConfigAs)
    {
        // Both actions need a name first; nameChosen runs only if the user presses Save, with the
        // entry index captured now.
        askConfigName([this, index, manager](bool save, const std::string& name) {
            if (save)
                nameChosen(index, name, manager);
        });
    }
    else if (index == kDeleteCurrentConfig)
    {
        deleteCurrentConfiguration(*manager);
    }
    else if (index >= kFirstConfiguration)
    {
        if (const CMenuItem* item = chosenMenu->getEntry(index))
        {
            // Choosing a configuration ends learn mode, on the manager and on the button, before
            // the switch.
            manager->setLearning(false);
            showLearnMode(false);
            const std::string title = item->getTitle();
            guarded([&] { manager->selectMapByName(juce::String::fromUTF8(title.c_str())); });
        }
    }
    // The menu is refreshed at once for every choice; the prompted paths refresh it again when
    // their answers run.
    refreshMenu(manager);
}

void LearnMenuSupport::nameChosen(int32_t entry, const std::string& name, tarn::ControlManager* manager)
{
    const juce::String configuration = juce::String::fromUTF8(name.c_str());
    // Save As always writes under the name, even one in use. New Config goes straight to createMap
    // only for an unused name, for example "Drums" when no map has it; otherwise it asks first.
    if (entry == kSaveConfigAs || !manager->hasMap(configuration))
    {
        guarded([&] {
            if (entry == kSaveConfigAs)
                manager->saveCurrentMapAs(configuration);
            else
                manager->createMap(configuration);
        });
        refreshMenu(manager);
        return;
    }
    // "New Config" with a name in use empties that configuration: only when
    // the user says so.
    PromptService::get().askQuestion("Replace " + name + "?",
                                     "A configuration named " + name
                                         + " exists already. Replacing it removes all its assignments.",
                                     "Replace",
                                     "Cancel",
                                     PromptService::Icon::warning,
                                     [this, configuration, manager](bool replace) {
                                         // Cancel leaves the existing configuration and its
                                         // assignments as they are.
                                         if (!replace)
                                             return;
                                         guarded([&] { manager->createMap(configuration); });
                                         refreshMenu(manager);
                                     });
}

void LearnMenuSupport::deleteCurrentConfiguration(tarn::ControlManager& manager)
{
    const int count = manager.getMapCount();
    // A single configuration cannot be removed, and the user is told why.
    if (count == 1)
    {
        PromptService::get().showMessage("Cannot remove the last configuration",
                                         "There must be one configuration at least",
                                         "OK",
                                         PromptService::Icon::info);
        return;
    }
    const tarn::ControlMap* current = manager.getCurrentMap();
    // A count of zero, or no current map, returns without a prompt.
    if (count < 2 || current == nullptr)
        return;
    const std::string name = current->getName().toStdString();
    // The manager is captured by pointer, since the answer runs after this call returns.
    tarn::ControlManager* const target = &manager;
    PromptService::get().askQuestion("Remove " + name + "?",
                                     "Are you sure you want to remove " + name + "?",
                                     "Yes",
                                     "No",
                                     PromptService::Icon::info,
                                     [this, target](bool remove) {
                                         if (!remove)
                                             return;
                                         guarded([&] { target->deleteCurrentMap(); });
                                         refreshMenu(target);
                                     });
}
