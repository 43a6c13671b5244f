// The editor's descriptor tables as the panels see them: every descriptor
// carries its row (strip, geometry, options) with the drawn picture behind
// it, the choice lists hold their items in display order, the tables come
// back equal after being freed, and the two faults a bad lookup or a lost
// picture could cause are harmless.
#include "editor/interface/GuiResourceTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "uidata/rows/ChoiceListRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"
#include "widgets/services/BitmapCache.h"

namespace tarn {
namespace {

// Every test starts and ends without tables and with an empty cache, the
// tables first since they point at cached bitmaps.
class GuiResourceTables : public ::testing::Test
{
protected:
    // Each test starts with no tables. The lookups below rebuild them on demand, as the test that
    // frees the tables shows.
    void SetUp() override { reset(); }
    void TearDown() override
    {
        // The replacement bytes registered by the missing-picture test are cleared here before the
        // tables and cache are reset, so a later test's rebuild loads the real pictures.
        VSTGUI::BitmapResources::clearTestRegistrations();
        reset();
    }
    static void reset()
    {
        freeGuiResourceTables();
        clearBitmapCache();
    }
};

// Returns 0 for a null strip, so a missing bitmap fails the comparison instead of being
// dereferenced.
int resourceOf(const VSTGUI::CBitmap* bitmap) { return bitmap != nullptr ? bitmap->getResourceID() : 0; }

bool keyedMagenta(const VSTGUI::CBitmap* bitmap)
{
    // True only when a transparent colour is set and that colour is exactly magenta.
    return bitmap->hasTransparentColor() && bitmap->getTransparentColor() == VSTGUI::kMagentaCColor;
}

TEST_F(GuiResourceTables, EveryKnobCarriesItsRowOverItsDrawnStrip)
{
    for (int e = 0; e < kKnobImageCount; ++e)
    {
        SCOPED_TRACE("knob entry " + std::to_string(e));
        const KnobImageRow& row = kKnobImageRows[e];
        const KnobImage* knob = getKnobImage(e);
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(knob->strip, nullptr);
        EXPECT_EQ(knob->strip->getResourceID(), row.bitmap);
        EXPECT_EQ(knob->strip->getWidth(), row.width) << "the drawn strip is one frame wide";
        // The strip is one frame wide and frameCount frames tall. For example, a row with frames
        // 30 high and 50 of them needs a 1500-pixel strip.
        EXPECT_EQ(knob->strip->getHeight(), row.frameHeight * row.frameCount) << "frames stacked vertically";
        EXPECT_EQ(knob->overlay, nullptr);
        EXPECT_EQ(knob->width, row.width);
        EXPECT_EQ(knob->frameHeight, row.frameHeight);
        EXPECT_EQ(knob->frameCount, row.frameCount);
        // The centre is integer half the frame, so an odd width such as 37 gives 18.
        EXPECT_EQ(knob->centreX, row.width / 2);
        EXPECT_EQ(knob->centreY, row.frameHeight / 2);
        EXPECT_EQ(knob->transparent, row.transparent);
        EXPECT_EQ(knob->strip->hasTransparentColor(), row.transparent) << "only keyed knobs key their strip";
        // The descriptor's stepped flag is copied from the row's endCrossing field.
        EXPECT_EQ(knob->stepped, row.endCrossing);
        EXPECT_EQ(knob->circular, row.circular);
        EXPECT_FLOAT_EQ(knob->defaultValue, row.resetValue);
        EXPECT_EQ(knob->doubleClickTime, row.doubleClickTime);
        EXPECT_FLOAT_EQ(knob->startAngle, KnobImage::kStartAngle);
        EXPECT_FLOAT_EQ(knob->endAngle, KnobImage::kEndAngle);
        EXPECT_FALSE(knob->reversed || knob->clickSteps || knob->glideBack);
    }
}

TEST_F(GuiResourceTables, KnobOptionsThatChangeBehaviour)
{
    // The fields match the four descriptor members the loop checks for each chosen entry.
    struct Case
    {
        int entry;
        bool stepped, circular;
        float resetValue;
        int doubleClickTime;
    };
    const Case cases[] = {
        {3, true, true, 0.5f, 0}, // a selector turned from its last position to its first
        {10, true, true, 0.5f, 0},
        {30, false, true, 0.5f, 0},  // a selector that keeps the jump guard
        {72, false, false, 0.5f, 0}, // the wheels drag linearly
        {73, false, false, 0.5f, 0},
        {25, false, true, 0.6f, 500}, // the open panel's volume
        {28, false, true, 0.5f, 500},
        {52, false, true, 0.6f, 500},
        {53, false, true, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("knob entry " + std::to_string(c.entry));
        const KnobImage* knob = getKnobImage(c.entry);
        EXPECT_EQ(knob->stepped, c.stepped);
        EXPECT_EQ(knob->circular, c.circular);
        EXPECT_FLOAT_EQ(knob->defaultValue, c.resetValue);
        EXPECT_EQ(knob->doubleClickTime, c.doubleClickTime);
    }
    EXPECT_TRUE(keyedMagenta(getKnobImage(74)->strip)) << "the one keyed knob";
    // While the table exists, a lookup returns the same descriptor pointer every time.
    EXPECT_EQ(getKnobImage(75), getKnobImage(75)) << "entries stay where they are";
    // Entries 75 and 54 share one pointer because both name the same bitmap, and the cache hands
    // out a single object for each id.
    EXPECT_EQ(getKnobImage(75)->strip, getKnobImage(54)->strip) << "entries of one id share the cached bitmap";
}

TEST_F(GuiResourceTables, EverySwitchCarriesItsRowKeyedWithMagenta)
{
    for (int e = 0; e < kSwitchImageCount; ++e)
    {
        SCOPED_TRACE("switch entry " + std::to_string(e));
        const SwitchImageRow& row = kSwitchImageRows[e];
        const SwitchImage* image = getSwitchImage(e);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->strip, nullptr);
        EXPECT_EQ(image->strip->getResourceID(), row.bitmap);
        EXPECT_EQ(image->strip->getHeight(), row.frameHeight * row.frameCount);
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->frameHeight, row.frameHeight);
        EXPECT_EQ(image->frameCount, row.frameCount);
        EXPECT_TRUE(image->transparent);
        // Every switch is keyed with magenta whatever its row says, unlike knobs, where keying
        // follows row.transparent.
        EXPECT_TRUE(keyedMagenta(image->strip));
        EXPECT_EQ(image->overlay, nullptr);
        EXPECT_FALSE(image->hasDisabledFrame);
        EXPECT_EQ(image->reversed, row.reversed);
        EXPECT_EQ(image->mode, row.mode);
    }
    EXPECT_TRUE(getSwitchImage(16)->reversed);
    EXPECT_TRUE(getSwitchImage(33)->reversed);
    EXPECT_EQ(getSwitchImage(39)->mode, SwitchImage::kModeHeight);
    EXPECT_EQ(getSwitchImage(38)->mode, SwitchImage::kModeStep);
    // The motion recorder's tracks: loop switch, state strip and dot per track.
    for (int k = 0; k < kTrackCount; ++k)
    {
        SCOPED_TRACE("track " + std::to_string(k));
        // For track 1, entries 60, 64 and 68 must use the ids base - 2, base and base - 1
        // respectively, where base = kTrackStripBase + kTrackStripStride.
        const int base = kTrackStripBase + kTrackStripStride * k;
        EXPECT_EQ(resourceOf(getSwitchImage(59 + k)->strip), base - 2);
        EXPECT_EQ(resourceOf(getSwitchImage(63 + k)->strip), base);
        EXPECT_EQ(resourceOf(getSwitchImage(67 + k)->strip), base - 1);
    }
}

TEST_F(GuiResourceTables, TheArpeggiatorSlider)
{
    const SliderImage* slider = getSliderImage(0);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->background, nullptr) << "the panel shows through";
    EXPECT_EQ(slider->ghost, nullptr);
    ASSERT_NE(slider->handle, nullptr);
    EXPECT_EQ(slider->handle->getResourceID(), 200);
    EXPECT_EQ(slider->handle->getWidth(), 16);
    EXPECT_EQ(slider->handle->getHeight(), 8);
    EXPECT_TRUE(keyedMagenta(slider->handle));
    // The slider is 20 x 47 with a 16 x 8 handle that is keyed with magenta. It has 5 steps and a
    // travel of 37.
    EXPECT_EQ(std::make_tuple(slider->width, slider->height), std::make_tuple(20, 47));
    EXPECT_EQ(std::make_tuple(slider->handleRight, slider->handleBottom, slider->handleLeft, slider->handleTop),
              std::make_tuple(16, 8, 4, 1));
    EXPECT_EQ(slider->travel, 37);
    EXPECT_EQ(slider->steps, 5);
    EXPECT_FALSE(slider->horizontal || slider->clickSteps);
}

std::vector<std::string> labelsOf(const ChoiceItemList& list)
{
    // Collects the labels by index, which is display order.
    std::vector<std::string> labels;
    for (int i = 0; i < list.getCount(); ++i)
        labels.emplace_back(list.getLabel(i));
    return labels;
}

TEST_F(GuiResourceTables, ChoiceListsFontsAndColours)
{
    struct Case
    {
        int entry;
        bool numbered;
        int count, fontSize;
        VSTGUI::CColor enabled, disabled;
    };
    using VSTGUI::MakeCColor;
    const Case cases[] = {
        {0, false, 16, 8, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {1, false, 36, 8, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {2, true, 3, 10, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {3, true, 9, 10, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {4, true, 17, 10, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {5, false, 8, 10, MakeCColor(255, 0, 0), MakeCColor(128, 0, 0)},
        {6, false, 8, 10, MakeCColor(0, 171, 9), MakeCColor(0, 128, 0)},
        {7, false, 8, 10, MakeCColor(90, 144, 249), MakeCColor(0, 0, 128)},
        {8, false, 8, 10, MakeCColor(255, 255, 255), MakeCColor(128, 128, 128)},
        {9, false, 30, 8, MakeCColor(255, 0, 0), MakeCColor(128, 0, 0)},
        {10, false, 30, 8, MakeCColor(0, 230, 0), MakeCColor(0, 128, 0)},
        {11, false, 30, 8, MakeCColor(76, 105, 255), MakeCColor(0, 0, 128)},
        {12, false, 30, 8, MakeCColor(255, 255, 255), MakeCColor(128, 128, 128)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("choice entry " + std::to_string(c.entry));
        const ChoiceItemList* list = getChoiceItemList(c.entry);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->isNumbered(), c.numbered);
        EXPECT_EQ(list->getCount(), c.count);
        // Every list uses the normal font, style 0 and no background. Only entries 2, 3 and 4 are
        // numbered.
        EXPECT_EQ(list->getFont(), VSTGUI::kNormalFont);
        EXPECT_EQ(list->getFontSize(), c.fontSize);
        EXPECT_EQ(list->getFontStyle(), 0);
        EXPECT_EQ(list->getEnabledColour(), c.enabled);
        EXPECT_EQ(list->getDisabledColour(), c.disabled);
        EXPECT_EQ(list->getBackground(), nullptr);
    }
}

TEST_F(GuiResourceTables, ModulationListsInDisplayOrderWithOffLast)
{
    const ChoiceItemList& sources = *getChoiceItemList(0);
    EXPECT_EQ(sources.getLabel(12), std::string("Voice Num"));
    // The index shown and the stored value differ. "Voice Num" is at index 12 with value 13, and
    // "Off" is at index 15 with value 12. indexOfValue turns a stored value into its position.
    EXPECT_EQ(sources.getValue(12), 13);
    EXPECT_EQ(sources.getLabel(15), std::string("Off"));
    EXPECT_EQ(sources.getValue(15), 12);
    EXPECT_EQ(sources.indexOfValue(12), 15) << "a stored 12 shows \"Off\"";

    const ChoiceItemList& full = *getChoiceItemList(1);
    EXPECT_EQ(full.getLabel(16), std::string("EG VCF Att."));
    EXPECT_EQ(full.getLabel(35), std::string("Off"));
    EXPECT_EQ(full.getValue(35), 32);

    for (int entry = 9; entry <= 12; ++entry)
    {
        SCOPED_TRACE("short destinations, entry " + std::to_string(entry));
        const std::vector<std::string> labels = labelsOf(*getChoiceItemList(entry));
        const auto emphasis = std::find(labels.begin(), labels.end(), "Emphasis");
        ASSERT_NE(emphasis, labels.end());
        ASSERT_NE(emphasis + 1, labels.end());
        EXPECT_EQ(*(emphasis + 1), "EG VCF Lev.");
        EXPECT_EQ(labels.back(), "Off");
        // Each short list ends with "Off" at index 29 and value 32, making 30 items, which matches
        // the count in the table above. Value 13 is absent, and value 20 sits at index 17.
        EXPECT_EQ(getChoiceItemList(entry)->getValue(29), 32);
        EXPECT_EQ(getChoiceItemList(entry)->indexOfValue(13), -1) << "no envelope times in the short list";
        EXPECT_EQ(getChoiceItemList(entry)->indexOfValue(20), 17) << "EG VCA Lev. right after EG VCF Lev.";
    }

    const ChoiceItemList& quantize = *getChoiceItemList(5);
    EXPECT_EQ(labelsOf(quantize), (std::vector<std::string>{"Off", "/16", "/12", "/8", "/6", "/4", "/3", "/2"}));
    // In the quantise list each index equals its value, from "Off" at 0 to "/2" at 7.
    EXPECT_EQ(quantize.getValue(7), 7);
}

TEST_F(GuiResourceTables, NumberedListsHoldTheirLabelsWithIndexValues)
{
    EXPECT_EQ(labelsOf(*getChoiceItemList(2)), (std::vector<std::string>{"UniLow", "UniHigh", "UniLast"}));
    const ChoiceItemList& voices = *getChoiceItemList(3);
    // In numbered lists the value is the index. The channel list has 17 items, "Omni" at 0 and
    // then 1 to 16.
    EXPECT_EQ(voices.getLabel(8), std::string("16"));
    EXPECT_EQ(voices.getValue(8), 8);
    const ChoiceItemList& channels = *getChoiceItemList(4);
    EXPECT_EQ(channels.getLabel(0), std::string("Omni"));
    EXPECT_EQ(channels.getLabel(16), std::string("16"));
    EXPECT_EQ(channels.indexOfValue(5), 5);
}

// Everything a descriptor holds, to compare two builds of a table.
auto contentOf(const KnobImage& k)
{
    // Gathers every descriptor field into one tuple so that == compares whole descriptors. The
    // bitmap pointers are included, so equal content also means the same cached bitmap objects.
    return std::make_tuple(k.strip,
                           k.overlay,
                           k.width,
                           k.frameHeight,
                           k.frameCount,
                           k.transparent,
                           k.stepped,
                           k.startAngle,
                           k.endAngle,
                           k.centreX,
                           k.centreY,
                           k.circular,
                           k.reversed,
                           k.clickSteps,
                           k.defaultValue,
                           k.doubleClickTime,
                           k.glideBack);
}
auto contentOf(const SwitchImage& s)
{
    return std::make_tuple(s.strip,
                           s.overlay,
                           s.width,
                           s.frameHeight,
                           s.frameCount,
                           s.transparent,
                           s.reversed,
                           s.mode,
                           s.hasDisabledFrame);
}
auto contentOf(const SliderImage& s)
{
    return std::make_tuple(s.background,
                           s.handle,
                           s.ghost,
                           s.steps,
                           s.width,
                           s.height,
                           s.handleRight,
                           s.handleBottom,
                           s.handleLeft,
                           s.handleTop,
                           s.travel,
                           s.horizontal,
                           s.backgroundX,
                           s.clickSteps);
}
auto contentOf(const ChoiceItemList& c)
{
    std::vector<std::tuple<std::string, int>> items;
    for (int i = 0; i < c.getCount(); ++i)
        items.emplace_back(c.getLabel(i), c.getValue(i));
    // Choice lists compare by their label and value pairs plus their style. Colours are compared
    // through rgb().
    return std::make_tuple(items,
                           c.isNumbered(),
                           c.getFont(),
                           c.getFontSize(),
                           c.getFontStyle(),
                           c.getEnabledColour().rgb(),
                           c.getDisabledColour().rgb(),
                           c.getBackground());
}

template <typename Lookup>
auto tableContent(Lookup lookup, int count)
{
    // lookup(0) appears only inside decltype, which does not evaluate it, so no lookup happens
    // here. It only names the element type. A count of 0 gives an empty vector.
    std::vector<decltype(contentOf(*lookup(0)))> content;
    for (int i = 0; i < count; ++i)
        content.push_back(contentOf(*lookup(i)));
    return content;
}

TEST_F(GuiResourceTables, FreedTablesAreBuiltAgainWithEqualContent)
{
    const auto knobs = tableContent(getKnobImage, kKnobImageCount);
    const auto switches = tableContent(getSwitchImage, kSwitchImageCount);
    const auto sliders = tableContent(getSliderImage, kSliderImageCount);
    const auto choices = tableContent(getChoiceItemList, kChoiceListCount);
    // The number of cached bitmaps once all four tables are built. Freeing and rebuilding the
    // tables must leave this number unchanged.
    const size_t cached = BitmapCache::cachedCount();

    freeGuiResourceTables();
    EXPECT_EQ(BitmapCache::cachedCount(), cached) << "the bitmaps stay in the cache";
    // Sanitizer builds catch a lookup that hands back a freed descriptor.
    EXPECT_EQ(tableContent(getKnobImage, kKnobImageCount), knobs);
    EXPECT_EQ(tableContent(getSwitchImage, kSwitchImageCount), switches);
    EXPECT_EQ(tableContent(getSliderImage, kSliderImageCount), sliders);
    EXPECT_EQ(tableContent(getChoiceItemList, kChoiceListCount), choices);
    EXPECT_EQ(BitmapCache::cachedCount(), cached) << "the rebuilt tables reuse the cached bitmaps";

    // Freeing twice in a row must not fail, and a later lookup still rebuilds the short list with
    // its full count.
    freeGuiResourceTables();
    freeGuiResourceTables(); // freeing absent tables is harmless
    EXPECT_EQ(getChoiceItemList(9)->getCount(), kShortDestinationCount);
}

TEST_F(GuiResourceTables, AnIndexOutsideATableIsNullAndAssertsInDebugBuilds)
{
    // The threadsafe style runs each death case in a freshly started child. In release builds
    // EXPECT_DEBUG_DEATH just runs the inner EXPECT_EQ, so an index outside the table must return
    // null. In debug builds the message "outside its table" must end the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(getKnobImage(kKnobImageCount), nullptr), "outside its table");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(getKnobImage(-1), nullptr), "outside its table");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(getSwitchImage(kSwitchImageCount), nullptr), "outside its table");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(getSliderImage(kSliderImageCount), nullptr), "outside its table");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(getChoiceItemList(kChoiceListCount), nullptr), "outside its table");
    // After the out-of-range lookups, the last valid entry is still there.
    EXPECT_NE(getKnobImage(kKnobImageCount - 1), nullptr) << "the tables stay whole";
}

TEST_F(GuiResourceTables, AMissingPictureIsAnEmptyBitmapNeverNull)
{
    // Bytes that decode to nothing stand in for a picture the library lacks.
    const int knob = kKnobImageRows[74].bitmap;
    const int point = kSwitchImageRows[52].bitmap;
    const int handle = kSliderImageRows[0].handle;
    // Replacement bytes are registered for three picture ids before any table is built, so the
    // rebuild loads those bytes instead of the real pictures.
    for (int id : {knob, point, handle})
        VSTGUI::BitmapResources::registerForTest(id, std::vector<uint8_t>{1, 2, 3});

    const KnobImage* keyedKnob = getKnobImage(74);
    ASSERT_NE(keyedKnob->strip, nullptr);
    // The descriptor still gets a bitmap object, but it is not loaded and has zero size. Its
    // geometry comes from the row.
    EXPECT_FALSE(keyedKnob->strip->isLoaded());
    EXPECT_EQ(keyedKnob->strip->getWidth(), 0);
    EXPECT_TRUE(keyedMagenta(keyedKnob->strip)) << "keying the empty bitmap is safe";
    EXPECT_EQ(keyedKnob->width, kKnobImageRows[74].width) << "the geometry comes from the row";

    const SwitchImage* vowel = getSwitchImage(52);
    ASSERT_NE(vowel->strip, nullptr);
    EXPECT_EQ(vowel->strip->getHeight(), 0);
    EXPECT_FALSE(vowel->hasDisabledFrame);

    ASSERT_NE(getSliderImage(0)->handle, nullptr);
    EXPECT_FALSE(getSliderImage(0)->handle->isLoaded());
    // Entry 0's picture has no registration, so it loads normally.
    EXPECT_TRUE(getKnobImage(0)->strip->isLoaded()) << "the other pictures are unaffected";
}

} // namespace
} // namespace tarn
