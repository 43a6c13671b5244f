/*
 * Compiles one resolved recipe into a preset record. compile zeroes the record, fills in the
 * defaults and refuses a recipe with no purpose. It then applies settings in identifier order,
 * routes in slot order and curves in track order, and stops at the first line that fails, with a
 * message that names that line's file and line. Every value goes through the descriptor table,
 * which the constructor builds once.
 */
#include "tools/factorylib/SoundCompiler.h"

#include "plugin/params/ParamId.h"
#include "tools/factorylib/MotionShape.h"
#include "tools/factorylib/ParameterSpelling.h"

#include <cstring>

namespace tarn::factory {

namespace {

// Identifiers a recipe does not set itself: the matrix and the motion
// tracks' routing follow its "mod" and "curve" lines, the gates with them.
bool reserved(const std::string& id)
{
    // Matched as prefixes with rfind at position 0, so any identifier that begins TRAPPE_MODUL,
    // for example, is refused.
    static const char* const kPrefixes[] = {"MODULATION0", "TRAPPE_MODUL", "ON_MOTION_RECORDER"};
    for (const char* prefix : kPrefixes)
        if (id.rfind(prefix, 0) == 0)
            return true;
    // Only the exact routing names of each track are reserved: track 2 yields COURBE2_RECORDER,
    // COURBE2_DEST and COURBE2_READ, and other COURBE2_ identifiers stay settable.
    for (int track = 1; track <= param::kCurveTracks; ++track)
    {
        const std::string curve = "COURBE" + std::to_string(track) + "_";
        if (id == curve + "RECORDER" || id == curve + "DEST" || id == curve + "READ")
            return true;
    }
    return false;
}

} // namespace

// compile and its helpers are const and only read the table, so it must be complete before the
// first compile.
SoundCompiler::SoundCompiler() { table.build(); }

bool SoundCompiler::compile(const SoundPatch& flat, PresetRecord& record, std::string& error) const
{
    // Zeroing first gives every field the default leaves alone a value of zero, even when the
    // caller reuses a record.
    std::memset(&record, 0, sizeof record);
    initDefaultPreset(record);
    // Checked before any line, so a recipe without a purpose fails even when all its lines are
    // valid.
    if (flat.purpose.empty())
    {
        error = flat.origin.where() + ": " + flat.name + " says nothing of its purpose";
        return false;
    }
    for (const auto& [id, setting] : flat.settings)
        if (!applySetting(id, setting, flat, record, error))
            return false;
    // Routes and curves come after settings; settings can never reach the switches they set,
    // because those identifiers are reserved.
    for (const auto& [slot, route] : flat.routes)
        if (!applyRoute(slot, route, record, error))
            return false;
    for (const auto& [track, curve] : flat.curves)
        if (!applyCurve(track, curve, record, error))
            return false;
    return true;
}

bool SoundCompiler::applySetting(const std::string& id, const Setting& setting, const SoundPatch& flat,
                                 PresetRecord& record, std::string& error) const
{
    const std::string where = setting.origin.where() + ": ";
    if (reserved(id))
    {
        error = where + id + " follows the mod and curve lines";
        return false;
    }
    int key = -1;
    // 0: no such identifier; -2 .. -5: a whole curve, drawn by a curve line.
    const int kind = table.findIndexById(id.c_str(), key);
    if (kind == 0 || (kind <= -2 && kind >= -5))
    {
        error = where + "no parameter named " + id;
        return false;
    }
    // Rebuilt for each setting, holding every spelled value of the recipe, so a value's reading
    // can depend on the recipe's other settings.
    ParameterSpelling::Settings spelled;
    for (const auto& [otherId, other] : flat.settings)
        spelled[otherId] = other.value;
    float stored = 0.0f;
    std::string why;
    if (!ParameterSpelling::toStored(id, setting.value, spelled, stored, why))
    {
        error = where + why;
        return false;
    }
    table.setValue(key, stored, record);
    return true;
}

bool SoundCompiler::applyRoute(int slot, const ModRoute& route, PresetRecord& record, std::string& error) const
{
    const std::string where = route.origin.where() + ": ";
    int source = 0;
    int destination = 0;
    float amount = 0.0f;
    std::string why;
    if (!ParameterSpelling::matrixSource(route.source, source))
        error = where + "no modulation source named " + route.source;
    else if (!ParameterSpelling::matrixDestination(route.destination, false, destination))
        error = where + "no modulation destination named " + route.destination;
    else if (!ParameterSpelling::matrixAmount(route.amount, amount, why))
        error = where + why;
    else
    {
        // Recipe slots count from 1 and matrix indices from 0: "mod 3 ..." writes matrix index 2.
        table.setValue(param::matrixInput(slot - 1), static_cast<float>(source), record);
        table.setValue(param::matrixOutput(slot - 1), static_cast<float>(destination), record);
        table.setValue(param::matrixAmount(slot - 1), amount, record);
        // Any route, even one, switches the matrix on.
        table.setValue(param::TRAPPE_MODUL, 1.0f, record);
        return true;
    }
    return false;
}

bool SoundCompiler::applyCurve(int track, const MotionCurveLine& curve, PresetRecord& record, std::string& error) const
{
    const std::string where = curve.origin.where() + ": ";
    int destination = 0;
    if (!ParameterSpelling::matrixDestination(curve.destination, true, destination))
    {
        error = where + "no curve destination named " + curve.destination;
        return false;
    }
    std::string why;
    // Tracks 1-4 map to curves[0..3]; draw writes its points straight into the record.
    PresetRecord::MotionCurve& target = record.curves[track - 1];
    if (!MotionShape::draw(curve.shape, curve.arguments, target.points, PresetRecord::kMotionCurvePoints, why))
    {
        error = where + why;
        return false;
    }
    // The destination and recorder switch are written only after the shape has drawn.
    table.setValue(param::curve(track - 1, param::COURBE_DEST), static_cast<float>(destination), record);
    table.setValue(param::ON_MOTION_RECORDER, 1.0f, record);
    return true;
}

} // namespace tarn::factory
