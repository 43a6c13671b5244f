#pragma once

#include "presets/prompts/PromptService.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarn {

// A prompt service that shows nothing: it records every prompt and answers
// with scripted choices. Tests and non-interactive callers install it.
// Thread-safe.
class RecordingPromptService : public PromptService
{
public:
    struct Prompt
    {
        std::string kind; // "open", "save", "question", "warning", "message" or "text"
        std::string title;
        std::string message;    // message, or the pattern for choosers
        Icon icon = Icon::none; // questions, messages and text prompts
        std::string buttons;    // questions, messages and text prompts: their button texts, '|' between two
        std::string field;      // text prompts: "name|label|initial text"
    };

    // Scripted answers. An empty chooser answer means "left without a choice".
    void setOpenChoice(const std::string& path);
    void setSaveChoice(const std::string& path);
    void setQuestionAnswer(bool confirm);
    // Text prompts: confirmed or not, with this text in the field. Until
    // set, a prompt is cancelled with its initial text.
    void setTextAnswer(bool confirm, const std::string& text);

    std::vector<Prompt> prompts() const;
    void clear();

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

private:
    // Records a chooser and answers with `choice` (one of the members below).
    bool recordChooser(const char* kind, const std::string& title, const std::string& pattern,
                       const std::string& choice, std::string& chosenPath);

    mutable std::mutex mutex;
    std::vector<Prompt> recorded;
    std::string openChoice;
    std::string saveChoice;
    bool questionAnswer = false;
    bool textConfirmed = false;
    bool textScripted = false;
    std::string textAnswer;
};

} // namespace tarn
