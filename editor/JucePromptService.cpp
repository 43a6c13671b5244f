/*
 * Implements each prompt with JUCE. The file choosers share one template that differs only in the
 * browse call. Questions and messages use alert windows, and askText builds an alert window with
 * one text field. Every method first checks interactive(), which also wakes the repaint pump, and
 * returns false or does nothing when no message manager or display exists. Strings are converted
 * as UTF-8 in both directions.
 */
#include "editor/JucePromptService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vstgui/RepaintPump.h"

using tarn::PromptService;

namespace {
// True when a prompt can be shown; then its window is about to paint in a
// modal loop, where no editor idle runs.
bool interactive()
{
    // getInstanceWithoutCreating keeps a headless process from creating a message manager just to
    // ask.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    VSTGUI::RepaintPump::wake();
    return true;
}

juce::String utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

juce::MessageBoxIconType iconType(PromptService::Icon icon)
{
    switch (icon)
    {
    case PromptService::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
    case PromptService::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
    case PromptService::Icon::info: return juce::MessageBoxIconType::InfoIcon;
    case PromptService::Icon::none: break;
    }
    // Also reached by Icon::none and by any value outside the enum.
    return juce::MessageBoxIconType::NoIcon;
}

// Shows a native chooser with `browse` (open or save) and hands out the file
// the user chose.
template <typename Browse>
bool choose(const std::string& title, const std::string& startFolder, const std::string& pattern,
            std::string& chosenPath, Browse browse)
{
    if (!interactive())
        return false;
    // The final true asks for the operating system's native dialog.
    juce::FileChooser chooser(utf8(title), juce::File(utf8(startFolder)), utf8(pattern), true);
    // A cancelled chooser leaves chosenPath as it was.
    if (!browse(chooser))
        return false;
    chosenPath = chooser.getResult().getFullPathName().toStdString();
    return true;
}
} // namespace

bool JucePromptService::chooseFileToOpen(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, std::string& chosenPath)
{
    return choose(title, startFolder, pattern, chosenPath, [](juce::FileChooser& chooser) {
        return chooser.browseForFileToOpen();
    });
}

bool JucePromptService::chooseFileToSave(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, std::string& chosenPath)
{
    return choose(title, startFolder, pattern, chosenPath, [](juce::FileChooser& chooser) {
        // false: JUCE gives no overwrite warning for an existing file.
        return chooser.browseForFileToSave(false);
    });
}

bool JucePromptService::askQuestion(const std::string& title, const std::string& message,
                                    const std::string& confirmButton, const std::string& cancelButton, Icon icon)
{
    if (!interactive())
        return false;
    // With no callback, JUCE shows the box modally and returns true only for the confirm button.
    return juce::AlertWindow::showOkCancelBox(
        iconType(icon), utf8(title), utf8(message), utf8(confirmButton), utf8(cancelButton), nullptr, nullptr);
}

void JucePromptService::showWarning(const std::string& title, const std::string& message)
{
    if (!interactive())
        return;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, utf8(title), utf8(message));
}

void JucePromptService::showMessage(const std::string& title, const std::string& message, const std::string& button,
                                    Icon icon)
{
    if (!interactive())
        return;
    juce::AlertWindow::showMessageBox(iconType(icon), utf8(title), utf8(message), utf8(button));
}

bool JucePromptService::askText(const TextPrompt& prompt, std::string& text)
{
    // Set before the display check, so a headless call hands back the initial text together with
    // false.
    text = prompt.initialText;
    if (!interactive())
        return false;
    juce::AlertWindow window(utf8(prompt.title), utf8(prompt.message), iconType(prompt.icon));
    window.addTextEditor(utf8(prompt.fieldName), utf8(prompt.initialText), utf8(prompt.fieldLabel), false);
    // Return codes are 1 for confirm (also Return) and 0 for cancel (also Escape); only 1 counts
    // as accepted.
    window.addButton(utf8(prompt.confirmButton), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton(utf8(prompt.cancelButton), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window.setEscapeKeyCancels(true);
    window.setAlwaysOnTop(true);
    const int result = window.runModalLoop();
    // Read whatever the result, so a cancelled prompt still hands back the field's edited text.
    text = window.getTextEditorContents(utf8(prompt.fieldName)).toStdString();
    return result == 1;
}
