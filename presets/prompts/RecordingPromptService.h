#pragma once

#include "presets/prompts/PromptService.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarn {

// A prompt service that shows nothing: it records every prompt and answers
// with scripted choices at once, before the call returns. Tests and
// non-interactive callers install it. Thread-safe (an answer runs on the
// caller's thread, outside the record's lock).
class RecordingPromptService : public PromptService
{
public:
    struct Prompt
    {
        std::string kind; // "open", "save", "question", "warning", "message" or "text"
        std::string title;
        std::string message;     // message, or the pattern for choosers
        Icon icon = Icon::none;  // questions, messages and text prompts
        std::string buttons;     // questions, messages and text prompts: their button texts, '|' between two
        std::string field;       // text prompts: "name|label|initial text"
        std::string startFolder; // choosers: where they start (a folder, or a suggested file)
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

private:
    // Records a chooser and answers with `choice` (one of the members below).
    void recordChooser(const char* kind, const std::string& title, const std::string& startFolder,
                       const std::string& pattern, const std::string& choice, const FileAnswer& answer);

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
