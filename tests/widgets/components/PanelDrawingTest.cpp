// How a panel paints: the full draw's order and clips, the clipped draw,
// the three paths of a redraw (whole panel, pending area, dirty children),
// the parent's background behind nested panels, and re-entrant draws.
#include <gtest/gtest.h>

#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/components/APanel.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::RecordingLeaf;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// The fill colour of drawBackground packed as 0xRRGGBB, so that 0x20, 0x30, 0x40 compares directly
// with what ImageProbe::rgbAt returns.
constexpr uint32_t kBackground = 0x203040;

// A panel with a flat background colour that records what was asked of it.
class BackgroundPanel : public APanel
{
public:
    // One recorded request: the area the panel asked this panel to paint and the offset that came
    // with it.
    struct Call
    {
        CRect rect;
        CPoint offset;
    };
    BackgroundPanel() : APanel(nullptr, nullptr) {}
    // Logs the call, then fills the area with kBackground. The removal test expects all 150 x 80
    // pixels of a 150 x 80 area in this colour, so the fill given right - 1 and bottom - 1 still
    // reaches the area's last row and column.
    void drawBackground(VSTGUI::CDrawContext* context, const CRect& rect, const CPoint& offset, int) override
    {
        backgrounds.push_back({rect, offset});
        context->setFillColor(VSTGUI::MakeCColor(0x20, 0x30, 0x40));
        context->fillRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
    }
    // Only logs the call, so tests can count overlays and read their offsets without any pixels
    // changing.
    void drawOverlay(VSTGUI::CDrawContext*, const CRect& rect, const CPoint& offset, int) override
    {
        overlays.push_back({rect, offset});
    }
    std::vector<Call> backgrounds;
    std::vector<Call> overlays;
};

// A 200 x 120 root with two leaves that do not touch: left covers 10..50 x 10..40 and right covers
// 100..160 x 50..90. Left is added first, so it paints first and right lies above it.
struct Scene
{
    Scene()
    {
        root.setBounds(0, 0, 200, 120);
        root.add(&left);
        root.add(&right);
    }
    // Empties the logs only; dirty and up-to-date flags stay as they are.
    void clearRecords()
    {
        root.backgrounds.clear();
        root.overlays.clear();
        left.clearRecords();
        right.clearRecords();
    }
    // Everything painted once and up to date.
    void settle()
    {
        // One redraw pass can leave the root not up to date, because its children still wait for
        // their own repaint. The loop repeats until everything settles, and the cap of 10 stops it
        // if the tree never settles.
        for (int i = 0; i < 10 && !root.isUpToDate(); ++i)
        {
            // kNoRectangle is the value meaning nothing was repainted; each pass starts from it.
            CRect out = AComponent::kNoRectangle;
            root.redrawIfDirty(&context, 0, 0, out);
        }
        // Runs after the passes, so a test sees only the calls it causes itself.
        clearRecords();
    }
    const juce::Image& image() { return context.getImage(); }

    // The panel paints into a cleared 200 x 120 ARGB software image, which the tests read back
    // pixel by pixel.
    VSTGUI::CDrawContext context{juce::Image(juce::Image::ARGB, 200, 120, true, juce::SoftwareImageType())};
    BackgroundPanel root;
    // The leaf arguments are x, y, width, height and fill colour, so left spans 10..50 by 10..40
    // in root coordinates.
    RecordingLeaf left{10, 10, 40, 30, 0xc00000};
    RecordingLeaf right{100, 50, 60, 40, 0x00c000};
};

TEST(PanelDraw, AFullDrawPaintsBackgroundChildrenInOrderThenOverlayEachChildClippedToItself)
{
    Scene s;
    std::vector<const char*> order;
    // The callbacks run in paint order, so the vector records which child was drawn first.
    s.left.onDraw = [&] { order.push_back("left"); };
    s.right.onDraw = [&] { order.push_back("right"); };
    s.root.draw(&s.context, 0, 0);
    ASSERT_EQ(s.root.backgrounds.size(), 1u);
    EXPECT_EQ(s.root.backgrounds[0].rect, CRect(0, 0, 200, 120));
    EXPECT_EQ(s.root.backgrounds[0].offset, CPoint(0, 0));
    EXPECT_EQ(order, (std::vector<const char*>{"left", "right"}));
    EXPECT_EQ(s.left.draws.at(0).clip, CRect(10, 10, 50, 40));
    EXPECT_EQ(s.right.draws.at(0).clip, CRect(100, 50, 160, 90));
    ASSERT_EQ(s.root.overlays.size(), 1u);
    EXPECT_FALSE(s.left.isUpToDate()) << "a full draw leaves the children's flags alone";
    // (20, 20) lies inside left, so it shows left's colour; (5, 5) lies outside both children, so
    // it keeps the background.
    EXPECT_EQ(ImageProbe::rgbAt(s.image(), 20, 20), 0xc00000u);
    EXPECT_EQ(ImageProbe::rgbAt(s.image(), 5, 5), kBackground);
}

TEST(PanelDraw, ADrawInsideTheSameDrawIsIgnored)
{
    Scene s;
    int nested = 0;
    // The nested++ == 0 test makes only the first callback try the nested draw and redraw, which
    // keeps the test itself from recursing.
    s.left.onDraw = [&] {
        if (nested++ == 0)
        {
            s.root.draw(&s.context, 0, 0);
            CRect out = AComponent::kNoRectangle;
            s.root.redrawIfDirty(&s.context, 0, 0, out);
            EXPECT_EQ(out, AComponent::kNoRectangle) << "the redraw was ignored, out untouched";
        }
    };
    s.root.draw(&s.context, 0, 0);
    // One draw of left and one background prove that the nested full draw painted nothing.
    EXPECT_EQ(s.left.draws.size(), 1u);
    EXPECT_EQ(s.root.backgrounds.size(), 1u);
}

TEST(PanelDraw, DrawClippedPaintsOnlyTheChildrenTheClipTouches)
{
    Scene s;
    s.root.drawClipped(&s.context, 0, 0, CRect(30, 20, 120, 60));
    ASSERT_EQ(s.root.backgrounds.size(), 1u);
    // The background is asked for with the clip's top-left corner as its offset.
    EXPECT_EQ(s.root.backgrounds[0].offset, CPoint(30, 20));
    ASSERT_EQ(s.left.draws.size(), 1u);
    EXPECT_TRUE(s.left.draws[0].clipped);
    // Left's 10..50 x 10..40 cut by the clip 30..120 x 20..60 gives 30..50 x 20..40; right's
    // 100..160 x 50..90 gives 100..120 x 50..60.
    EXPECT_EQ(s.left.draws[0].clipArg, CRect(30, 20, 50, 40));
    EXPECT_EQ(s.left.draws[0].clip, CRect(30, 20, 50, 40));
    ASSERT_EQ(s.right.draws.size(), 1u);
    EXPECT_EQ(s.right.draws[0].clipArg, CRect(100, 50, 120, 60));
    EXPECT_EQ(s.root.overlays.at(0).rect, CRect(30, 20, 120, 60));

    s.clearRecords();
    // This clip spans x 60..90, between left's right edge at 50 and right's left edge at 100, so
    // it touches neither child.
    s.root.drawClipped(&s.context, 0, 0, CRect(60, 5, 90, 45));
    EXPECT_TRUE(s.left.draws.empty());
    EXPECT_TRUE(s.right.draws.empty());
}

TEST(PanelRedraw, APanelNotUpToDateRepaintsWhole)
{
    Scene s;
    CRect out = AComponent::kNoRectangle;
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    // A fresh root is not up to date, so the whole 200 x 120 bounds are painted and reported.
    EXPECT_EQ(out, CRect(0, 0, 200, 120));
    EXPECT_EQ(s.root.backgrounds.size(), 1u);
    EXPECT_FALSE(s.root.isUpToDate()) << "its children still wait for their own repaint";
    s.settle();
    EXPECT_TRUE(s.root.isUpToDate());
}

TEST(PanelRedraw, OnlyDirtyChildrenRepaintAndTheirAreaIsReported)
{
    Scene s;
    s.settle();
    CRect out = AComponent::kNoRectangle;
    // After settle nothing is dirty, so out keeps kNoRectangle and nothing is drawn.
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(out, AComponent::kNoRectangle);
    EXPECT_TRUE(s.left.draws.empty());
    EXPECT_TRUE(s.root.overlays.empty()) << "nothing repainted, nothing to overlay";

    s.right.markDirty();
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(out, CRect(100, 50, 160, 90));
    EXPECT_TRUE(s.left.draws.empty());
    ASSERT_EQ(s.right.draws.size(), 1u);
    EXPECT_EQ(s.right.draws[0].clip, CRect(100, 50, 160, 90));
    // Only the dirty child paints, over what is already there; the background is not asked for
    // again.
    EXPECT_TRUE(s.root.backgrounds.empty());
    ASSERT_EQ(s.root.overlays.size(), 1u);
    // The overlay is asked for only over the repainted child, at offset (100, 50), its top-left
    // corner.
    EXPECT_EQ(s.root.overlays[0].offset, CPoint(100, 50));
}

TEST(PanelRedraw, AChildTouchingAnAreaRepaintedBeforeItRepaintsWhole)
{
    struct Case
    {
        int rightX; // right leaf's x; the left leaf spans 10..50
        bool touches;
    };
    // With left ending at x 50, placing right at 50 makes the two edges meet, 40 makes them
    // overlap, and 51 leaves a one-pixel gap. Meeting edges count as touching.
    for (const Case& c : {Case{50, true}, Case{40, true}, Case{51, false}})
    {
        Scene s;
        s.right.setBounds(c.rightX, 10, 30, 30);
        s.settle();
        s.left.markDirty();
        CRect out = AComponent::kNoRectangle;
        s.root.redrawIfDirty(&s.context, 0, 0, out);
        EXPECT_EQ(s.right.draws.size(), c.touches ? 1u : 0u) << "x " << c.rightX;
        EXPECT_TRUE(s.right.isUpToDate());
        // A touching right leaf widens the report to the union: for x 40 it is 10..70 x 10..40.
        // Without contact only left's rect is reported.
        EXPECT_EQ(out, c.touches ? CRect(10, 10, c.rightX + 30, 40) : CRect(10, 10, 50, 40));
    }
}

TEST(PanelRedraw, ADirtyChildRepaintedWholeForItsNeighbourIsUpToDateAfterOnePass)
{
    // A preset load: every child dirty at once. The right leaf lies within the
    // area reported so far and is painted whole; it must not paint again.
    Scene s;
    // Right spans x 45..75, which overlaps left's 10..50.
    s.right.setBounds(45, 10, 30, 30);
    s.settle();
    s.left.markDirty();
    s.right.markDirty();
    CRect out = AComponent::kNoRectangle;
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(s.right.draws.size(), 1u);
    EXPECT_TRUE(s.root.isUpToDate());
    out = AComponent::kNoRectangle;
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(s.right.draws.size(), 1u);
}

TEST(PanelRedraw, RemovedChildrenLeaveOnePendingAreaCoveringBoth)
{
    Scene s;
    s.settle();
    s.root.remove(&s.left);
    s.root.remove(&s.right);
    // The pending area is the union of both removed rects: 10..160 x 10..90.
    EXPECT_EQ(s.root.getPendingDirty(), CRect(10, 10, 160, 90));
    CRect out = AComponent::kNoRectangle;
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(out, CRect(10, 10, 160, 90));
    ASSERT_EQ(s.root.backgrounds.size(), 1u);
    EXPECT_EQ(s.root.backgrounds[0].rect, CRect(10, 10, 160, 90));
    EXPECT_EQ(s.root.getPendingDirty(), AComponent::kNoRectangle);
    // 160 - 10 = 150 columns and 90 - 10 = 80 rows: every pixel of both removed leaves is painted
    // over.
    EXPECT_EQ(ImageProbe::count(s.image(), PixelBox{10, 10, 160, 90}, kBackground), 150 * 80)
        << "no stale pixels of either child";
}

TEST(PanelRedraw, ANestedPanelRepaintsItsDirtyChildAtTheRightPlace)
{
    Scene s;
    APanel inner(nullptr, nullptr);
    // Inner sits at (60, 20) in root, and deep at (10, 5) inside inner, so deep covers 70..90 x
    // 25..45 in root coordinates.
    inner.setBounds(60, 20, 100, 80);
    RecordingLeaf deep(10, 5, 20, 20, 0x0000c0);
    inner.add(&deep);
    s.root.add(&inner);
    s.settle();
    deep.clearRecords();
    deep.markDirty();
    CRect out = AComponent::kNoRectangle;
    s.root.redrawIfDirty(&s.context, 0, 0, out);
    EXPECT_EQ(out, CRect(70, 25, 90, 45));
    ASSERT_EQ(deep.draws.size(), 1u);
    // The leaf is given its absolute x, 60 + 10, as its drawing origin.
    EXPECT_EQ(deep.draws[0].x, 70);
    EXPECT_EQ(deep.draws[0].clip, CRect(70, 25, 90, 45));
    EXPECT_EQ(ImageProbe::rgbAt(s.image(), 75, 30), 0x0000c0u);
}

TEST(PanelBackground, ANestedPanelShowsItsParentsBackgroundWithTheOffsetMoved)
{
    Scene s;
    APanel inner(nullptr, nullptr);
    inner.setBounds(60, 20, 100, 80);
    s.root.add(&inner);
    // A plain APanel paints no background of its own. It asks its parent, adding its own position
    // to the offset, so (10, 5) plus (60, 20) reaches root as (70, 25).
    inner.drawBackground(&s.context, CRect(70, 25, 90, 45), CPoint(10, 5), 255);
    ASSERT_EQ(s.root.backgrounds.size(), 1u);
    EXPECT_EQ(s.root.backgrounds[0].offset, CPoint(70, 25));

    // A parent that is not a panel gives no background (and no crash).
    struct PlainContainer : AContainer
    {
        void invalidateChild(AComponent*) override {}
    } plain;
    APanel orphan(nullptr, nullptr);
    plain.add(&orphan);
    orphan.drawBackground(&s.context, CRect(0, 0, 10, 10), CPoint(), 255);
    EXPECT_EQ(orphan.getParentPanel(), nullptr);
}

} // namespace
