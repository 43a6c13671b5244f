/*
 * Checks the texts ParamValueText gives for parameter values held in a PresetRecord: one exact
 * expected string per formatting case, the width changes that showing a wave makes to the record,
 * and short, terminated texts for extreme values. Each text comes from getParameterValueText with
 * a key and the record, and texts is built from a ParamDescriptorTable that SetUp builds first.
 */
#include "plugin/params/ParamValueText.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace tarn {
namespace {

class ParamValueTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.build();
        std::memset(&record, 0, sizeof(record));
        initDefaultPreset(record);
    }

    // Wraps the returned C string in a std::string so EXPECT_EQ compares text, not pointers.
    std::string textOf(int key) { return texts.getParameterValueText(key, record); }

    // Member order matters: texts is initialized from table, which is declared before it and so
    // already exists; SetUp then builds table before any text is requested.
    PresetRecord record;
    ParamDescriptorTable table;
    ParamValueText texts{table};
};

// One expectation: set edits a default record, then the text for key must equal want exactly,
// trailing spaces included.
struct TextCase
{
    int key;
    std::function<void(PresetRecord&)> set;
    const char* want;
};

TEST_F(ParamValueTextTest, TextsOfEveryKind)
{
    // Several texts depend on other fields. SOFT_DIST leaves LEVEL_OSC1's 6.02 dB unchanged, and
    // delay, arpeggiator and LFO times switch to Tempo ratios when their sync field is set.
    const TextCase cases[] = {
        {0, [](PresetRecord& r) { r.VOLUME = 0.0f; }, "-200 dB"},
        {0, [](PresetRecord& r) { r.VOLUME = 0.6f; }, "0.00 dB"},
        {0,
         [](PresetRecord& r) {
             r.VOLUME = 1.0f;
             r.SOFT_DIST = 1.0f;
         },
         "6.02 dB"},
        {18,
         [](PresetRecord& r) {
             r.LEVEL_OSC1 = 1.0f;
             r.SOFT_DIST = 1.0f;
         },
         "6.02 dB"},
        {18,
         [](PresetRecord& r) {
             r.LEVEL_OSC1 = 1.0f;
             r.SOFT_DIST = 0.0f;
         },
         "6.02 dB"},
        {25, [](PresetRecord& r) { r.LEVEL_EXT = -0.5f; }, "-200 dB"},
        {1, [](PresetRecord& r) { r.PORTAMENTO = 0.5f; }, "5.00 "},
        {2, [](PresetRecord& r) { r.TUNE = 0.75f; }, "2.5000 "},
        {3, [](PresetRecord& r) { r.DETUNE_VOIES = 0.25f; }, "0.25 "},
        {4, [](PresetRecord& r) { r.SPEED_CHORUS = 1.0f; }, "5.00 Hz"},
        {5, [](PresetRecord& r) { r.DEPTH_CHORUS = 0.5f; }, "0.50 "},
        {6, [](PresetRecord& r) { r.DRY_WET_CHORUS = 0.25f; }, "Wet:25.00 % Dry:75.00 % "},
        {7,
         [](PresetRecord& r) {
             r.SPEED_DELAI_LEFT = 0.5f;
             r.SYNC_DELAI = 0.0f;
         },
         "500.00 ms"},
        {7,
         [](PresetRecord& r) {
             r.SPEED_DELAI_LEFT = 0.5f;
             r.SYNC_DELAI = 1.0f;
         },
         "Tempo"},
        {7,
         [](PresetRecord& r) {
             // At speed 0 a synced delay shows Tempo/8.0; at full speed it shows the other end,
             // Tempo*8.0.
             r.SPEED_DELAI_LEFT = 0.0f;
             r.SYNC_DELAI = 1.0f;
         },
         "Tempo/8.0"},
        {9,
         [](PresetRecord& r) {
             r.SPEED_DELAI_RIGHT = 1.0f;
             r.SYNC_DELAI = 1.0f;
         },
         "Tempo*8.0"},
        {9,
         [](PresetRecord& r) {
             r.SPEED_DELAI_RIGHT = 0.4f;
             // SYNC_DELAI at 0.5 already counts as synced and gives a tempo text.
             r.SYNC_DELAI = 0.5f;
         },
         "Tempo/2.5"},
        {8, [](PresetRecord& r) { r.DEPTH_DELAI_LEFT = 0.125f; }, "0.12 "},
        {11, [](PresetRecord& r) { r.DRY_WET_DELAI = 1.0f; }, "Wet:100.00 % Dry:0.00 % "},
        {12, [](PresetRecord& r) { r.PITCH_WHEEL_CONTROL = 0.0f; }, "-1.00 "},
        {13, [](PresetRecord& r) { r.MODULATION_WHEEL_CONTROL = 0.0f; }, "0.00 no-modulation"},
        {13, [](PresetRecord& r) { r.MODULATION_WHEEL_CONTROL = 0.5f; }, "0.50 "},
        {15, [](PresetRecord& r) { r.MIXE_MODULATION = 0.75f; }, "0.75 "},
        {16, [](PresetRecord& r) { r.FINE_OSC2 = 0.0f; }, "-100 %"},
        {16, [](PresetRecord& r) { r.FINE_OSC2 = 1.0f; }, "+100 %"},
        {16, [](PresetRecord& r) { r.FINE_OSC2 = 0.5f; }, "+0.0000 % "},
        {17, [](PresetRecord& r) { r.FINE_OSC3 = 0.1f; }, "-35.6343 %"},
        {21,
         [](PresetRecord& r) {
             // A width shows its value only for some waves: waves at 0.6 and 0.9 show it, while
             // waves at 0.4 and 0.2 give "0.0".
             r.WAVE_OSC1 = 0.6f;
             r.WIDTH_OSC1 = 0.3f;
         },
         "0.30 "},
        {21,
         [](PresetRecord& r) {
             r.WAVE_OSC1 = 0.4f;
             r.WIDTH_OSC1 = 0.3f;
         },
         "0.0"},
        {22,
         [](PresetRecord& r) {
             r.WAVE_OSC2 = 0.9f;
             r.WIDTH_OSC2 = 0.17f;
         },
         "0.17 "},
        {23,
         [](PresetRecord& r) {
             r.WAVE_OSC3 = 0.2f;
             r.WIDTH_OSC3 = 0.3f;
         },
         "0.0"},
        {26, [](PresetRecord& r) { r.CUT_OFF = 0.5f; }, "0.00 : 1044.00 Hz"},
        {26, [](PresetRecord& r) { r.CUT_OFF = 0.0f; }, "-5.00 : 20.00 Hz"},
        {27, [](PresetRecord& r) { r.EMPHASIS = 0.5f; }, "5.00 "},
        {28, [](PresetRecord& r) { r.AMOUNT = 0.5f; }, "50.00 %"},
        {29, [](PresetRecord& r) { r.TEMPS_ATTAQUE_VCF = 1.0f; }, "25000.00 ms"},
        {30, [](PresetRecord& r) { r.TEMPS_DECAY_VCF = 0.05f; }, "5.00 ms"},
        {31, [](PresetRecord& r) { r.LEVEL_SUSTAIN_VCF = 1.0f; }, "10.00 "},
        {32, [](PresetRecord& r) { r.TEMPS_ATTAQUE_VCA = 0.0f; }, "0.00 ms"},
        {33, [](PresetRecord& r) { r.TEMPS_DECAY_VCA = 1.0f; }, "Note Hold"},
        {33, [](PresetRecord& r) { r.TEMPS_DECAY_VCA = 0.999f; }, "24900.00 ms"},
        {34, [](PresetRecord& r) { r.LEVEL_SUSTAIN_VCA = 0.5f; }, "5.00 "},
        {35,
         [](PresetRecord& r) {
             r.LFO_RATE = 1.0f;
             r.LFO_SYNC = 0.0f;
         },
         "50.00 Hz"},
        {35,
         [](PresetRecord& r) {
             r.LFO_RATE = 0.55f;
             r.LFO_SYNC = 1.0f;
         },
         "Tempo*1.5"},
        {36, [](PresetRecord& r) { r.matrix[0].amount = 0.0f; }, "-1.0000 "},
        {43, [](PresetRecord& r) { r.matrix[7].amount = 1.0f; }, "1.0000 "},
        {105, [](PresetRecord& r) { r.ARP_MODE = 0.1f; }, "key match "},
        {105, [](PresetRecord& r) { r.ARP_MODE = 0.2f; }, "Random "},
        {105, [](PresetRecord& r) { r.ARP_MODE = 0.5f; }, "backward-forward "},
        {105, [](PresetRecord& r) { r.ARP_MODE = 0.7f; }, "decreasing "},
        {105, [](PresetRecord& r) { r.ARP_MODE = 0.9f; }, "increassing"},
        {106,
         [](PresetRecord& r) {
             r.ARP_SPEED = 0.0f;
             r.ARP_SYNC = 1.0f;
         },
         "Tempo/8.0"},
        {106,
         [](PresetRecord& r) {
             r.ARP_SPEED = 0.5f;
             r.ARP_SYNC = 0.0f;
         },
         "500.00 ms "},
        {109, [](PresetRecord& r) { r.ARP_OCTAVE = 0.0f; }, "1 octave  "},
        {109, [](PresetRecord& r) { r.ARP_OCTAVE = 0.85f; }, "5 octaves "},
        {111, [](PresetRecord& r) { r.ARP_REPEAT = 0.3f; }, "2 Repeat "},
        {117, [](PresetRecord& r) { r.PITCH_BEND_COARSE = 1.0f; }, "12 semi tone"},
        {117, [](PresetRecord& r) { r.PITCH_BEND_COARSE = 0.0f; }, "00 semi tone"},
        {123, [](PresetRecord& r) { r.RANGE_OSC1 = 0.5f; }, "8'"},
        {124, [](PresetRecord& r) { r.RANGE_OSC2 = 0.9f; }, "2'"},
        {125, [](PresetRecord& r) { r.RANGE_OSC3 = 0.1f; }, "LowMono"},
        {126, [](PresetRecord& r) { r.WAVE_OSC1 = 0.2f; }, "saw-triangular"},
        {127, [](PresetRecord& r) { r.WAVE_OSC2 = 0.75f; }, "wide rectangular"},
        {128, [](PresetRecord& r) { r.WAVE_OSC3 = 0.25f; }, "inverted saw"},
        {129, [](PresetRecord& r) { r.ACCORD_OSC2 = 0.0f; }, "-12 semi-tone"},
        {129, [](PresetRecord& r) { r.ACCORD_OSC2 = 0.5625f; }, "2 semi-tone"},
        {130,
         [](PresetRecord& r) {
             // The semitone range of Coarse Osc3 depends on RANGE_OSC3: at 0.2 the bottom is -48,
             // at 0.5 it is -12.
             r.ACCORD_OSC3 = 0.0f;
             r.RANGE_OSC3 = 0.2f;
         },
         "-48 semi-tone"},
        {130,
         [](PresetRecord& r) {
             r.ACCORD_OSC3 = 0.0f;
             r.RANGE_OSC3 = 0.5f;
         },
         "-12 semi-tone"},
        {150,
         [](PresetRecord& r) {
             // Key 150 shows "triangle" for LFO_WAVE 0 even though LFO_WAVE_EXT is 0.9.
             r.LFO_WAVE = 0.0f;
             r.LFO_WAVE_EXT = 0.9f;
         },
         "triangle"},
        {165, [](PresetRecord& r) { r.LFO_WAVE_EXT = 0.8471429f; }, "randS&H"},
        {14, [](PresetRecord& r) { r.FOOT_WHEEL_CONTROL = 0.5f; }, ""},
        {44, [](PresetRecord& r) { r.FORMANT_LISTENER_X = 0.5f; }, ""},
        {134, [](PresetRecord&) {}, ""},
        {112, [](PresetRecord&) {}, ""},
        {-1, [](PresetRecord&) {}, ""},
    };
    for (const TextCase& c : cases)
    {
        // Each case restarts from the default preset, so fields set by an earlier case, such as
        // SYNC_DELAI, cannot leak into it.
        initDefaultPreset(record);
        c.set(record);
        EXPECT_EQ(textOf(c.key), c.want) << "key " << c.key;
    }
}

// Showing a wave applies the shown shape's width rule, and nothing else moves.
TEST_F(ParamValueTextTest, WaveTextsOnlyTouchTheWidth)
{
    // WAVE_OSC1 at 0.4 reads as sawtooth and WAVE_OSC3 at 0.3 as inverted saw; asking for those
    // texts sets their widths to 0.5 and 0.0.
    record.WAVE_OSC1 = 0.4f;
    record.WIDTH_OSC1 = 0.3f;
    record.WAVE_OSC3 = 0.3f;
    record.WIDTH_OSC3 = 0.3f;
    // A full copy taken before the texts. After the two expected widths are patched in, a byte
    // compare shows no other field moved.
    PresetRecord before = record;

    EXPECT_EQ(textOf(param::WAVE_OSC1), "sawtooth");
    EXPECT_EQ(record.WIDTH_OSC1, 0.5f);
    EXPECT_EQ(textOf(param::WAVE_OSC3), "inverted saw");
    EXPECT_EQ(record.WIDTH_OSC3, 0.0f);

    before.WIDTH_OSC1 = 0.5f;
    before.WIDTH_OSC3 = 0.0f;
    EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);

    // A square keeps its stored width: no reset from a text.
    record.WAVE_OSC2 = 0.6f;
    // A width of 0.2 must survive the square's text unchanged.
    record.WIDTH_OSC2 = 0.2f;
    EXPECT_EQ(textOf(param::WAVE_OSC2), "square");
    EXPECT_EQ(record.WIDTH_OSC2, 0.2f);
}

// Values no editor should hold still give a terminated text that fits.
TEST_F(ParamValueTextTest, HostileValuesGiveBoundedTexts)
{
    // NaN, both infinities, the float extremes, and values just outside 0..1.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             -1.0f,
                             2.0f};
    for (float v : hostile)
    {
        // Keys -5 to 239 cover every row and the absent keys around them.
        for (int key = -5; key < 240; ++key)
        {
            unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
            // Every 4-byte word is overwritten except bytes 592 to 739, where no table row stores
            // a float and the record keeps its texts, so those stay as initDefaultPreset wrote
            // them.
            for (std::size_t i = 0; i + 4 <= sizeof(record); i += 4)
            {
                if (i >= 592 && i < 740) // keep the texts texts
                    continue;
                std::memcpy(bytes + i, &v, 4);
            }
            const char* text = texts.getParameterValueText(key, record);
            // strlen below kTextSize - 1 shows the text ended inside the buffer with room to
            // spare, whatever the stored value.
            ASSERT_LT(std::strlen(text), ParamValueText::kTextSize - 1) << "key " << key << " value " << v;
        }
    }

    // Even a huge negative wet value keeps the "Wet:" prefix and the " % " ending.
    record.DRY_WET_CHORUS = -std::numeric_limits<float>::max();
    const std::string wetDry = textOf(param::DRY_WET_CHORUS);
    EXPECT_EQ(wetDry.rfind("Wet:-", 0), 0u);
    EXPECT_EQ(wetDry.substr(wetDry.size() - 3), " % ");
}

} // namespace
} // namespace tarn
