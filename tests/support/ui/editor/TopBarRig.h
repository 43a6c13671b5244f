// The editor's top bar without a window, over a plug-in made directly on the
// test's data folder, with the editor's real instrument interface: a user's
// picks, presses and typed names, and the alert boxes they raise (a
// recording prompt service stands in while the rig lives).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/interface/TarnBromVInterface.h"
#include "editor/topbar/TarnBromVBar.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"

namespace tarn::test {

class TopBarRig
{
public:
    // Makes the plug-in on the current data folder (TARN_DATA_DIR), then the bar.
    TopBarRig();
    ~TopBarRig();
    TopBarRig(const TopBarRig&) = delete;
    TopBarRig& operator=(const TopBarRig&) = delete;

    // Loads a preset and lets the bar take in the change.
    void select(int bank, int subBank, int preset);
    // A name typed into the field with this tag.
    void rename(int tag, const char* name);
    // A kick or on/off control with this tag pressed.
    void press(int tag);
    // "kind: title / message" of every box shown so far.
    std::vector<std::string> boxes() const;

    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    std::unique_ptr<TarnBromVInterface> instrument;
    std::shared_ptr<RecordingPromptService> prompts = std::make_shared<RecordingPromptService>();

    TarnBromVBar& bar() { return *topBar; }

private:
    struct Forget
    {
        void operator()(TarnBromVBar* b) const { b->forget(); }
    };
    PromptScope promptScope{*prompts};
    std::unique_ptr<TarnBromVBar, Forget> topBar;
};

} // namespace tarn::test
