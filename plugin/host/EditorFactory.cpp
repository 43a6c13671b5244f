/*
 * Stores the installed maker in a function-local atomic; install replaces it, and make calls it or
 * answers null when none is stored.
 */
#include "plugin/host/EditorFactory.h"

#include <atomic>

namespace {

std::atomic<EditorFactory::Maker>& installedMaker()
{
    static std::atomic<EditorFactory::Maker> maker{nullptr};
    return maker;
}

} // namespace

void EditorFactory::install(Maker maker) { installedMaker().store(maker); }

ITarnBromVEdit* EditorFactory::make(TarnBromV& plugin)
{
    const Maker maker = installedMaker().load();
    return maker != nullptr ? maker(plugin) : nullptr;
}
