// The root of the editor's widget tree (1016 x 712, under the 31-row top
// bar): the picture of the whole instrument as background, one of the two
// control panels in the upper 433 rows and the keyboard panel below.
//
// Which control panel shows is the page (0 closed, 1 open), kept in the
// plug-in so it survives closing the editor. A page change folds: both
// control panels go, ten pictures of the panel folding or unfolding are
// stepped through by the idle (one per 100 ms of wall clock, rounded at
// 50 ms, several at once after a slow idle), and the other control panel
// comes back when the last has passed. A change during a fold reverses it
// from the picture on screen.
//
// The backgrounds and fold pictures follow the editor skin.
// Threads: the UI thread only; keys the plug-in plays reach showKeyDown and
// showKeyUp through the editor's idle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "editor/interface/IMainPanel.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/APanel.h"

namespace VSTGUI {
class CBitmap;
}

class AFrame;
class TarnBromVClosedControlPanel;
class TarnBromVGuiInterface;
class TarnBromVInterface;
class TarnBromVKeyboardPanel;
class TarnBromVOpenControlPanel;

class TarnBromVpanel : public APanel, public AParameterReceptor, public IMainPanel
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 712;
    static constexpr int kControlPanelHeight = 433;
    // The keyboard panel reaches 9 rows below the root; the frame clips them.
    static constexpr int kKeyboardPanelHeight = 288;
    static constexpr int kFrameCount = 10;
    // Transition index: 0 the closed panel, 1-10 fold picture index - 1, 11
    // the open panel.
    static constexpr int kClosedIndex = 0;
    static constexpr int kOpenIndex = kFrameCount + 1;
    // The time of a step, and of half of one (where rounding turns).
    static constexpr int64_t kStepMs = 100;
    static constexpr int64_t kHalfStepMs = 50;
    // The transition is armed and waits for its first idle.
    static constexpr int64_t kNotStarted = -1;

    // The frame is not used; the editor sets the bounds and makes the panel
    // its root.
    TarnBromVpanel(AFrame* frame, TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    // Deletes the three child panels.
    ~TarnBromVpanel() override;

    // IMainPanel.
    void setPage(int page) override;
    int getPage() override;
    void showKeyDown(int note);
    void showKeyUp(int note);
    // Reads the skin again and reloads the backgrounds and fold pictures.
    void reloadSkin();

    // APanel: the transition's step, then the children.
    void idle() override;
    bool wantsTicks() override { return transitionDirection != 0 || APanel::wantsTicks(); }
    // The background of the page, then the fold picture on screen.
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;

    // AParameterReceptor: the panel hears nothing.
    void parameterChanged(int, float) override {}
    void learnStateChanged(float) override {}

    int getSkin() const { return skin; }
    int getTransitionIndex() const { return transitionIndex; }
    int getTransitionDirection() const { return transitionDirection; }
    int64_t getTransitionTime() const { return transitionTime; }
    VSTGUI::CBitmap* getCurrentBackground() const { return currentBackground; }
    VSTGUI::CBitmap* getTransitionFrame(int index) const { return transitionFrames[static_cast<size_t>(index)]; }
    TarnBromVOpenControlPanel* getOpenPanel() const { return openPanel.get(); }
    TarnBromVClosedControlPanel* getClosedPanel() const { return closedPanel.get(); }
    TarnBromVKeyboardPanel* getKeyboardPanel() const { return keyboardPanel.get(); }

private:
    // The skin's backgrounds and fold pictures, from the bitmap cache.
    void loadPictures();
    // The background of the page the plug-in holds.
    void updateBackground();
    // The fold has reached its end: the background of the page and its panel.
    void finishTransition(int index);

    TarnBromVInterface* tarnInterface;
    TarnBromVGuiInterface* tarnGui;
    int skin = 0;
    VSTGUI::CBitmap* closedBackground = nullptr;
    VSTGUI::CBitmap* openBackground = nullptr;
    VSTGUI::CBitmap* currentBackground = nullptr;
    std::array<VSTGUI::CBitmap*, kFrameCount> transitionFrames{};
    std::unique_ptr<TarnBromVOpenControlPanel> openPanel;
    std::unique_ptr<TarnBromVClosedControlPanel> closedPanel;
    std::unique_ptr<TarnBromVKeyboardPanel> keyboardPanel;
    int transitionIndex = kClosedIndex;
    int transitionDirection = 0;
    int64_t transitionTime = 0;
};
