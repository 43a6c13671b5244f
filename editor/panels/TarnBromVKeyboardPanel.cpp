/*
 * Builds the keyboard panel from its layout rows. The keyboard and the about zone are made here
 * and adopted; every other row is built from the row itself. The knob bound to the pitch-wheel
 * parameter is set to glide back to its rest value. Note display goes to the keyboard widget, and
 * a click on the about zone opens an information message owned by the editor's frame.
 */
#include "editor/panels/TarnBromVKeyboardPanel.h"

#include <cstdio>

#include "editor/interface/EditorPromptOwner.h"
#include "plugin/host/PluginIdentity.h"
#include "plugin/params/ParamId.h"
#include "presets/prompts/PromptOwner.h"
#include "presets/prompts/PromptService.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "widgets/components/AFrame.h"
#include "widgets/controls/AHitZone.h"
#include "widgets/keyboard/ATarnBromKeyboard.h"
#include "widgets/knobs/AKnob.h"

namespace {

constexpr int kAboutZone = 0;
constexpr const char* kProductName = "Tarn V2";
constexpr const char* kEffectSuffix = " EFX";

} // namespace

TarnBromVKeyboardPanel::TarnBromVKeyboardPanel(InstrumentInterface* instrumentInterface, GuiInterface* guiInterface)
    : APanel(instrumentInterface, guiInterface), widgets(*this, instrumentInterface, guiInterface, nullptr)
{
    for (const tarn::PanelControlRow& row : tarn::kKeyboardPanelRows)
    {
        switch (row.kind)
        {
        case tarn::ControlKind::Keyboard:
            // The handle is kept so showKeyDown and showKeyUp can reach the keyboard, which the
            // row widgets own.
            keyboard = new ATarnBromKeyboard(instrumentInterface);
            widgets.adopt(row, keyboard);
            break;
        case tarn::ControlKind::HitZone: widgets.adopt(row, new AHitZone(kAboutZone, this)); break;
        default:
        {
            AComponent* widget = widgets.build(row);
            // Only the row bound to the pitch-wheel parameter is treated as an AKnob here.
            if (row.parameter == tarn::param::PITCH_WHEEL_CONTROL)
            {
                auto* wheel = static_cast<AKnob*>(widget);
                wheel->setGlideBack(true);
                wheel->setGlideTarget(kWheelRest);
                wheel->setGlideTime(kWheelReturnMs);
            }
            break;
        }
        }
    }
}

TarnBromVKeyboardPanel::~TarnBromVKeyboardPanel() = default;

void TarnBromVKeyboardPanel::showKeyDown(int note)
{
    // Null only when the layout has no keyboard row, in which case notes are ignored.
    if (keyboard != nullptr)
        keyboard->showKey(note, true);
}

void TarnBromVKeyboardPanel::showKeyUp(int note)
{
    if (keyboard != nullptr)
        keyboard->showKey(note, false);
}

std::string TarnBromVKeyboardPanel::aboutTitle(bool effectBuild)
{
    // The suffix is appended only for the effect build.
    return std::string(kProductName) + (effectBuild ? kEffectSuffix : "");
}

std::string TarnBromVKeyboardPanel::aboutText()
{
    // snprintf cuts a longer text to fit the buffer and still ends it properly.
    char text[512];
    std::snprintf(text,
                  sizeof text,
                  "%s - build %s    %s\n%s\n(%s / %s)",
                  PluginIdentity::version(),
                  PluginIdentity::buildNumber(),
                  "64-bit",
                  PluginIdentity::sourceRevision(),
                  PluginIdentity::buildDate(),
                  PluginIdentity::buildTime());
    return text;
}

void TarnBromVKeyboardPanel::hitZoneClicked(int zoneId)
{
    // Any zone other than the about zone is ignored.
    if (zoneId != kAboutZone)
        return;
    AFrame* const toolkitFrame = getFrame();
    // The scope ties prompts to the editor's frame for the rest of this call; without a frame it
    // is given null.
    const tarn::PromptOwner::Scope prompts(
        EditorPromptOwner::of(toolkitFrame != nullptr ? toolkitFrame->getCFrame() : nullptr));
    // Information about the build, not a warning.
    tarn::PromptService::get().showMessage(
        aboutTitle(PluginIdentity::isEffectBuild()), aboutText(), kAboutButton, tarn::PromptService::Icon::info);
}
