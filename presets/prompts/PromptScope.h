#pragma once

namespace tarn {

class PromptService;

// Sends the prompts raised on the calling thread to `service` for as long as
// it lives, whatever the process's prompts are: a step that must not ask the
// user (the autoloader's import on its own thread) or a test that answers for
// the user. Prompts raised on other threads meanwhile are left alone. Scopes
// nest; the innermost one answers.
// Threads: made and destroyed on one thread; `service` outlives the scope.
class PromptScope
{
public:
    explicit PromptScope(PromptService& service);
    ~PromptScope();
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

    // The calling thread's innermost scope's service, or null outside any.
    static PromptService* current();

private:
    PromptService* previous;
};

} // namespace tarn
