#pragma once

namespace tarn {

// An open editor, as its prompts see it: they stay with the host's window
// that holds it (transient for it, placed over the editor) and close with it.
// The service asks the owner in scope when a prompt opens, and forgets the
// owner's prompts, answers and all, when the owner closes them
// (PromptService::closePromptsOf). A prompt's answer runs with its owner in
// scope again, so that what it asks next belongs to the same editor.
// Threads: the UI thread; the scope is per thread, as PromptScope's.
class PromptOwner
{
public:
    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The X11 id of the host's top-level window that holds the editor; 0
    // when there is none.
    virtual unsigned long transientParent() const = 0;
    // Where the editor is on the screen; false when it has no window.
    virtual bool screenArea(Area& area) const = 0;

    // Makes `owner` (null for none) the calling thread's owner while it
    // lives. Scopes nest; the innermost one counts.
    class Scope
    {
    public:
        explicit Scope(PromptOwner* owner);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PromptOwner* previous;
    };
    // The calling thread's innermost scope's owner, or null.
    static PromptOwner* current();

protected:
    ~PromptOwner() = default;
};

} // namespace tarn
