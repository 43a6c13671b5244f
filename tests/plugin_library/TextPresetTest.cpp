/*
 * Checks the text preset format that TextPresetWriter produces and TextPresetReader parses, with
 * every test sharing one descriptor table that maps parameter identifiers to fields of a
 * PresetRecord. The helpers go through the temporary data folder: readText writes a text to a file
 * and reads it into a default record, while writeText writes a record to a file and returns that
 * file's text. The tests cover a full round trip of random values and curves, parse cases that
 * must skip what they cannot use, writing only the differences from the default sound, the curve
 * point limit, and the integer read of PARAM_FREQ_ECOUT.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/state/TextPresetReader.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Preset.h"
#include "presets/storage/ParamValueCodec.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::PresetRecord;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;

namespace text_preset_test {

namespace {

// The record is zero-filled before initDefaultPreset, so any byte that function leaves alone is
// zero. The memcmp of curves and the exact comparisons further down depend on this.
PresetRecord defaultRecord()
{
    PresetRecord r;
    std::memset(&r, 0, sizeof r);
    tarn::initDefaultPreset(r);
    return r;
}

// The table is built once in a function-local static and then shared by every test. build() must
// run before any lookup.
const tarn::ParamDescriptorTable& table()
{
    static const tarn::ParamDescriptorTable t = [] {
        tarn::ParamDescriptorTable built;
        built.build();
        return built;
    }();
    return t;
}

// Reads `text` as a Parametres file into a default record.
PresetRecord readText(const TempDataFolder& data, const std::string& text, int32_t* freq = nullptr,
                      tarn::Preset* attributes = nullptr)
{
    // Each call overwrites in.txt, so repeated reads in one test see only the latest text.
    data.writeFile("in.txt", text);
    PresetRecord r = defaultRecord();
    const tarn::StoragePaths paths = TempDataFolder::libraryPaths();
    auto file = tarn::CCPFileIO::createFileIO(&paths);
    EXPECT_EQ(file->openAbsolute(data.path("in.txt").string(), "rt"), 0);
    TextPresetReader reader(table(), r);
    reader.read(*file, attributes);
    file->close();
    // The ear frequency is read from the reader after read() and only when the caller asked for
    // it.
    if (freq != nullptr)
        *freq = reader.getFreqEcout();
    return r;
}

// The file, bank and instrument names are always "Pads", "Warm" and "Choir", which is why every
// expected header shows them. With unchangedFrom set, only the differences from that record are
// written.
std::string writeText(const TempDataFolder& data, const PresetRecord& r, const tarn::Preset* attributes, int32_t freq,
                      const PresetRecord* unchangedFrom = nullptr)
{
    const tarn::StoragePaths paths = TempDataFolder::libraryPaths();
    auto file = tarn::CCPFileIO::createFileIO(&paths);
    EXPECT_EQ(file->openAbsolute(data.path("out.txt").string(), "wb"), 0);
    TextPresetWriter writer(table(), r, unchangedFrom);
    EXPECT_TRUE(writer.write(*file, "Pads", "Warm", "Choir", attributes, freq));
    EXPECT_EQ(file->close(), 0);
    return data.readFile("out.txt");
}

// Writes one line per integer of the codec's encoding, each repeating the identifier. This is the
// form an encoded row takes in the file.
std::string encodedLines(const char* id, float value)
{
    std::string text;
    for (int32_t part : tarn::ParamValueCodec::instance().encodeParamValue(value))
        text += std::string(id) + " " + std::to_string(part) + "\n";
    return text;
}

} // namespace

TEST(TextPreset, EveryParameterAndCurveSurvivesAWriteAndARead)
{
    TempDataFolder data;
    PresetRecord original = defaultRecord();
    // The fixed seed makes a failing value reproducible.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& entry : table().getRows())
    {
        const tarn::ParamDescriptor& row = entry.second;
        // Curve rows are skipped here because the curves are filled directly below.
        if (row.isCurve != 0)
            continue;
        // A stepped row takes a value in [0, stepCount), for example [0, 4) when stepCount is 4;
        // every other row takes a value in [0, 1).
        const float top = row.stepCount > 1.0f ? row.stepCount : 1.0f;
        table().setValue(row.index, unit(random) * top, original);
    }
    for (auto& curve : original.curves)
        for (float& point : curve.points)
            point = unit(random) * 2.0f - 1.0f;
    tarn::Preset attributes;
    ASSERT_EQ(attributes.addAttributeLine("TYPE=Pad"), 0);

    const std::string text = writeText(data, original, &attributes, 3);
    // rfind with position 0 is a starts-with test. The three names come first, then the attribute
    // line, then VOLUME as the first parameter.
    EXPECT_EQ(text.rfind("Nom du fichier      : Pads\nNom de la banque    : Warm\nNom de l'instrument : Choir\n"
                         "@ATTR TYPE=Pad\nVOLUME ",
                         0),
              0u);
    // The curve header carries its point count of 384 in %e form. The PARAM_FREQ_ECOUT line
    // carries the freq argument 3.
    EXPECT_NE(text.find("COURBE2_RECORDER 3.840000e+02 \n"), std::string::npos);
    EXPECT_NE(text.find("PARAM_FREQ_ECOUT 3.000000e+00\n"), std::string::npos);

    int32_t freq = 0;
    tarn::Preset readAttributes;
    const PresetRecord back = readText(data, text, &freq, &readAttributes);
    EXPECT_EQ(freq, 3);
    ASSERT_EQ(readAttributes.getAttributeCount(), 1);
    for (const auto& entry : table().getRows())
    {
        const tarn::ParamDescriptor& row = entry.second;
        if (row.isCurve != 0 || row.idString == nullptr)
            continue;
        const float expected = table().getValue(row.index, original);
        const float actual = table().getValue(row.index, back);
        // Internal encoded rows are exact through the four integers; host
        // parameters are always written as plain "%e" values.
        if (row.encodedInText != 0 && row.index >= TextPresetWriter::kFirstInternalKey)
            EXPECT_EQ(actual, expected) << row.idString;
        else
            EXPECT_NEAR(actual, expected, 1e-6f * std::max(1.0f, std::fabs(expected))) << row.idString;
    }
    for (int c = 0; c < PresetRecord::kMotionCurveCount; ++c)
        for (int p = 0; p < PresetRecord::kMotionCurvePoints; ++p)
            ASSERT_NEAR(back.curves[c].points[p], original.curves[c].points[p], 1e-6f) << c << " " << p;
    // Keys without an identifier are never written.
    for (const char* absent : {"\n112 ", "COURBE1_SPARE"})
        EXPECT_EQ(text.find(absent), std::string::npos);
}

// Each case reads its text into a default record and checks one parameter.
struct ParseCase
{
    const char* what;
    std::string text;
    const char* id; // parameter checked
    float expected;
};

class TextPresetParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(TextPresetParse, ReadsWhatItCanAndSkipsTheRest)
{
    const ParseCase& c = GetParam();
    TempDataFolder data;
    const PresetRecord r = readText(data, c.text);
    tarn::ParamDescriptor row;
    ASSERT_TRUE(table().findById(c.id, row));
    EXPECT_FLOAT_EQ(table().getValue(row.index, r), c.expected) << c.what;
}

// The "unknown ids" case shows that tokens are read across a line, since VOLUME after BOGUS 7 on
// the same line is still taken. The "truncated file" case keeps the values read before an
// identifier that has no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextPresetParse,
    ::testing::Values(
        ParseCase{"header line", "Nom du fichier      : Pads\nVOLUME 2.500000e-01\n", "VOLUME", 0.25f},
        ParseCase{"comment line", "# CUT_OFF 0.9\nCUT_OFF 1.000000e-01\n", "CUT_OFF", 0.1f},
        ParseCase{"unknown ids", "BOGUS 7 VOLUME 3.000000e-01\n", "VOLUME", 0.3f},
        ParseCase{
            "Nom after the first parameter", "VOLUME 1.0e-01\nNom du fichier : Pads\nTUNE 2.0e-01\n", "TUNE", 0.2f},
        ParseCase{"encoded value written plain", "FORMANT_Q 0.75\n", "FORMANT_Q", 0.75f},
        ParseCase{"encoded value in four lines", encodedLines("FORMANT_Q", 0.3125f), "FORMANT_Q", 0.3125f},
        ParseCase{"truncated encoded value", "FORMANT_Q 5000\nFORMANT_Q 4000\n", "FORMANT_Q", 0.5f},
        ParseCase{"truncated file", "VOLUME 4.0e-01\nCUT_OFF", "VOLUME", 0.4f},
        ParseCase{"attribute without a preset ends the header", "@ATTR A=B\nVOLUME 6.0e-01\n", "VOLUME", 0.6f}));

TEST(TextPreset, AgainstTheDefaultSoundOnlyTheDifferencesAreWrittenAndReadBack)
{
    TempDataFolder data;
    const PresetRecord defaults = defaultRecord();
    PresetRecord sound = defaults;
    sound.CUT_OFF = 0.25f;
    sound.FORMANT_Q = 0.75f;       // a host parameter of an encoded row
    sound.KEYB_OSC2 = 0.0f;        // an encoded internal row
    sound.matrix[2].source = 8.0f; // one cell of a matrix slot
    sound.curves[1].points[5] = 0.5f;

    // With no attributes and freq 0, the expected text has neither an @ATTR nor a PARAM_FREQ_ECOUT
    // line.
    const std::string text = writeText(data, sound, nullptr, 0, &defaults);
    const std::string header = "Nom du fichier      : Pads\nNom de la banque    : Warm\nNom de l'instrument : Choir\n";
    ASSERT_EQ(text.rfind(header, 0), 0u);
    std::string body = text.substr(header.size());
    // The curve section is split off so that the rows before it can be compared as one exact
    // string.
    const std::string curve = body.substr(body.find("COURBE2_RECORDER"));
    body = body.substr(0, body.find("COURBE2_RECORDER"));
    // Matrix slot 2 is written as MODULATION03_INPUT. KEYB_OSC2 appears in encoded form even at 0.
    EXPECT_EQ(body,
              "CUT_OFF 2.500000e-01\nFORMANT_Q 7.500000e-01\n" + encodedLines("KEYB_OSC2", 0.0f)
                  + "MODULATION03_INPUT 8.000000e+00\n")
        << text;
    EXPECT_EQ(curve.rfind("COURBE2_RECORDER 3.840000e+02 \n", 0), 0u);
    // One changed point still writes the whole curve, 1 header line plus every point. The count
    // also shows that nothing follows the curve.
    EXPECT_EQ(std::count(curve.begin(), curve.end(), '\n'), 1 + tarn::PresetRecord::kMotionCurvePoints);

    const PresetRecord back = readText(data, text);
    for (const auto& entry : table().getRows())
    {
        if (entry.second.isCurve == 0)
        {
            // Every non-curve row must come back exactly, including the encoded internal row.
            EXPECT_EQ(table().getValue(entry.first, back), table().getValue(entry.first, sound)) << entry.first;
        }
    }
    EXPECT_EQ(std::memcmp(back.curves, sound.curves, sizeof back.curves), 0);
}

TEST(TextPreset, CurvesTakeAtMost384PointsAndSkipTheSurplus)
{
    TempDataFolder data;
    // The header declares 500 points, so the reader keeps the first 384 and skips the other 116.
    // It then resumes parsing at VOLUME.
    std::string text = "COURBE2_RECORDER 5.000000e+02 \n";
    for (int i = 0; i < 500; ++i)
        text += (i < 384 ? "2.500000e-01\n" : "9.000000e-01\n");
    text += "VOLUME 1.250000e-01\n";
    const PresetRecord r = readText(data, text);
    // COURBE2 fills curves[1], and curves[0] stays at 0.
    EXPECT_FLOAT_EQ(r.curves[1].points[0], 0.25f);
    EXPECT_FLOAT_EQ(r.curves[1].points[383], 0.25f);
    EXPECT_FLOAT_EQ(r.curves[0].points[0], 0.0f);
    EXPECT_FLOAT_EQ(r.VOLUME, 0.125f);
}

TEST(TextPreset, FreqEcoutKeepsTheIntegerPartOfAFiniteNumber)
{
    TempDataFolder data;
    int32_t freq = -1;
    // 4.7 gives 4. The second read replaces that with 0 because 1e30 lies outside the range of
    // int32_t.
    readText(data, "PARAM_FREQ_ECOUT 4.700000e+00\n", &freq);
    EXPECT_EQ(freq, 4);
    readText(data, "PARAM_FREQ_ECOUT 1e30\n", &freq);
    EXPECT_EQ(freq, 0);
}

} // namespace text_preset_test
