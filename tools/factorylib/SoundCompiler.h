// Turns a resolved recipe into the preset record it describes: the default
// record, then every setting, modulation route and motion curve of the
// recipe. Routes switch the matrix on and curves the motion recorder; the
// fields behind them are the recipe's "mod" and "curve" lines alone.
// Threads: one thread per compiler.
#pragma once

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "tools/factorylib/SoundPatch.h"

#include <string>

namespace tarn::factory {

class SoundCompiler
{
public:
    SoundCompiler();

    // False with a message (naming the recipe line) when a line does not
    // describe a value of the synthesizer.
    bool compile(const SoundPatch& flat, PresetRecord& record, std::string& error) const;

    const ParamDescriptorTable& descriptors() const { return table; }

private:
    bool applySetting(const std::string& id, const Setting& setting, const SoundPatch& flat, PresetRecord& record,
                      std::string& error) const;
    bool applyRoute(int slot, const ModRoute& route, PresetRecord& record, std::string& error) const;
    bool applyCurve(int track, const MotionCurveLine& curve, PresetRecord& record, std::string& error) const;

    ParamDescriptorTable table;
};

} // namespace tarn::factory
