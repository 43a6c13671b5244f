#include "browser/base/BrowserPopupMenu.h"

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "plugin/process/JuceEnvironment.h"

namespace tarn {

int BrowserPopupMenu::show(const juce::PopupMenu& menu)
{
    if (const auto& hook = VSTGUI::COptionMenu::getPopupHookForTest())
        return hook(menu);
    if (JuceEnvironment::isHeadless())
        return 0;
    juce::PopupMenu shown(menu);
    VSTGUI::RepaintPump::wake(); // the popup's window paints during the modal loop below
    return shown.showMenu(juce::PopupMenu::Options());
}

} // namespace tarn
