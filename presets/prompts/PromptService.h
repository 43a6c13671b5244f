#pragma once

#include <functional>
#include <string>

namespace tarn {

class PromptOwner;

// Every file chooser, question and alert box of the library goes through this
// service. The interactive one, which the UI layer gives each plug-in object,
// shows JUCE's windows; JuceEnvironment serves it while it runs (a recording
// one when headless), and a PromptScope answers instead on its thread (an
// import that must not ask, a test). Nothing waits for the user: a call opens
// its window and returns, and the answer runs later, on the UI thread, when
// the user gives it (a service that answers itself may run it before the call
// returns). A prompt belongs to the PromptOwner in scope when it opens; when
// the owner closes its prompts, their windows go and their answers never
// run. Calls belong to the UI thread.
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

    // What a chooser answers: whether a file was chosen, and which.
    using FileAnswer = std::function<void(bool chosen, const std::string& path)>;
    // What a question answers: true for the first (confirming) button.
    using QuestionAnswer = std::function<void(bool confirmed)>;
    // What a text prompt answers: true for the confirming button, and the
    // field's text whatever the answer.
    using TextAnswer = std::function<void(bool confirmed, const std::string& text)>;

    // Open dialog; left without a choice, it answers false.
    virtual void chooseFileToOpen(const std::string& title, const std::string& startFolder, const std::string& pattern,
                                  FileAnswer answer) = 0;

    // Save dialog, with the dialog's own overwrite warning off.
    virtual void chooseFileToSave(const std::string& title, const std::string& startFolder, const std::string& pattern,
                                  FileAnswer answer) = 0;

    // Question box.
    virtual void askQuestion(const std::string& title, const std::string& message, const std::string& confirmButton,
                             const std::string& cancelButton, Icon icon, QuestionAnswer answer) = 0;

    // Warning box with a single default button; nothing follows its answer.
    virtual void showWarning(const std::string& title, const std::string& message) = 0;

    // Message box with one button (with Icon::info: an information box);
    // nothing follows its answer.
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
    virtual void askText(const TextPrompt& prompt, TextAnswer answer) = 0;

    // Closes the prompts `owner` opened that are still shown; their answers
    // never run. A service that shows nothing has nothing to close.
    virtual void closePromptsOf(const PromptOwner& owner);

    // The service for a prompt raised on this thread: its innermost
    // PromptScope's, else the running environment's. Without either every
    // chooser is left without a choice, every question is answered "Cancel"
    // and warnings are dropped, at once.
    static PromptService& get();
    // Closes `owner`'s prompts in the running environment's service and in
    // this thread's scopes' (see closePromptsOf).
    static void closeAllOf(const PromptOwner& owner);

    // The running environment's service, or null when it stops: set by
    // JuceEnvironment's start and stop; `service` must live until it is
    // replaced.
    static void serveEnvironment(PromptService* service);
};

} // namespace tarn
