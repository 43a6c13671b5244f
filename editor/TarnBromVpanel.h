// The root of the editor's widget tree, shown below the top bar: 1016 x 712
// pixels of the instrument's picture for the current skin and page.
//
// For now it draws only the background of the skin (the preference "skin":
// offset 0, 100 or 200) for the page the plug-in keeps; the control panels,
// the keyboard panel and the page transition are not built yet, so
// setPage only stores the page, and the keys and the skin reload only
// repaint.
//
// Threads: the UI thread only (the editor's idle applies what other threads
// left for it).
#pragma once

#include "widgets/APanel.h"
#include "widgets/AParameterReceptor.h"

namespace VSTGUI {
class CBitmap;
}
class AFrame;
class TarnBromVGuiInterface;
class TarnBromVInterface;

class TarnBromVpanel : public APanel, public AParameterReceptor
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 712;
    // The backgrounds cover the whole window: the panel starts this far down.
    static constexpr int kTopBarHeight = 31;

    // `frame` is not used: the editor sizes the panel and makes it the
    // frame's root. Stores itself in the GUI interface as the page target.
    TarnBromVpanel(AFrame* frame, TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    ~TarnBromVpanel() override;

    // Page 0 shows the closed control panel, 1 the open one; the page is kept
    // in the plug-in across editor close and open.
    void setPage(int page);
    int getPage();
    // A note held or released on the plug-in (notes 41-84 are on the keyboard).
    void showKeyDown(int note);
    void showKeyUp(int note);
    // Reads the preference "skin" again and shows its pictures.
    void reloadSkin();
    int getSkin() const { return skin; }

    // APanel
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;
    // AParameterReceptor: the panel registers for no parameter.
    void parameterChanged(int, float) override {}
    void learnStateChanged(float) override {}

private:
    void readSkin();
    // The background of the skin and page.
    VSTGUI::CBitmap* background() const;

    TarnBromVInterface* instrument;
    TarnBromVGuiInterface* gui;
    int skin = 0;
};
