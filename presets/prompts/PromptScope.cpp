/*
 * Keeps the calling thread's innermost PromptService in a thread-local; each PromptScope swaps
 * itself in and puts back the service it replaced when destroyed, so scopes must end in reverse
 * order.
 */
#include "presets/prompts/PromptScope.h"

namespace tarn {

namespace {
thread_local PromptService* innermostService = nullptr;
} // namespace

PromptScope::PromptScope(PromptService& service) : previous(innermostService) { innermostService = &service; }

PromptScope::~PromptScope() { innermostService = previous; }

PromptService* PromptScope::current() { return innermostService; }

} // namespace tarn
