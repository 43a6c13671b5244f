/*
 * Records every prompt under one mutex and answers it from scripted fields before returning. The
 * setters and the prompt methods share that mutex. Each prompt method copies its answer and
 * appends its record while holding the lock, then calls the answer after releasing it, so an
 * answer may raise another prompt or call prompts() without blocking on the lock.
 */
#include "presets/prompts/RecordingPromptService.h"

namespace tarn {

void RecordingPromptService::setOpenChoice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    openChoice = path;
}

void RecordingPromptService::setSaveChoice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    saveChoice = path;
}

void RecordingPromptService::setQuestionAnswer(bool confirm)
{
    std::lock_guard<std::mutex> lock(mutex);
    questionAnswer = confirm;
}

std::vector<RecordingPromptService::Prompt> RecordingPromptService::prompts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

void RecordingPromptService::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.clear();
}

void RecordingPromptService::chooseFileToOpen(const std::string& title, const std::string& startFolder,
                                              const std::string& pattern, FileAnswer answer)
{
    std::string choice;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The choice is copied and the lock released here, because recordChooser takes the same
        // mutex and std::mutex is not recursive.
        choice = openChoice;
    }
    recordChooser("open", title, startFolder, pattern, choice, answer);
}

void RecordingPromptService::chooseFileToSave(const std::string& title, const std::string& startFolder,
                                              const std::string& pattern, FileAnswer answer)
{
    std::string choice;
    {
        std::lock_guard<std::mutex> lock(mutex);
        choice = saveChoice;
    }
    recordChooser("save", title, startFolder, pattern, choice, answer);
}

void RecordingPromptService::recordChooser(const char* kind, const std::string& title, const std::string& startFolder,
                                           const std::string& pattern, const std::string& choice,
                                           const FileAnswer& answer)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The aggregate order is kind, title, message, icon, buttons, field, startFolder, so a
        // chooser's pattern lands in message.
        recorded.push_back({kind, title, pattern, Icon::none, {}, {}, startFolder});
    }
    if (answer)
        answer(!choice.empty(), choice);
}

void RecordingPromptService::askQuestion(const std::string& title, const std::string& message,
                                         const std::string& confirmButton, const std::string& cancelButton, Icon icon,
                                         QuestionAnswer answer)
{
    bool confirmed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Both button texts go into one string joined with '|', so "OK" and "Cancel" give
        // "OK|Cancel".
        recorded.push_back({"question", title, message, icon, confirmButton + "|" + cancelButton, {}, {}});
        confirmed = questionAnswer;
    }
    if (answer)
        answer(confirmed);
}

void RecordingPromptService::showWarning(const std::string& title, const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Warnings and messages have no answer to call, so they are only recorded.
    recorded.push_back({"warning", title, message, Icon::none, {}, {}, {}});
}

void RecordingPromptService::showMessage(const std::string& title, const std::string& message,
                                         const std::string& button, Icon icon)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({"message", title, message, icon, button, {}, {}});
}

void RecordingPromptService::setTextAnswer(bool confirm, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    textConfirmed = confirm;
    textScripted = true;
    textAnswer = text;
}

void RecordingPromptService::askText(const TextPrompt& prompt, TextAnswer answer)
{
    bool confirmed = false;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back({"text",
                            prompt.title,
                            prompt.message,
                            prompt.icon,
                            prompt.confirmButton + "|" + prompt.cancelButton,
                            prompt.fieldName + "|" + prompt.fieldLabel + "|" + prompt.initialText,
                            {}});
        // Until setTextAnswer has been called, the prompt is cancelled with its own initial text;
        // after it, both the scripted text and the scripted confirmation apply.
        text = textScripted ? textAnswer : prompt.initialText;
        confirmed = textScripted && textConfirmed;
    }
    if (answer)
        answer(confirmed, text);
}

} // namespace tarn
