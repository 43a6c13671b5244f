#include "presets/prompts/PromptScope.h"

namespace tarn {

namespace {
thread_local PromptService* innermost = nullptr;
} // namespace

PromptScope::PromptScope(PromptService& service) : previous(innermost) { innermost = &service; }

PromptScope::~PromptScope() { innermost = previous; }

PromptService* PromptScope::current() { return innermost; }

} // namespace tarn
