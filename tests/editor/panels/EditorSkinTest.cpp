// The editor skin from the preference "skin": the number rule, and a skin
// whose pictures the library does not hold falling back to skin 0.
#include "editor/panels/EditorSkin.h"

#include <gtest/gtest.h>

#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "tests/support/library/TempDataFolder.h"
#include "widgets/services/BitmapCache.h"

using tarn::jucePreferencesManagerImplementation;

namespace tarn {
namespace {

// Spaces and one sign may lead, and digits are read up to the first other character, so "100x"
// gives 100 and "1e2" gives 1; text with no leading digit, or a number past the int range such as
// "99999999999", gives 0.
TEST(EditorSkin, ReadsLeadingSignAndDigitsAndNothingElse)
{
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"100", 100},
        {"200", 200},
        {"+100", 100},
        {"-3", -3},
        {"  100", 100},
        {"100x", 100},
        {"x100", 0},
        {"", 0},
        {"abc", 0},
        {"1e2", 1},
        {"99999999999", 0},
    };
    for (const auto& [text, skin] : cases)
        EXPECT_EQ(EditorSkin::parse(text), skin) << '"' << text << '"';
}

TEST(EditorSkin, TheLibraryHoldsThreeSkins)
{
    for (int skin : {0, 100, 200})
        EXPECT_TRUE(EditorSkin::hasPictures(skin)) << skin;
    // Of the values tried, only 0, 100 and 200 have pictures; a value between skins, a negative
    // one and the largest int all fail.
    for (int skin : {-100, 1, 300, 2147483647})
        EXPECT_FALSE(EditorSkin::hasPictures(skin)) << skin;
    // Empties the bitmap cache the probes filled, so the next test loads its own pictures.
    clearBitmapCache();
}

TEST(EditorSkin, APreferenceWithoutPicturesGivesSkinZero)
{
    test::TempDataFolder data;
    auto& preferences = jucePreferencesManagerImplementation::getInstance();
    preferences.load(juce::File(data.path("Tarn.prefs").string()));
    EXPECT_EQ(EditorSkin::read(), 0);
    EXPECT_EQ(preferences.getValue("skin").toStdString(), "0") << "stored when missing";
    // "300" and "-100" parse but have no pictures, and "junk" parses to 0, so all three read as
    // skin 0.
    const std::pair<const char*, int> cases[] = {{"100", 100}, {"200", 200}, {"300", 0}, {"junk", 0}, {"-100", 0}};
    for (const auto& [text, skin] : cases)
    {
        preferences.setValue("skin", text);
        EXPECT_EQ(EditorSkin::read(), skin) << text;
    }
    // Drops the preferences singleton, which holds the file in the temporary folder, before that
    // folder goes at the end of the scope.
    jucePreferencesManagerImplementation::destroyInstance();
    clearBitmapCache();
}

} // namespace
} // namespace tarn
