#pragma once

#include <string>

namespace tarn {

// Every file chooser, question and alert box of the library goes through this
// service. The interactive one, which the UI layer gives each plug-in object,
// shows JUCE's native dialogs; JuceEnvironment serves it while it runs (a
// recording one when headless), and a PromptScope answers instead on its
// thread (an import that must not ask, a test). Calls are modal and belong to
// the UI thread.
class PromptService
{
public:
    virtual ~PromptService() = default;

    // The picture a box shows beside its text.
    enum class Icon
    {
        none,
        question,
        warning,
        info,
    };

    // Open dialog. Returns false when left without a choice.
    virtual bool chooseFileToOpen(const std::string& title, const std::string& startFolder, const std::string& pattern,
                                  std::string& chosenPath) = 0;

    // Save dialog, with the dialog's own overwrite warning off.
    virtual bool chooseFileToSave(const std::string& title, const std::string& startFolder, const std::string& pattern,
                                  std::string& chosenPath) = 0;

    // Question box; true when the first (confirming) button was pressed.
    virtual bool askQuestion(const std::string& title, const std::string& message, const std::string& confirmButton,
                             const std::string& cancelButton, Icon icon = Icon::question) = 0;

    // Warning box with a single default button.
    virtual void showWarning(const std::string& title, const std::string& message) = 0;

    // Message box with one button (with Icon::info: an information box).
    virtual void showMessage(const std::string& title, const std::string& message, const std::string& button,
                             Icon icon) = 0;

    // A box with one labelled text field and two buttons: the confirming one
    // answers Return, the cancelling one Escape.
    struct TextPrompt
    {
        std::string title;
        std::string message;
        std::string fieldName;
        std::string fieldLabel;
        std::string initialText;
        std::string confirmButton;
        std::string cancelButton;
        Icon icon = Icon::question;
    };
    // Text prompt; true when the confirming button was pressed. `text`
    // receives the field's text whatever the answer.
    virtual bool askText(const TextPrompt& prompt, std::string& text) = 0;

    // The service for a prompt raised on this thread: its innermost
    // PromptScope's, else the running environment's. Without either every
    // chooser is left without a choice, every question is answered "Cancel"
    // and warnings are dropped.
    static PromptService& get();

    // The running environment's service, or null when it stops: set by
    // JuceEnvironment's start and stop; `service` must live until it is
    // replaced.
    static void serveEnvironment(PromptService* service);
};

} // namespace tarn
