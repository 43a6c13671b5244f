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

bool RecordingPromptService::chooseFileToOpen(const std::string& title, const std::string&, const std::string& pattern,
                                              std::string& chosenPath)
{
    return recordChooser("open", title, pattern, openChoice, chosenPath);
}

bool RecordingPromptService::chooseFileToSave(const std::string& title, const std::string&, const std::string& pattern,
                                              std::string& chosenPath)
{
    return recordChooser("save", title, pattern, saveChoice, chosenPath);
}

bool RecordingPromptService::recordChooser(const char* kind, const std::string& title, const std::string& pattern,
                                           const std::string& choice, std::string& chosenPath)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({kind, title, pattern, Icon::none, {}, {}});
    if (choice.empty())
        return false;
    chosenPath = choice;
    return true;
}

bool RecordingPromptService::askQuestion(const std::string& title, const std::string& message,
                                         const std::string& confirmButton, const std::string& cancelButton, Icon icon)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({"question", title, message, icon, confirmButton + "|" + cancelButton, {}});
    return questionAnswer;
}

void RecordingPromptService::showWarning(const std::string& title, const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({"warning", title, message, Icon::none, {}, {}});
}

void RecordingPromptService::showMessage(const std::string& title, const std::string& message,
                                         const std::string& button, Icon icon)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({"message", title, message, icon, button, {}});
}

void RecordingPromptService::setTextAnswer(bool confirm, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    textConfirmed = confirm;
    textScripted = true;
    textAnswer = text;
}

bool RecordingPromptService::askText(const TextPrompt& prompt, std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({"text",
                        prompt.title,
                        prompt.message,
                        prompt.icon,
                        prompt.confirmButton + "|" + prompt.cancelButton,
                        prompt.fieldName + "|" + prompt.fieldLabel + "|" + prompt.initialText});
    text = textScripted ? textAnswer : prompt.initialText;
    return textScripted && textConfirmed;
}

} // namespace tarn
