// The end of a plug-in object: its editor is closed and destroyed first, while
// everything the editor may still call on its way out is whole.
#include <gtest/gtest.h>

#include "platform/vst/AEffEditor.h"
#include "plugin/host/ITarnBromVEdit.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/PluginUi.h"
#include "tests/support/hosts/DirectHost.h"

namespace {

// What the editor saw of the plug-in when it was destroyed.
struct EditorEnd
{
    bool destroyed = false;
    bool wasOpen = true;
    bool engineWhole = false;
};
EditorEnd editorEnd;

// An editor whose teardown calls the plug-in, as a real editor's may.
class TeardownProbe : public vst::AEffEditor, public ITarnBromVEdit
{
public:
    explicit TeardownProbe(TarnBromV& owner) : AEffEditor(&owner), plugin(owner) {}
    ~TeardownProbe() override
    {
        editorEnd.destroyed = true;
        editorEnd.wasOpen = isOpen();
        editorEnd.engineWhole = plugin.getEngine().isInitialised() != 0;
    }

    bool open(void* parentWindow) override
    {
        AEffEditor::open(parentWindow);
        return true;
    }
    void keyPressed(int) override {}
    void keyReleased(int) override {}
    void presetChanged() override {}
    void presetRestored(bool) override {}
    void closeSoundMap() override {}
    void skinChanged() override {}
    void setParameter(int, float) override {}

private:
    TarnBromV& plugin;
};

TEST(PluginTeardown, TheEditorIsClosedAndDestroyedBeforeThePlugInsParts)
{
    PluginUi ui;
    ui.makeEditor = [](TarnBromV& plugin) -> ITarnBromVEdit* { return new TeardownProbe(plugin); };
    {
        tarn::test::DirectHost host;
        auto plugin = host.create(ui);
        int fakeWindow = 0;
        vst::AEffect* effect = plugin->getAeffect();
        ASSERT_EQ(effect->dispatcher(effect, vst::effEditOpen, 0, 0, &fakeWindow, 0.0f), 1);
        editorEnd = EditorEnd{};
    }

    EXPECT_TRUE(editorEnd.destroyed);
    EXPECT_FALSE(editorEnd.wasOpen) << "the window was not closed first";
    EXPECT_TRUE(editorEnd.engineWhole) << "the engine was released before the editor went";
}

} // namespace
