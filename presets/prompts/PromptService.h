#pragma once

#include <memory>
#include <string>

namespace tarn {

// Every file chooser, question and alert box of the library goes through this
// service. The interactive one, which the UI layer provides, shows JUCE's
// native dialogs; tests and non-interactive callers install a recording one
// instead. Calls are modal and belong to the UI thread; install() and
// setInteractive() may be called from any thread while no prompt is open.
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

    // The service in use: the installed one, else the interactive one. While
    // no interactive one is set, every chooser is left without a choice,
    // every question is answered "Cancel" and warnings are dropped.
    static PromptService& get();

    // The UI layer's interactive service; it must live as long as the process.
    static void setInteractive(PromptService* service);

    // Installs a service (null restores the interactive one); returns the
    // previously installed one.
    static std::shared_ptr<PromptService> install(std::shared_ptr<PromptService> service);
};

} // namespace tarn
