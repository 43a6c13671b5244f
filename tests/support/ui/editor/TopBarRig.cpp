/*
 * Drives the top bar headless. The constructor makes the plug-in, the real instrument interface
 * and the bar, in that order, and the destructor tears them down in reverse. Gestures reach the
 * bar through its control lookup and valueChanged, the way a user's input would.
 */
#include "tests/support/ui/editor/TopBarRig.h"
#include "editor/services/UiServices.h"

#include "platform/vstgui/controls/CTextEdit.h"
#include "plugin/host/TarnBromV.h"

using namespace VSTGUI;

namespace tarn::test {

TopBarRig::TopBarRig()
{
    plugin = host.create(UiServices::forPlugin());
    instrument = std::make_unique<TarnBromVInterface>(plugin.get());
    // The bar is released through the Forget deleter, which calls forget() rather than delete.
    topBar.reset(new TarnBromVBar(CRect(0, 0, 1016, 31), nullptr, nullptr, instrument.get(), nullptr));
}

TopBarRig::~TopBarRig()
{
    // The explicit resets fix the order as bar, interface, plug-in, so the bar goes before the
    // interface it was given. The prompt scope and service are destroyed after these, as members.
    topBar.reset();
    instrument.reset();
    plugin.reset();
}

void TopBarRig::select(int bank, int subBank, int preset)
{
    instrument->selectPreset(bank, subBank, preset);
    // The bar is told that presets changed and is then idled, so it takes in the new preset within
    // this call.
    topBar->markPresetsChanged();
    topBar->idle();
}

void TopBarRig::rename(int tag, const char* name)
{
    // The static_cast takes the control with this tag to be a text field.
    auto* field = static_cast<CTextEdit*>(topBar->getControl(tag));
    field->setText(name);
    topBar->valueChanged(field);
}

void TopBarRig::press(int tag)
{
    CControl* control = topBar->getControl(tag);
    // Sets the value to 1 before valueChanged, as a press would.
    control->setValue(1.0f);
    topBar->valueChanged(control);
}

std::vector<std::string> TopBarRig::boxes() const
{
    std::vector<std::string> seen;
    for (const auto& p : prompts->prompts())
        seen.push_back(p.kind + ": " + p.title + " / " + p.message);
    return seen;
}

} // namespace tarn::test
