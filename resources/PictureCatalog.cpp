/*
 * Builds the list of every picture to generate from the skin offsets, the knob, switch, slider and
 * button tables, the keyboard and MIDI-learn constants, the top-bar rows and the browser rows,
 * feeding each entry into a Collector. The Collector keeps the first entry for each id and reports
 * a repeated id whose size differs; take then sorts by id and reports ids whose low 16 bits
 * collide. Each Picture carries a lambda that captures its row by value and draws later, on
 * whichever worker thread picks it up. Skin backgrounds go through a locked cache shared by the
 * background pictures and the transition frames.
 */
#include "resources/PictureCatalog.h"

#include "resources/browser/BrowserArt.h"
#include "resources/controls/ButtonArt.h"
#include "resources/controls/KeyboardArt.h"
#include "resources/controls/KnobArt.h"
#include "resources/controls/SwitchArt.h"
#include "resources/drawing/Shapes.h"
#include "resources/panels/PanelArt.h"
#include "resources/panels/TopBarArt.h"
#include "resources/panels/TransitionArt.h"
#include "resources/panels/WindowArt.h"
#include "uidata/layout/TopBarLayout.h"
#include "uidata/pictures/KeyboardPictures.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "uidata/pictures/SkinPictures.h"
#include "uidata/rows/BrowserPictureRows.h"
#include "uidata/rows/ButtonImageRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace tarn::art {

namespace {

class Collector
{
public:
    explicit Collector(std::vector<std::string>& problems) : problems_(problems) {}

    // Adds a picture unless the id is already there at the same geometry.
    void add(Picture p)
    {
        // byId_ maps an id to its index in pictures_, so a repeated id is found without scanning.
        auto found = byId_.find(p.id);
        if (found != byId_.end())
        {
            // On a repeat, the first entry and its draw function are kept; the new one is dropped
            // whether or not its width, frame height and frame count match.
            const Picture& q = pictures_[found->second];
            if (q.width != p.width || q.frameHeight != p.frameHeight || q.frames != p.frames)
                problems_.push_back("picture " + std::to_string(p.id) + " is asked for at two sizes");
            return;
        }
        // Indices stay valid because nothing reorders pictures_ until take.
        byId_[p.id] = pictures_.size();
        pictures_.push_back(std::move(p));
    }

    std::vector<Picture> take()
    {
        // Sorting happens here rather than in add, so byId_ indices are only stale after take,
        // which is meant to be the last call.
        std::sort(pictures_.begin(), pictures_.end(), [](const Picture& a, const Picture& b) { return a.id < b.id; });
        std::map<int, int> stored;
        for (const auto& p : pictures_)
        {
            // Files are named by id AND 0xFFFF, so ids such as 65541 and 5 would both be written
            // as 5.png; the first id seen for a number is kept for the message.
            const auto [it, fresh] = stored.emplace(p.id & 0xFFFF, p.id);
            if (!fresh)
                problems_.push_back("pictures " + std::to_string(it->second) + " and " + std::to_string(p.id)
                                    + " share resource number " + std::to_string(p.id & 0xFFFF));
        }
        // Moves the list out, leaving the Collector empty; call once.
        return std::move(pictures_);
    }

private:
    std::vector<std::string>& problems_;
    std::vector<Picture> pictures_;
    std::map<int, size_t> byId_;
};

void addSkinned(Collector& c)
{
    // Each skin repeats the same pictures with its offset added to every id.
    for (int skin : kSkinOffsets)
    {
        for (int page = 0; page < 2; ++page)
        {
            // Pages 0 and 1 take two consecutive ids above kClosedBackground for each skin.
            c.add({kClosedBackground + page + skin,
                   kBackgroundWidth,
                   kBackgroundHeight,
                   1,
                   false,
                   "backgrounds",
                   [page, skin] { return PictureCatalog::background(page, skin); }});
        }
        for (int i = 0; i < kTransitionFrameCount; ++i)
        {
            c.add({kFirstTransitionFrame + skin + i,
                   kTransitionWidth,
                   kTransitionHeight,
                   1,
                   false,
                   "transition frames",
                   [i, skin] {
                       // Blends the two page backgrounds of one skin; through the cache, each
                       // background is drawn once however many frames ask for it.
                       return TransitionArt::frame(PictureCatalog::background(0, skin),
                                                   PictureCatalog::background(1, skin),
                                                   i,
                                                   kTransitionFrameCount);
                   }});
        }
        c.add({kCurveEditorWindow + skin, kCurveEditorWidth, kCurveEditorHeight, 1, false, "curve editor", [skin] {
                   return WindowArt::curveEditor(Skin::forOffset(skin));
               }});
    }
    // The shade is added once, outside the skin loop, with no skin offset.
    c.add({kCurveEditorShade, kCurveEditorWidth, kCurveEditorHeight, 1, false, "curve editor", [] {
               return WindowArt::curveEditorShade();
           }});
}

void addResourceTables(Collector& c)
{
    for (const auto& k : kKnobImageRows)
    {
        c.add({k.bitmap, k.width, k.frameHeight, k.frameCount, k.transparent, "knobs", [k] {
                   return KnobArt::strip(k.bitmap, k.width, k.frameHeight, k.frameCount, k.transparent, k.circular);
               }});
    }
    for (const auto& s : kSwitchImageRows)
    {
        // The row with bitmap 9000 gets the vowel-pad drawing and is not keyed; every other switch
        // row below is keyed and drawn from its own bitmap and reversed flag.
        if (s.bitmap == 9000)
        {
            c.add({s.bitmap, s.width, s.frameHeight, s.frameCount, false, "switches", [s] {
                       return SwitchArt::vowelPad(s.width, s.frameHeight, s.frameCount);
                   }});
            continue;
        }
        c.add({s.bitmap, s.width, s.frameHeight, s.frameCount, true, "switches", [s] {
                   return SwitchArt::strip(s.bitmap, s.width, s.frameHeight, s.frameCount, s.reversed);
               }});
    }
    for (const auto& s : kSliderImageRows)
    {
        // The handle's cap size comes from its edge coordinates: handleLeft 2 and handleRight 14
        // give a width of 12.
        const int capWidth = s.handleRight - s.handleLeft, capHeight = s.handleBottom - s.handleTop;
        c.add({s.handle, s.handleWidth, s.handleHeight, 1, true, "switches", [s, capWidth, capHeight] {
                   return SwitchArt::sliderHandle(s.handleWidth, s.handleHeight, capWidth, capHeight);
               }});
    }
    for (const auto& b : kButtonImageRows)
    {
        // Rows with a width of 0 or less add no two-frame strip, but a nonzero disabled id is
        // still added as a one-frame picture.
        if (b.width > 0)
        {
            c.add({b.frames, b.width, b.frameHeight, 2, true, "buttons", [b] {
                       return ButtonArt::strip(b.frames, b.width, b.frameHeight, 2);
                   }});
        }
        if (b.disabled != 0)
        {
            c.add({b.disabled, b.width, b.frameHeight, 1, true, "buttons", [b] {
                       return ButtonArt::disabled(b.disabled, b.width, b.frameHeight);
                   }});
        }
    }
}

void addToolkit(Collector& c)
{
    using K = KeyboardPictures;
    // These white-key ids share one drawing at one size; each id is still a separate picture and
    // file.
    for (int id : {K::kFirstF, K::kCF, K::kD, K::kEB, K::kG, K::kA})
    {
        c.add({id, K::kWhiteWidth, K::kWhiteHeight, K::kWhiteFrames, true, "keyboard", [] {
                   return KeyboardArt::whiteKey(K::kWhiteWidth, K::kWhiteHeight, K::kWhiteFrames);
               }});
    }
    // The top C is drawn like the other white keys, but at its own width.
    c.add({K::kTopC, K::kTopCWidth, K::kWhiteHeight, K::kWhiteFrames, true, "keyboard", [] {
               return KeyboardArt::whiteKey(K::kTopCWidth, K::kWhiteHeight, K::kWhiteFrames);
           }});
    c.add({K::kBlack, K::kBlackWidth, K::kBlackHeight, K::kBlackFrames, true, "keyboard", [] {
               return KeyboardArt::blackKey(K::kBlackWidth, K::kBlackHeight, K::kBlackFrames);
           }});

    using M = MidiLearnPictures;
    c.add({M::kBackground, M::kBackgroundWidth, M::kBackgroundHeight, 1, false, "MIDI learn", [] {
               return WindowArt::learnWindow();
           }});
    c.add({M::kCloseButton, M::kCloseSize, M::kCloseSize, 2, true, "MIDI learn", [] {
               return WindowArt::learnClose(M::kCloseSize, 2);
           }});
    c.add({M::kClearButton, M::kClearWidth, M::kClearHeight, 2, true, "MIDI learn", [] {
               return WindowArt::learnClear(M::kClearWidth, M::kClearHeight, 2);
           }});
    c.add({M::kCheckBox, M::kCheckSize, M::kCheckSize, 2, true, "MIDI learn", [] {
               return WindowArt::learnCheckBox(M::kCheckSize, 2);
           }});
    c.add({M::kSliderBack, M::kSliderWidth, M::kSliderHeight, 1, false, "MIDI learn", [] {
               return WindowArt::learnSliderBack(M::kSliderWidth, M::kSliderHeight);
           }});
    c.add({M::kSliderHandle, M::kHandleWidth, M::kHandleHeight, 1, true, "MIDI learn", [] {
               return WindowArt::learnSliderHandle(M::kHandleWidth, M::kHandleHeight);
           }});
}

void addTopBar(Collector& c)
{
    // The bar background is unkeyed and passed through toRgb before it is stored.
    c.add({kTopBarBackground, kTopBarWidth, kTopBarHeight, 1, false, "top bar", [] {
               return toRgb(TopBarArt::barBackground());
           }});
    for (const auto& row : kTopBarRows)
    {
        // A row may name two bitmaps, with 0 meaning none. Both share the row's box size and frame
        // count.
        for (int bitmap : {row.bitmap, row.secondBitmap})
        {
            if (bitmap == 0)
                continue;
            const int frames = TopBarArt::frames(row);
            c.add({bitmap, row.right - row.left, row.bottom - row.top, frames, false, "top bar", [row, bitmap] {
                       return TopBarArt::picture(row, bitmap);
                   }});
        }
    }
}

void addBrowser(Collector& c, std::vector<std::string>& problems)
{
    // The table ends at a row whose id is 0.
    for (const BrowserPictureRow* row = kBrowserPictureRows; row->id != 0; ++row)
    {
        // An id out of range is reported but still added, so its later checks and drawing still
        // run.
        if (row->id < kFirstBrowserPicture || row->id > kLastBrowserPicture)
            problems.push_back("browser picture " + std::to_string(row->id) + " lies outside 20000-20999");
        // The lambda captures a copy of the row, not the loop pointer.
        const BrowserPictureRow copy = *row;
        c.add({row->id, row->width, row->frameHeight, row->frameCount, row->keyed, "browser", [copy] {
                   return BrowserArt::draw(copy);
               }});
    }
}

} // namespace

std::vector<Picture> PictureCatalog::build(std::vector<std::string>& problems)
{
    // Problems appear in this order: clashes found while adding, in call order, then the
    // resource-number collisions from take.
    Collector c(problems);
    addSkinned(c);
    addResourceTables(c);
    addToolkit(c);
    addTopBar(c);
    addBrowser(c, problems);
    return c.take();
}

// Holds one drawn background per page and skin for the life of the program; the returned reference
// stays valid because std::map nodes never move when others are inserted.
const juce::Image& PictureCatalog::background(int page, int skinOffset)
{
    // The lock is needed because transition frames on several worker threads ask for the same
    // backgrounds at once.
    static std::mutex lock;
    static std::map<int, juce::Image> drawn;
    std::lock_guard<std::mutex> hold(lock);
    // The key stays unique while page is 0 or 1: skin 100, page 1 gives 201, and skin 0 uses 0 and
    // 1.
    const int key = skinOffset * 2 + page;
    auto it = drawn.find(key);
    if (it == drawn.end())
        it = drawn.emplace(key, PanelArt::background(page, Skin::forOffset(skinOffset))).first;
    return it->second;
}

} // namespace tarn::art
