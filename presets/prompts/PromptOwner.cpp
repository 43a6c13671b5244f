/*
 * Keeps the calling thread's innermost PromptOwner in a thread-local; each Scope sets it and
 * restores the one it replaced.
 */
#include "presets/prompts/PromptOwner.h"

namespace tarn {

namespace {
thread_local PromptOwner* innermost = nullptr;
} // namespace

PromptOwner::Scope::Scope(PromptOwner* owner) : previous(innermost) { innermost = owner; }

PromptOwner::Scope::~Scope() { innermost = previous; }

PromptOwner* PromptOwner::current() { return innermost; }

} // namespace tarn
