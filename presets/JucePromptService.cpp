/*
 * Shows the library's file choosers, question and warning as JUCE dialogs. Each call first checks
 * interactive(). Without a message manager or a primary display it answers false or does nothing,
 * so no window is attempted. The choosers block and write chosenPath only when the user picked a
 * file. All strings pass through as UTF-8.
 */
#include "presets/JucePromptService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

namespace {
bool interactive()
{
    // getInstanceWithoutCreating asks without creating a message manager as a side effect; a null
    // primary display means there is no screen to show on.
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

bool JucePromptService::chooseFileToOpen(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, std::string& chosenPath)
{
    if (!interactive())
        return false;
    juce::FileChooser chooser(juce::String::fromUTF8(title.c_str()),
                              juce::File(juce::String::fromUTF8(startFolder.c_str())),
                              juce::String::fromUTF8(pattern.c_str()), true);
    // Blocks until the user answers; a cancel returns false and leaves chosenPath as it was.
    if (!chooser.browseForFileToOpen())
        return false;
    chosenPath = chooser.getResult().getFullPathName().toStdString();
    return true;
}

bool JucePromptService::chooseFileToSave(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, std::string& chosenPath)
{
    if (!interactive())
        return false;
    juce::FileChooser chooser(juce::String::fromUTF8(title.c_str()),
                              juce::File(juce::String::fromUTF8(startFolder.c_str())),
                              juce::String::fromUTF8(pattern.c_str()), true);
    // false turns off the chooser's own overwrite warning, which leaves any replace question to
    // the caller.
    if (!chooser.browseForFileToSave(false))
        return false;
    chosenPath = chooser.getResult().getFullPathName().toStdString();
    return true;
}

bool JucePromptService::askQuestion(const std::string& title, const std::string& message,
                                    const std::string& confirmButton, const std::string& cancelButton)
{
    if (!interactive())
        return false;
    // With no callback the box waits for the answer; the result is true only for the confirm
    // button.
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon,
                                              juce::String::fromUTF8(title.c_str()),
                                              juce::String::fromUTF8(message.c_str()),
                                              juce::String::fromUTF8(confirmButton.c_str()),
                                              juce::String::fromUTF8(cancelButton.c_str()),
                                              nullptr, nullptr);
}

void JucePromptService::showWarning(const std::string& title, const std::string& message)
{
    if (!interactive())
        return;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                      juce::String::fromUTF8(title.c_str()),
                                      juce::String::fromUTF8(message.c_str()));
}

} // namespace tarn
