// The motion-curve editors' setting without a window: a plug-in object made
// directly, the editor's instrument interface on it (logging every
// setParameter before passing it on) and a GUI interface with the editor's
// button pictures, linked as the editor links them. Curves, loop points and
// the record are the plug-in's own.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/interface/TarnBromVInterface.h"
#include "plugin/host/TarnBromV.h"
#include "tests/support/hosts/DirectHost.h"
#include "widgets/binding/GuiInterface.h"

namespace tarn::test {

// The editor's instrument interface, logging what the widgets set.
class LoggingCurveInterface : public TarnBromVInterface
{
public:
    explicit LoggingCurveInterface(TarnBromV* plugin) : TarnBromVInterface(plugin) {}
    void setParameter(int index, float value) override;
    // The values set for `index`, in order.
    std::vector<float> valuesSet(int index) const;

    std::vector<std::pair<int, float>> sets;
};

// A GUI interface holding the editor's button pictures.
class ButtonPictureGui : public GuiInterface
{
protected:
    void buildButtonImages() override;
};

class CurveEditorRig
{
public:
    CurveEditorRig();
    ~CurveEditorRig();
    CurveEditorRig(const CurveEditorRig&) = delete;
    CurveEditorRig& operator=(const CurveEditorRig&) = delete;

    float* curve(int track) { return plugin->getStoredCurve(track); }
    float* loops() { return plugin->getCurveLoopPoints(); }
    // Every point of the track's curve set to `value`.
    void fillCurve(int track, float value);

    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    LoggingCurveInterface instrument;
    ButtonPictureGui gui;
};

} // namespace tarn::test
