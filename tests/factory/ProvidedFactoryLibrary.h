// The factory library the plug-in libraries embed (tools/factorylib), given
// to plug-ins made directly in a test: the first one made over a fresh data
// folder installs it there, as the built libraries do.
// Threads: the test's, before the first plug-in is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "presets/storage/FactoryInstaller.h"

extern "C" const uint8_t tarn_factory_blob_begin[];
extern "C" const uint8_t tarn_factory_blob_end[];

namespace tarn::test {

struct ProvidedFactoryLibrary
{
    ProvidedFactoryLibrary()
    {
        FactoryInstaller::provide(tarn_factory_blob_begin,
                                  static_cast<std::size_t>(tarn_factory_blob_end - tarn_factory_blob_begin));
    }
    ~ProvidedFactoryLibrary() { FactoryInstaller::provide(nullptr, 0); }
    ProvidedFactoryLibrary(const ProvidedFactoryLibrary&) = delete;
    ProvidedFactoryLibrary& operator=(const ProvidedFactoryLibrary&) = delete;
};

} // namespace tarn::test
