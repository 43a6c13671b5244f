// The toolkit frame below a 31-pixel bar in a CFrame shown in a plain test
// window on the X display: XTest clicks and pointer moves reach the right
// leaf at the right point, and the screen shows the frame's buffer. Needs a
// display (Xvfb); skipped without.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "platform/vstgui/frame/CFrame.h"
#include "plugin/process/JuceEnvironment.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "tools/testhost/EditorWindow.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"

using tarn::test::ImageProbe;
using tarn::test::RecordingLeaf;
using testhost::EditorWindow;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// The test window is 400 by 300, and its top 31 rows are left to the bar.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kBar = 31;

class SkyRoot : public APanel
{
public:
    // The root fills the 400 by 269 area below the bar.
    SkyRoot() : APanel(nullptr, nullptr) { setBounds(0, 0, kWidth, kHeight - kBar); }
    void drawBackground(VSTGUI::CDrawContext* context, const CRect& rect, const CPoint&, int) override
    {
        context->setFillColor(VSTGUI::MakeCColor(0x30, 0x50, 0x90));
        context->fillRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
    }
};

class FrameInWindow : public ::testing::Test
{
protected:
    // Without a DISPLAY variable the test skips before touching JUCE. JUCE is initialised and this
    // thread made the message thread before the window exists. The CFrame gets the native window
    // handle, the toolkit frame sits at y 31..300 inside it, and four idles let the first draw
    // reach the screen.
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        std::string error;
        window = EditorWindow::create(kWidth, kHeight, 60, 60, &error);
        ASSERT_NE(window, nullptr) << error;
        cframe = new VSTGUI::CFrame(CRect(0, 0, kWidth, kHeight), reinterpret_cast<void*>(window->window()), nullptr);
        ASSERT_TRUE(cframe->isWindowed());
        frame = new AFrame(CRect(0, kBar, kWidth, kHeight), nullptr, 0, CPoint(0, 0), cframe, nullptr, nullptr);
        root = new SkyRoot;
        // left and right are fixture members, not heap objects, which is why TearDown empties the
        // root before the CFrame is forgotten.
        root->add(&left);
        root->add(&right);
        frame->setRoot(root);
        cframe->addView(frame);
        idles(4);
    }
    void TearDown() override
    {
        if (root != nullptr)
            root->removeAll();
        if (cframe != nullptr)
            cframe->forget();
        // The window goes before the JUCE initialiser, so JUCE is shut down last.
        window.reset();
        juceInit.reset();
    }
    // The editor's idle: the window's events, the toolkit frame's idle with
    // the pointer it last saw, then the CFrame's drawing.
    void idles(int count)
    {
        window->runIdles(
            [this] {
                // Pending messages are dispatched first, so that window events have reached the
                // CFrame before the frame's idle hands out hover and the CFrame draws.
                JuceEnvironment::dispatchPendingMessages();
                const CPoint pointer = frame->getLastPointer();
                frame->idle(pointer.h, pointer.v);
                cframe->idle();
            },
            count,
            5);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<EditorWindow> window;
    VSTGUI::CFrame* cframe = nullptr;
    AFrame* frame = nullptr;
    SkyRoot* root = nullptr;
    // left covers root x 20..64 and y 20..60. right covers x 200..244 and y 100..140.
    RecordingLeaf left{20, 20, 45, 41, 0xd04020};
    RecordingLeaf right{200, 100, 45, 41, 0x20d040};
};

TEST_F(FrameInWindow, AClickReachesTheLeafUnderItInItsOwnCoordinates)
{
    // The window point 212,138 is root point 212,107 (138 minus the 31-row bar). Inside right,
    // which starts at 200,100, that is 12,7.
    window->click(212, kBar + 107);
    idles(3);
    ASSERT_EQ(right.countOf("down"), 1);
    EXPECT_EQ(right.eventsOf("down")[0].x, 12);
    EXPECT_EQ(right.eventsOf("down")[0].y, 7);
    EXPECT_EQ(right.eventsOf("down")[0].buttons & VSTGUI::kLButton, VSTGUI::kLButton);
    EXPECT_EQ(right.countOf("up"), 1);
    EXPECT_EQ(left.countOf("down"), 0);

    // The window point 30,56 is root point 30,25. Inside left, which starts at 20,20, that is
    // 10,5.
    window->movePointer(30, kBar + 25);
    idles(3);
    ASSERT_GE(left.countOf("moved"), 1) << "hover arrives at the idle";
    EXPECT_EQ(left.eventsOf("moved").back().x, 10);
    EXPECT_EQ(left.eventsOf("moved").back().y, 5);
}

TEST_F(FrameInWindow, TheScreenShowsTheBufferBelowTheBar)
{
    left.rgb = 0xf0e040;
    left.markDirty();
    idles(2);
    const testhost::Screenshot shot = window->grab();
    const juce::Image& buffer = frame->getOffscreen()->getImage();
    int differing = 0;
    // Each screen pixel below the bar is compared, with alpha masked off, against buffer row y
    // minus 31.
    for (int y = kBar; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((shot.at(x, y) & 0xffffffu) != ImageProbe::rgbAt(buffer, x, y - kBar))
                ++differing;
    EXPECT_EQ(differing, 0);
    // Screen 30,61 is root 30,30, inside left. Screen 5,36 is root 5,5, which shows the root's
    // background.
    EXPECT_EQ(shot.at(30, kBar + 30) & 0xffffffu, 0xf0e040u);
    EXPECT_EQ(shot.at(5, kBar + 5) & 0xffffffu, 0x305090u);
    // The grab is also written as a PNG into the test output folder, and the write must succeed.
    const juce::File file = tarn::test::TestOutput::folder().getChildFile("toolkit-frame-in-window.png");
    EXPECT_TRUE(shot.writePng(file.getFullPathName().toStdString()));
}

} // namespace
