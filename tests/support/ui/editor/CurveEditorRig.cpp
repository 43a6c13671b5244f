/*
 * Builds the curve editors' headless setting: the plug-in made by the direct host, the logging
 * instrument interface and the picture-holding GUI interface, each linked to the other. It also
 * has helpers that record parameter sets and fill a stored curve.
 */
#include "tests/support/ui/editor/CurveEditorRig.h"
#include "editor/services/UiServices.h"

#include <algorithm>

#include "uidata/rows/ButtonImageRows.h"
#include "widgets/services/BitmapCache.h"

namespace tarn::test {

void LoggingCurveInterface::setParameter(int index, float value)
{
    // Each set is recorded first and then passed on, so tests see every set the widgets make, in
    // order.
    sets.emplace_back(index, value);
    TarnBromVInterface::setParameter(index, value);
}

std::vector<float> LoggingCurveInterface::valuesSet(int index) const
{
    std::vector<float> values;
    for (const auto& [setIndex, value] : sets)
        if (setIndex == index)
            values.push_back(value);
    return values;
}

void ButtonPictureGui::buildButtonImages()
{
    // Adds one picture entry per row of the button table, in table order. A row whose disabled
    // field is 0 gets nullptr instead of a disabled picture.
    for (const ButtonImageRow& row : kButtonImageRows)
        buttonImages.add(getCachedBitmap(row.frames),
                         row.width,
                         row.frameHeight,
                         nullptr,
                         row.disabled != 0 ? getCachedBitmap(row.disabled) : nullptr);
}

// Members are initialised in declaration order (host, plugin, instrument, gui), so the plug-in
// exists before its pointer is handed to instrument.
CurveEditorRig::CurveEditorRig() : plugin(host.create(UiServices::forPlugin())), instrument(plugin.get())
{
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
}

CurveEditorRig::~CurveEditorRig() = default;

void CurveEditorRig::fillCurve(int track, float value)
{
    float* points = curve(track);
    // The number of points filled comes from the plug-in's getCurveLength(), not from the track,
    // starting at the stored curve's first point.
    std::fill(points, points + plugin->getCurveLength(), value);
}

} // namespace tarn::test
