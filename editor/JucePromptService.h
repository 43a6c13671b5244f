#pragma once

#include "presets/prompts/PromptService.h"

// The interactive prompt service: JUCE's native file choosers and alert
// windows, run modally on the UI thread. Without a display every chooser is
// left without a choice, every question is answered "Cancel" and warnings
// are dropped, so headless use never blocks.
class JucePromptService : public tarn::PromptService
{
public:
    bool chooseFileToOpen(const std::string& title, const std::string& startFolder, const std::string& pattern,
                          std::string& chosenPath) override;
    bool chooseFileToSave(const std::string& title, const std::string& startFolder, const std::string& pattern,
                          std::string& chosenPath) override;
    bool askQuestion(const std::string& title, const std::string& message, const std::string& confirmButton,
                     const std::string& cancelButton, Icon icon) override;
    void showWarning(const std::string& title, const std::string& message) override;
    void showMessage(const std::string& title, const std::string& message, const std::string& button,
                     Icon icon) override;
    bool askText(const TextPrompt& prompt, std::string& text) override;
};
