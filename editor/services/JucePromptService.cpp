/*
 * Shows JUCE prompts without blocking and routes each answer back through one record. Every public
 * prompt first checks interactive(); without a display it answers at once with a refusal, or with
 * nothing. Otherwise it builds a window and hands it to show, which ties it to the owner's editor,
 * stores an Open record under a fresh id, and enters the modal state with a callback that carries
 * only that id. finish looks the id up, so a record removed by closePromptsOf, or by the purge in
 * show, drops its answer.
 */
#include "editor/services/JucePromptService.h"

#include <algorithm>

#include "browser/base/GuestWindow.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "presets/prompts/PromptOwner.h"

using tarn::PromptService;

namespace {

// True when a prompt can be shown; then JUCE's windows need their repaints
// until it goes.
bool interactive()
{
    // Without JUCE's message manager or a primary display no window can appear;
    // getInstanceWithoutCreating keeps the check itself from creating the message manager.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    // The pump is woken only on the path that goes on to show a prompt.
    VSTGUI::RepaintPump::wake();
    return true;
}

juce::String utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

juce::MessageBoxIconType iconType(PromptService::Icon icon)
{
    switch (icon)
    {
    case PromptService::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
    case PromptService::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
    case PromptService::Icon::info: return juce::MessageBoxIconType::InfoIcon;
    case PromptService::Icon::none: break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

// A box as JUCE's look-and-feel makes its message and OK/Cancel boxes: one
// button (Return and Escape press it), or two (Return the first, Escape the
// second).
juce::AlertWindow* makeBox(const std::string& title, const std::string& message, PromptService::Icon icon,
                           const juce::String& first, const juce::String& second)
{
    // An empty second label means one button; the modal result is the return value of the button
    // pressed.
    return juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(
        utf8(title), utf8(message), first, second, {}, iconType(icon), second.isEmpty() ? 1 : 2, nullptr);
}

// JUCE's own file chooser box with the browser and filter it shows.
struct ChooserParts
{
    // The filter is built before the browser, which keeps a pointer to it; the member order below
    // gives this order.
    ChooserParts(int flags, const juce::File& start, const juce::String& pattern)
        : filter(pattern, {}, {}), browser(flags, start, &filter, nullptr)
    {}
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
};

// Gives the keyboard to `first` when the window takes it.
class FirstFocus : public juce::FocusTraverser
{
public:
    explicit FirstFocus(juce::Component* firstComponent) : first(firstComponent) {}
    juce::Component* getDefaultComponent(juce::Component* parent) override
    {
        // The SafePointer turns null if the component is deleted; in that case, or while the
        // component is hidden, JUCE's default order is used.
        return first != nullptr && first->isShowing() ? first.getComponent()
                                                      : juce::FocusTraverser::getDefaultComponent(parent);
    }

private:
    juce::Component::SafePointer<juce::Component> first;
};

// ChooserParts is the first base, so the browser exists before FileChooserDialogBox's constructor
// takes a reference to it.
class ChooserBox : private ChooserParts, public juce::FileChooserDialogBox
{
public:
    ChooserBox(const juce::String& title, int flags, const juce::File& start, const juce::String& pattern)
        : ChooserParts(flags, start, pattern),
          juce::FileChooserDialogBox(title, {}, browser, false,
                                     browser.findColour(juce::AlertWindow::backgroundColourId), nullptr)
    {
        centreWithDefaultSize(nullptr);
        // The keyboard goes where the choice is made: to the list of files
        // when opening (Up and Down pick one, Return opens it), to the name
        // field when saving.
        if ((flags & juce::FileBrowserComponent::saveMode) == 0)
            firstFocus = dynamic_cast<juce::Component*>(browser.getDisplayComponent());
        else
            for (juce::Component* child : browser.getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*>(child))
                    firstFocus = field;
    }
    juce::File chosen() const { return browser.getSelectedFile(0); }
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override
    {
        return std::make_unique<FirstFocus>(firstFocus);
    }

private:
    juce::Component* firstFocus = nullptr;
};

} // namespace

struct JucePromptService::Open
{
    int id = 0;
    const tarn::PromptOwner* owner = nullptr;
    juce::Component::SafePointer<juce::Component> window;
    std::function<void(int)> finished;
};

JucePromptService::JucePromptService() = default;

JucePromptService::~JucePromptService() = default;

void JucePromptService::show(juce::Component* window, const juce::String& title, std::function<void(int)> finished)
{
    // Prompts whose windows went without an answer (JUCE's shut-down) are
    // forgotten.
    open.erase(std::remove_if(open.begin(), open.end(), [](const auto& o) { return o->window == nullptr; }),
               open.end());
    // The owner in scope at the call is the one the prompt belongs to, and the one in scope again
    // when its answer runs.
    tarn::PromptOwner* owner = tarn::PromptOwner::current();
    tarn::GuestWindow::tie(*window, owner, title, tarn::GuestWindow::Place::overEditor);
    auto record = std::make_unique<Open>();
    // Ids rise by one for each prompt, so a late result looks for its own record and not a later
    // prompt's.
    record->id = ++lastId;
    record->owner = owner;
    record->window = window;
    record->finished = std::move(finished);
    const int id = record->id;
    open.push_back(std::move(record));
    // The callback captures the id, not the record, because the vector may change before the
    // answer arrives; the last true asks JUCE to delete the window once it is dismissed.
    window->enterModalState(
        true, juce::ModalCallbackFunction::create([this, id](int result) { finish(id, result); }), true);
}

void JucePromptService::finish(int id, int result)
{
    const auto found = std::find_if(open.begin(), open.end(), [id](const auto& o) { return o->id == id; });
    if (found == open.end())
        return; // closed with its owner: the answer is dropped
    // The record is taken out of the list before the callback runs, so the callback may open or
    // close prompts without disturbing it.
    const std::unique_ptr<Open> done = std::move(*found);
    open.erase(found);
    if (!done->finished)
        return;
    const tarn::PromptOwner::Scope scope(const_cast<tarn::PromptOwner*>(done->owner));
    done->finished(result);
}

void JucePromptService::closePromptsOf(const tarn::PromptOwner& owner)
{
    // Records are gathered in a separate list, so no window is deleted while the loop walks
    // through open.
    std::vector<std::unique_ptr<Open>> closing;
    for (auto it = open.begin(); it != open.end();)
    {
        if ((*it)->owner == &owner)
        {
            closing.push_back(std::move(*it));
            it = open.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // Forgotten first: the result JUCE sends a deleted modal window finds
    // nothing to answer.
    for (const auto& prompt : closing)
        delete prompt->window.getComponent();
}

int JucePromptService::countOpen() const
{
    // Records whose windows are already gone, still waiting for the purge in show, are not
    // counted.
    return static_cast<int>(
        std::count_if(open.begin(), open.end(), [](const auto& o) { return o->window != nullptr; }));
}

void JucePromptService::chooseFile(int mode, const std::string& title, const std::string& startFolder,
                                   const std::string& pattern, FileAnswer answer)
{
    if (!interactive())
    {
        if (answer)
            answer(false, {});
        return;
    }
    // canSelectFiles is added to either mode, so the choice is a file and not a folder.
    auto* box = new ChooserBox(
        utf8(title), mode | juce::FileBrowserComponent::canSelectFiles, juce::File(utf8(startFolder)), utf8(pattern));
    juce::Component::SafePointer<ChooserBox> shown(box);
    show(box, utf8(title), [shown, answer = std::move(answer)](int result) {
        // A choice needs a nonzero result, a box still alive and a non-empty file; Cancel, a
        // deleted box or no selection all give false and an empty path.
        const bool chosen = result != 0 && shown != nullptr && shown->chosen() != juce::File();
        if (answer)
            answer(chosen, chosen ? shown->chosen().getFullPathName().toStdString() : std::string());
    });
}

void JucePromptService::chooseFileToOpen(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, FileAnswer answer)
{
    chooseFile(juce::FileBrowserComponent::openMode, title, startFolder, pattern, std::move(answer));
}

void JucePromptService::chooseFileToSave(const std::string& title, const std::string& startFolder,
                                         const std::string& pattern, FileAnswer answer)
{
    chooseFile(juce::FileBrowserComponent::saveMode, title, startFolder, pattern, std::move(answer));
}

void JucePromptService::askQuestion(const std::string& title, const std::string& message,
                                    const std::string& confirmButton, const std::string& cancelButton, Icon icon,
                                    QuestionAnswer answer)
{
    if (!interactive())
    {
        if (answer)
            answer(false);
        return;
    }
    // The confirm label is the first button (Return) and the cancel label the second (Escape); any
    // nonzero result counts as confirmed.
    show(makeBox(title, message, icon, utf8(confirmButton), utf8(cancelButton)),
         utf8(title),
         [answer = std::move(answer)](int result) {
             if (answer)
                 answer(result != 0);
         });
}

void JucePromptService::showWarning(const std::string& title, const std::string& message)
{
    if (!interactive())
        return;
    // A warning has no answer to deliver, so show gets an empty callback and finish returns before
    // restoring any owner.
    show(makeBox(title, message, Icon::warning, TRANS("OK"), {}), utf8(title), {});
}

void JucePromptService::showMessage(const std::string& title, const std::string& message, const std::string& button,
                                    Icon icon)
{
    if (!interactive())
        return;
    show(makeBox(title, message, icon, utf8(button), {}), utf8(title), {});
}

void JucePromptService::askText(const TextPrompt& prompt, TextAnswer answer)
{
    if (!interactive())
    {
        // Without a display the answer is a refusal, with the initial text given back.
        if (answer)
            answer(false, prompt.initialText);
        return;
    }
    auto* window = new juce::AlertWindow(utf8(prompt.title), utf8(prompt.message), iconType(prompt.icon));
    window->addTextEditor(utf8(prompt.fieldName), utf8(prompt.initialText), utf8(prompt.fieldLabel), false);
    // The return codes 1 and 0 are what the answer checks: only 1 counts as confirmed, so Escape
    // or any other close gives false.
    window->addButton(utf8(prompt.confirmButton), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton(utf8(prompt.cancelButton), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window->setEscapeKeyCancels(true);
    window->setAlwaysOnTop(true);
    juce::Component::SafePointer<juce::AlertWindow> shown(window);
    show(window,
         utf8(prompt.title),
         [shown, field = utf8(prompt.fieldName), initial = prompt.initialText, answer = std::move(answer)](int result) {
             // The text is read from the window if it is still alive; otherwise the initial text
             // is given back.
             const std::string text = shown != nullptr ? shown->getTextEditorContents(field).toStdString() : initial;
             if (answer)
                 answer(result == 1, text);
         });
}
