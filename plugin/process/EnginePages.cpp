#include "plugin/process/EnginePages.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/CTarn.h"

namespace {

struct Engines
{
    std::mutex lock;
    std::vector<CTarn*> live;
};

Engines& engines()
{
    static Engines e;
    return e;
}

} // namespace

void EnginePages::add(CTarn& engine)
{
    Engines& e = engines();
    const std::lock_guard<std::mutex> hold(e.lock);
    e.live.push_back(&engine);
}

void EnginePages::remove(CTarn& engine)
{
    Engines& e = engines();
    const std::lock_guard<std::mutex> hold(e.lock);
    e.live.erase(std::remove(e.live.begin(), e.live.end(), &engine), e.live.end());
}

void EnginePages::commitWanted()
{
    Engines& e = engines();
    const std::lock_guard<std::mutex> hold(e.lock);
    for (CTarn* engine : e.live)
        if (engine->pagesWanted())
            engine->commitPagesInUse(false);
}
