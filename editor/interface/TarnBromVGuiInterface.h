// The editor's GUI interface: routes the plug-in's parameter values and
// learn states to the widgets' receptors, and beyond that
// - marks the current preset modified (the top bar's title) after every
//   value change that counts as an edit of the sound, and clean again after
//   a library action (notifyPresetUnmodified);
// - switches the main panel between its two control panels (setPage) and
//   tells the top bar;
// - builds the 18 button pictures of the toolkit's buttons;
// - counts the live GUI interfaces of the process: the last one to go frees
//   the shared GUI resource tables.
//
// Threads: the UI thread only. Values changed on other threads reach it
// through the editor's idle (TarnBromVEdit), never directly.
#pragma once

#include "widgets/binding/GuiInterface.h"

class IMainPanel;
class PageChangedListener;
class TarnBromVPresetModifListener;

class TarnBromVGuiInterface : public GuiInterface
{
public:
    TarnBromVGuiInterface();
    // The last live GUI interface frees the GUI resource tables.
    ~TarnBromVGuiInterface() override;

    // The base's routing, then the preset-modified rule.
    void parameterChanged(int index, float value) override;
    void learnStateChanged(int index, float state) override;

    // Not owned; the top bar sets both when it is built.
    void setPresetModifListener(TarnBromVPresetModifListener* listener) { presetModifListener = listener; }
    void setPageChangedListener(PageChangedListener* listener) { pageChangedListener = listener; }
    // Not owned; the main panel stores itself here when it is built.
    void setMainPanel(IMainPanel* panel) { mainPanel = panel; }
    IMainPanel* getMainPanel() const { return mainPanel; }

    // The preset-modified rule for a change of `parameter`.
    void notifyPresetModified(int parameter);
    // The current preset matches the stored one again.
    void notifyPresetUnmodified();
    // Shows page 0 (closed control panel) or 1 (open) and tells the page
    // listener, even when the page was shown already.
    void setPage(int page);
    // The main panel's page; 0 without a main panel.
    int getPage();

    // The editor closed its window but keeps this object for the next open:
    // the widgets are gone, so every receptor, both listeners and the main
    // panel are forgotten.
    void forgetWidgets();

    // Whether a change of `parameter` marks the current preset modified.
    static bool marksPresetModified(int parameter);
    // Live GUI interfaces of the process.
    static int getLiveCount();

protected:
    void buildButtonImages() override;

private:
    TarnBromVPresetModifListener* presetModifListener = nullptr;
    PageChangedListener* pageChangedListener = nullptr;
    IMainPanel* mainPanel = nullptr;
};
