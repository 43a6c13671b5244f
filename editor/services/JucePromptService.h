#pragma once

#include "presets/prompts/PromptService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The interactive prompt service: JUCE's alert windows and its own file
// chooser box, none of them in a modal loop. Each opens, tied to the host's
// window that holds its owner's editor and placed over that editor, and the
// call returns; the answer runs from JUCE's dispatch when the user gives it,
// with the prompt's owner in scope. Without a display every chooser is left
// without a choice, every question is answered "Cancel" (at once) and
// warnings are dropped.
// Threads: the UI thread (JUCE's message thread).
class JucePromptService : public tarn::PromptService
{
public:
    JucePromptService();
    ~JucePromptService() override;

    void chooseFileToOpen(const std::string& title, const std::string& startFolder, const std::string& pattern,
                          FileAnswer answer) override;
    void chooseFileToSave(const std::string& title, const std::string& startFolder, const std::string& pattern,
                          FileAnswer answer) override;
    void askQuestion(const std::string& title, const std::string& message, const std::string& confirmButton,
                     const std::string& cancelButton, Icon icon, QuestionAnswer answer) override;
    void showWarning(const std::string& title, const std::string& message) override;
    void showMessage(const std::string& title, const std::string& message, const std::string& button,
                     Icon icon) override;
    void askText(const TextPrompt& prompt, TextAnswer answer) override;
    void closePromptsOf(const tarn::PromptOwner& owner) override;

    // How many prompts are shown now (for tests).
    int countOpen() const;

private:
    struct Open;
    // Shows `window` (on the desktop, not yet shown) for the owner in scope;
    // `finished` runs with the modal result when the user answers, unless
    // the owner closed it first. JUCE deletes the window after its answer.
    void show(juce::Component* window, const juce::String& title, std::function<void(int result)> finished);
    void finish(int id, int result);
    // A chooser box in `mode` (JUCE's open or save mode) for files.
    void chooseFile(int mode, const std::string& title, const std::string& startFolder, const std::string& pattern,
                    FileAnswer answer);

    std::vector<std::unique_ptr<Open>> open;
    int lastId = 0;
};
