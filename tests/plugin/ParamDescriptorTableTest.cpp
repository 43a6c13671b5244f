/*
 * Checks ParamDescriptorTable against a written copy of its rows: each key's identifier, names,
 * storage place, steps, weight and flags. It then checks the value reads and writes those rows
 * drive on a PresetRecord, identifier and host-name lookups, parameter descriptions, route
 * weights, and the feature vectors built from weights and the modulation matrix. Each test gets a
 * freshly built table and a zeroed record filled by initDefaultPreset, so every case that writes
 * the record starts from the same defaults. One test shows that build hands every table one shared
 * copy of rows and route weights until setRouteWeight gives a table its own.
 */
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace param = tarn::param;

namespace tarn {
namespace {

// Every parameter, one line each: key | identifier | display name | host name |
// storage | steps | weight | flags. "~" is a missing text; storage is a byte
// offset, "mS.C" a matrix slot and cell, "cN" a motion curve.
const char* const kExpectedRows = R"(
0|VOLUME|General Level|Volume|444|1|0|learn cont
1|PORTAMENTO|Glide|Glide|448|1|6|learn cont
2|TUNE|Tune|Tune|452|1|0|learn cont
3|DETUNE_VOIES|Voices/Osc detune|VoicTune|456|1|2|learn cont
4|SPEED_CHORUS|Chorus Speed|SpeCho|476|1|2|learn cont
5|DEPTH_CHORUS|Chorus Depth|DepCho|480|1|2|learn cont
6|DRY_WET_CHORUS|Chorus Dry/Wet|DrWeCho|484|1|2|learn cont
7|SPEED_DELAI_LEFT|Delay Time Left|SpeDelL|496|1|2|learn cont
8|DEPTH_DELAI_LEFT|Delay FeedBack Left|DepDelL|500|1|2|learn cont
9|SPEED_DELAI_RIGHT|Delay Time Right|SpeDelR|504|1|2|learn cont
10|DEPTH_DELAI_RIGHT|Delay FeedBack Right|DepDelR|508|1|2|learn cont
11|DRY_WET_DELAI|Delay Wet|DryWeDel|512|1|2|learn cont
12|PITCH_WHEEL_CONTROL|Pitch Bend Wheel|Bend|524|1|0|cont
13|MODULATION_WHEEL_CONTROL|Modulation Wheel|Mod|528|1|0|cont
14|FOOT_WHEEL_CONTROL|Expression Pedal|exp|532|1|0|cont
15|MIXE_MODULATION|Mix Modulation|defMixModul|124|1|6|learn cont
16|FINE_OSC2|Fine Osc2|defTuneOsc2|128|1|10|learn
17|FINE_OSC3|Fine Osc3|defTuneOsc3|132|1|10|learn
18|LEVEL_OSC1|Level Osc1|defVolOsc1|136|1|10|learn cont
19|LEVEL_OSC2|Level Osc2|defVolOsc2|140|1|10|learn cont
20|LEVEL_OSC3|Level Osc3|defVolOsc3|144|1|10|learn cont
21|WIDTH_OSC1|Width Osc1|defWidtOsc1|24|1|10|learn cont
22|WIDTH_OSC2|Width Osc2|defWidtOsc2|28|1|10|learn cont
23|WIDTH_OSC3|Width Osc3|defWidtOsc3|32|1|10|learn cont
24|LEVEL_NOISE|Level Noise|defVolNoise|148|1|10|learn cont
25|LEVEL_EXT|Level Ext|defVolExt|152|1|2|learn cont
26|CUT_OFF|CutOff|defCutOff|156|1|10|learn cont
27|EMPHASIS|Emphasis|defEmphasis|160|1|10|learn cont
28|AMOUNT|Amount|defAmount|164|1|10|learn cont
29|TEMPS_ATTAQUE_VCF|VCF Attack|defAttVcf|168|1|10|learn cont
30|TEMPS_DECAY_VCF|VCF Decay|defDecVcf|172|1|6|learn cont
31|LEVEL_SUSTAIN_VCF|VCF Sustain|defSustVcf|176|1|6|learn cont
32|TEMPS_ATTAQUE_VCA|VCA Attack|defAttVca|180|1|10|learn cont
33|TEMPS_DECAY_VCA|VCA Decay|defDecVca|184|1|6|learn cont
34|LEVEL_SUSTAIN_VCA|VCA Sustain|defSustVca|188|1|6|learn cont
35|LFO_RATE|Lfo Rate|defLfoRate|432|1|6|learn cont
36|MODULATION01_AMOUNT|Amount Mod0|defMod1Am|m0.8|1|0|learn cont
37|MODULATION02_AMOUNT|Amount Mod1|defMod2Am|m1.8|1|0|learn cont
38|MODULATION03_AMOUNT|Amount Mod2|defMod3Am|m2.8|1|0|learn cont
39|MODULATION04_AMOUNT|Amount Mod3|defMod4Am|m3.8|1|0|learn cont
40|MODULATION05_AMOUNT|Amount Mod4|defMod5Am|m4.8|1|0|learn cont
41|MODULATION06_AMOUNT|Amount Mod5|defMod6Am|m5.8|1|0|learn cont
42|MODULATION07_AMOUNT|Amount Mod6|defMod7Am|m6.8|1|0|learn cont enc
43|MODULATION08_AMOUNT|Amount Mod7|defMod8Am|m7.8|1|0|learn cont enc
44|FORMANT_LISTENER_X|Vocal Filter X|vocFltrX|756|1|0|learn cont enc
45|FORMANT_LISTENER_Y|Vocal Filter Y|vocFltrY|760|1|0|learn cont enc
46|FORMANT_DRY_WET|Vocal Filter Dry/wet|VocDW|748|1|0|learn cont enc
47|FORMANT_Q|Vocal Filter resonance|VocQ|752|1|0|learn cont enc
100|ON_GLIDE|Glide On|~|460|1|0|learn cont
101|ON_RELEASE|Release On|~|464|1|0|learn cont
102|PEDAL_GLIDE|Pedal Glide|~|468|1|0|cont
103|PEDAL_RELEASE|Pedal Release|~|472|1|0|cont
104|ON_A440||~|588|1|0|cont
105|ARP_MODE|Arpegiator Mode|~|536|1|6|learn cont
106|ARP_SPEED|Arpegiator Speed|~|540|1|2|learn cont
107|ARP_SYNC|Arpegiator Sync|~|544|1|2|learn cont
108|ARP_HOLD|Arpegiator Hold|~|548|1|2|learn cont
109|ARP_OCTAVE|Arpegiator Octave |~|552|1|6|learn cont
110|ARP_PLAY|Arpegiator Play|~|556|1|10|learn cont
111|ARP_REPEAT|Arpegiator Repeat|~|560|1|2|learn cont
113|ON_CHORUS|Chorus On|~|488|1|2|learn cont
114|TYPE_CHORUS|Chorus Type|~|492|1|2|cont
115|ON_DELAI|Delay On|~|516|1|2|learn cont
116|SYNC_DELAI|Delay Sync|~|520|1|2|learn cont
117|PITCH_BEND_COARSE|PitchBend Coarse |~|568|1|0|cont
118|PITCH_BEND_ACTIF|~|~|572|1|0|cont
119|TRAPPE_MODUL|~|~|564|1|0|cont
120|~|~|~|576|1|0|cont
121|~|~|~|580|1|0|cont
122|~|~|~|584|1|0|cont
123|RANGE_OSC1|Range Osc1|~|0|1|10|learn cont
124|RANGE_OSC2|Range Osc2|~|4|1|10|learn cont
125|RANGE_OSC3|Range Osc3|~|8|1|10|learn cont
126|WAVE_OSC1|Wave Osc1|~|12|1|10|learn cont
127|WAVE_OSC2|Wave Osc2|~|16|1|10|learn cont
128|WAVE_OSC3|Wave Osc3|~|20|1|10|learn cont
129|ACCORD_OSC2|Coarse Osc2|~|36|1|10|learn
130|ACCORD_OSC3|Coarse Osc3|~|40|1|10|learn
131|KEYB_OSC3|Osc3 Keyb. Ctrl.|~|44|1|6|learn cont
132|MODUL_OSC|Osc. Modulation|~|48|1|6|learn cont
133|SYNCHRO_OSC1|Sync. Osc1=>Osc2|~|52|1|6|learn cont
134|ON_OSC1|Osc1 On|~|56|1|0|learn cont
135|ON_OSC2|Osc2 On|~|60|1|0|learn cont
136|ON_OSC3|Osc3 On|~|64|1|0|learn cont
137|ON_NOISE|Noise On|~|68|1|0|learn cont
138|ON_EXT|Ext. On|~|72|1|0|learn cont
139|ON_ROSE|Pink Noise|~|76|1|0|learn cont
140|MODUL_FILTRE|Filter Modulation|~|80|1|6|learn cont
141|KEYB_FOLLOW1_ON|Keyb. Follow1|~|84|1|6|learn cont
142|KEYB_FOLLOW2_ON|Keyb. Follow2|~|88|1|6|learn cont
143|MODE_ZONE||~|92|2|0|cont
144|MODE_LEGATO|Legato On|~|100|1|6|learn cont
145|POLY_ON|Poly On|~|104|1|0|learn cont
146|UNISSON_ON|Unison On|~|108|1|6|learn cont
147|NBR_VOIES||~|112|9|0.6666667|cont
148|CANAL_MIDI||~|96|0|0|cont
149|SOFT_DIST|Soft Clipping|~|116|1|6|learn cont
150|LFO_WAVE|Wave Lfo|~|436|1|6|learn cont
151|LFO_SYNC|Lfo Sync|~|440|1|0|learn cont
152|KEYB_OSC2|Osc2 Keyb. Ctrl.|~|740|1|6|learn cont enc
153|FORMANT_A_X|Vocal Filter 'A' X|~|764|1|0|learn cont
154|FORMANT_A_Y|Vocal Filter 'A' Y|~|768|1|0|learn cont
155|FORMANT_E_X|Vocal Filter 'E' X|~|772|1|0|learn cont
156|FORMANT_E_Y|Vocal Filter 'E' Y|~|776|1|0|learn cont
157|FORMANT_I_X|Vocal Filter 'I' X|~|780|1|0|learn cont
158|FORMANT_I_Y|Vocal Filter 'I' Y|~|784|1|0|learn cont
159|FORMANT_O_X|Vocal Filter 'O' X|~|788|1|0|learn cont
160|FORMANT_O_Y|Vocal Filter 'O' Y|~|792|1|0|learn cont
161|FORMANT_U_X|Vocal Filter 'U' X|~|796|1|0|learn cont
162|FORMANT_U_Y|Vocal Filter 'U' Y|~|800|1|0|learn cont
163|FORMANT_LFO_RATE|Vocal Filter Lfo Rate|~|808|1|0|learn cont enc
164|FORMANT_LFO_ON|Vocal Filter Lfo On|~|812|1|0|learn cont
165|LFO_WAVE_EXT|Wave Lfo|~|7184|1|6|learn cont
166|ON_FORMANT_FILTER|~|~|804|1|0|cont
167|ON_MOTION_RECORDER|~|~|816|1|0|cont
168|MODULATION01_OUTPUT|~|~|m0.0|35|0|cont
169|MODULATION01_INPUT|~|~|m0.4|15|0|cont
170|MODULATION02_OUTPUT|~|~|m1.0|35|0|cont
171|MODULATION02_INPUT|~|~|m1.4|15|0|cont
172|MODULATION03_OUTPUT|~|~|m2.0|35|0|cont
173|MODULATION03_INPUT|~|~|m2.4|15|0|cont
174|MODULATION04_OUTPUT|~|~|m3.0|35|0|cont
175|MODULATION04_INPUT|~|~|m3.4|15|0|cont
176|MODULATION05_OUTPUT|~|~|m4.0|35|0|cont
177|MODULATION05_INPUT|~|~|m4.4|15|0|cont
178|MODULATION06_OUTPUT|~|~|m5.0|35|0|cont
179|MODULATION06_INPUT|~|~|m5.4|15|0|cont
180|MODULATION07_OUTPUT|~|~|m6.0|35|0|cont enc
181|MODULATION07_INPUT|~|~|m6.4|15|0|cont enc
182|MODULATION08_OUTPUT|~|~|m7.0|35|0|cont enc
183|MODULATION08_INPUT|~|~|m7.4|15|0|cont enc
187|COURBE1_RECORDER|~|~|c1|1|0|cont curve
188|COURBE1_DEST|~|~|2356|1|0|cont enc
189|COURBE1_START|~|~|2360|1|0|cont enc
190|COURBE1_STOP|~|~|2364|1|0|cont enc
191|~|~|~|2368|1|0|cont
192|~|~|~|2372|1|0|cont
193|COURBE1_LOOP|~|~|2376|1|0|cont
194|COURBE1_QUANT|~|~|2380|1|0|cont
195|COURBE1_SPEED|Read Speed Ratio #1|~|2384|1|0|learn cont
196|COURBE1_READ|~|~|2388|1|0|cont
197|~|~|~|2392|1|0|cont
198|COURBE1_AMOUNT|Modulation Amount #1|~|2396|1|0|learn cont
199|COURBE2_RECORDER|~|~|c2|1|0|cont curve
200|COURBE2_DEST|~|~|3936|1|0|cont enc
201|COURBE2_START|~|~|3940|1|0|cont enc
202|COURBE2_STOP|~|~|3944|1|0|cont enc
203|~|~|~|3948|1|0|cont
204|~|~|~|3952|1|0|cont
205|COURBE2_LOOP|~|~|3956|1|0|cont
206|COURBE2_QUANT|~|~|3960|1|0|cont
207|COURBE2_SPEED|Read Speed Ratio #2|~|3964|1|0|learn cont
208|COURBE2_READ|~|~|3968|1|0|cont
209|~|~|~|3972|1|0|cont
210|COURBE2_AMOUNT|Modulation Amount #2|~|3976|1|0|learn cont
211|COURBE3_RECORDER|~|~|c3|1|0|cont curve
212|COURBE3_DEST|~|~|5516|1|0|cont enc
213|COURBE3_START|~|~|5520|1|0|cont enc
214|COURBE3_STOP|~|~|5524|1|0|cont enc
215|~|~|~|5528|1|0|cont
216|~|~|~|5532|1|0|cont
217|COURBE3_LOOP|~|~|5536|1|0|cont
218|COURBE3_QUANT|~|~|5540|1|0|cont
219|COURBE3_SPEED|Read Speed Ratio #3|~|5544|1|0|learn cont
220|COURBE3_READ|~|~|5548|1|0|cont
221|~|~|~|5552|1|0|cont
222|COURBE3_AMOUNT|Modulation Amount #3|~|5556|1|0|learn cont
223|COURBE4_RECORDER|~|~|c4|1|0|cont curve
224|COURBE4_DEST|~|~|7096|1|0|cont enc
225|COURBE4_START|~|~|7100|1|0|cont enc
226|COURBE4_STOP|~|~|7104|1|0|cont enc
227|~|~|~|7108|1|0|cont
228|~|~|~|7112|1|0|cont
229|COURBE4_LOOP|~|~|7116|1|0|cont
230|COURBE4_QUANT|~|~|7120|1|0|cont
231|COURBE4_SPEED|Read Speed Ratio|~|7124|1|0|learn cont
232|COURBE4_READ|~|~|7128|1|0|cont
233|~|~|~|7132|1|0|cont
234|COURBE4_AMOUNT|Modulation Amount|~|7136|1|0|learn cont
)";

// One parsed line of kExpectedRows. Storage stays text because it is a byte offset, a matrix slot
// and cell, or a curve number, and it is decoded only where it is compared.
struct ExpectedRow
{
    int key;
    std::string id, display, host, storage;
    // Parsed with stof; weight must be a float to carry fractions such as 0.6666667 at key 147.
    float steps;
    float weight;
    // Space-separated words among learn, cont, enc and curve; order does not matter because each
    // lookup scans the whole list.
    std::string flags;
};

// Cuts the line at each separator with getline. Empty cells between separators survive, so
// "104|ON_A440||~" yields an empty display cell, but a separator at the very end yields no
// trailing empty cell, so a row whose last column were empty would count only 7 cells.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream stream(line);
    while (std::getline(stream, cell, separator))
        cells.push_back(cell);
    return cells;
}

// Parses kExpectedRows into rows. The raw string starts with a newline, so its empty first line is
// skipped; a line without exactly 8 cells fails the test and is dropped, so stoi and stof below
// never see a short row.
std::vector<ExpectedRow> expectedRows()
{
    std::vector<ExpectedRow> rows;
    std::istringstream lines(kExpectedRows);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        const std::vector<std::string> cells = split(line, '|');
        EXPECT_EQ(cells.size(), 8u) << line;
        if (cells.size() != 8)
            continue;
        // Columns map in order: key, id, display, host, storage, steps, weight, flags; stoi and
        // stof throw on non-numeric text.
        rows.push_back({std::stoi(cells[0]),
                        cells[1],
                        cells[2],
                        cells[3],
                        cells[4],
                        std::stof(cells[5]),
                        std::stof(cells[6]),
                        cells[7]});
    }
    return rows;
}

// Compares a possibly null C string with a table cell. "~" demands nullptr; anything else,
// including an empty cell, demands a non-null string with exactly that text. ASSERT_NE returns
// only from this helper, so the caller's loop goes on with the next field.
void expectText(const char* actual, const std::string& expected, const std::string& what)
{
    if (expected == "~")
        EXPECT_EQ(actual, nullptr) << what;
    else
    {
        ASSERT_NE(actual, nullptr) << what;
        EXPECT_EQ(std::string(actual), expected) << what;
    }
}

class ParamDescriptorTableTest : public ::testing::Test
{
protected:
    // build fills the table before any test reads it; the record is zeroed first so any bytes
    // initDefaultPreset does not write hold 0.
    void SetUp() override
    {
        table.build();
        std::memset(&record, 0, sizeof(record));
        initDefaultPreset(record);
    }

    ParamDescriptorTable table;
    PresetRecord record;
};

TEST_F(ParamDescriptorTableTest, EveryRowHoldsItsTableValues)
{
    const std::vector<ExpectedRow> expected = expectedRows();
    // 179 rows: keys 0-47 (48), 100-111 (12), 113-183 (71) and 187-234 (48).
    ASSERT_EQ(expected.size(), 179u);
    ASSERT_EQ(table.getRows().size(), 179u);

    // Walks the table's rows and the expected rows in step, so a missing or extra key shows up as
    // an iteration-order failure at the first mismatch.
    auto row = table.getRows().begin();
    for (const ExpectedRow& want : expected)
    {
        ASSERT_NE(row, table.getRows().end());
        const ParamDescriptor& got = row->second;
        const std::string what = "key " + std::to_string(want.key);
        EXPECT_EQ(row->first, want.key) << "iteration order at " << what;
        EXPECT_EQ(got.index, want.key) << what;
        expectText(got.idString, want.id, what + " id");
        expectText(got.displayName, want.display, what + " display");
        expectText(got.hostName, want.host, what + " host");

        // Exactly one storage form applies per row and the others stay -1: "m3.8" gives slot 3 and
        // cell 8, "c2" gives slot 2, "448" gives offset 448. Only single-digit slots and cells
        // decode correctly this way.
        int offset = -1, slot = -1, cell = -1;
        if (want.storage[0] == 'm')
        {
            slot = want.storage[1] - '0';
            cell = want.storage[3] - '0';
        }
        else if (want.storage[0] == 'c')
            slot = want.storage[1] - '0';
        else
            offset = std::stoi(want.storage);
        EXPECT_EQ(got.recordOffset, offset) << what;
        EXPECT_EQ(got.slot, slot) << what;
        EXPECT_EQ(got.cellOffset, cell) << what;
        // stepCount is compared exactly; weight uses EXPECT_FLOAT_EQ, which allows a few ULPs for
        // fractions such as 0.6666667.
        EXPECT_EQ(got.stepCount, want.steps) << what;
        EXPECT_FLOAT_EQ(got.weight, want.weight) << what;

        const std::vector<std::string> flags = split(want.flags, ' ');
        // 1 if the word appears among the row's flags, else 0.
        auto has = [&](const char* flag) {
            for (const std::string& f : flags)
                if (f == flag)
                    return 1;
            return 0;
        };
        EXPECT_EQ(got.learnable, has("learn")) << what;
        EXPECT_EQ(got.continuous, has("cont")) << what;
        EXPECT_EQ(got.encodedInText, has("enc")) << what;
        EXPECT_EQ(got.isCurve, has("curve")) << what;
        ++row;
    }
}

TEST_F(ParamDescriptorTableTest, IterationRunsThroughTheKeyBlocks)
{
    // Builds the expected ascending key list around the gaps 48-99, 112 and 184-186, which must
    // yield no rows.
    std::vector<int> want;
    for (int key = 0; key <= 47; ++key)
        want.push_back(key);
    for (int key = 100; key <= 111; ++key)
        want.push_back(key);
    for (int key = 113; key <= 183; ++key)
        want.push_back(key);
    for (int key = 187; key <= 234; ++key)
        want.push_back(key);
    std::vector<int> got;
    for (const auto& entry : table.getRows())
        got.push_back(entry.first);
    EXPECT_EQ(got, want);
}

// Values stored through the table land on the record field that owns them.
TEST_F(ParamDescriptorTableTest, ValuesGoThroughTheirRecordPlaces)
{
    // Pairs a key with the record field its row must address; the matrix and curve cases check
    // that slot and cell reach the right array element.
    struct Case
    {
        int key;
        float* place;
    };
    const Case cases[] = {
        {0, &record.VOLUME},
        {26, &record.CUT_OFF},
        {34, &record.LEVEL_SUSTAIN_VCA},
        {36, &record.matrix[0].amount},
        {43, &record.matrix[7].amount},
        {47, &record.FORMANT_Q},
        {122, &record.presetPosition},
        {148, &record.CANAL_MIDI},
        {152, &record.KEYB_OSC2},
        {165, &record.LFO_WAVE_EXT},
        {168, &record.matrix[0].destination},
        {169, &record.matrix[0].source},
        {183, &record.matrix[7].source},
        {188, &record.curves[0].settings.destination},
        {197, &record.curves[0].settings.recordState},
        {226, &record.curves[3].settings.stop},
        {234, &record.curves[3].settings.amount},
    };
    for (const Case& c : cases)
    {
        // Each key writes 0.25 plus itself, e.g. 26.25 for key 26, so a value landing on another
        // case's field cannot match by accident; getValue must read back the same float.
        table.setValue(c.key, 0.25f + static_cast<float>(c.key), record);
        EXPECT_EQ(*c.place, 0.25f + static_cast<float>(c.key)) << "key " << c.key;
        EXPECT_EQ(table.getValue(c.key, record), *c.place) << "key " << c.key;
    }

    // Every non-curve row stays inside the record and no two rows share a float.
    std::vector<int> owner(sizeof(PresetRecord) / 4, -1);
    // owner maps each 4-byte word of the record to the key stored there. Curve rows report
    // valueOffset -1. Every other row must be 4-aligned, lie inside the record and claim an
    // unclaimed word, so no two keys alias one float.
    for (const auto& entry : table.getRows())
    {
        const int offset = entry.second.valueOffset();
        if (entry.second.isCurve)
        {
            EXPECT_EQ(offset, -1);
            continue;
        }
        ASSERT_GE(offset, 0) << entry.first;
        ASSERT_LE(offset + 4, static_cast<int>(sizeof(PresetRecord))) << entry.first;
        EXPECT_EQ(offset % 4, 0) << entry.first;
        EXPECT_EQ(owner[offset / 4], -1) << "keys " << owner[offset / 4] << " and " << entry.first;
        owner[offset / 4] = entry.first;
    }
}

TEST_F(ParamDescriptorTableTest, MatrixCellsAndCurveRows)
{
    // A byte snapshot shows that writing a curve recorder row changes nothing, and reading it
    // gives 0.
    unsigned char before[sizeof(PresetRecord)];
    std::memcpy(before, &record, sizeof(record));
    table.setValue(param::curve(0, param::COURBE_RECORDER), 0.75f, record);
    EXPECT_EQ(std::memcmp(before, &record, sizeof(record)), 0);
    EXPECT_EQ(table.getValue(param::curve(0, param::COURBE_RECORDER), record), 0.0f);

    // Raw bytes pin the layout: matrix slot 0's input cell (key 169, "m0.4") must sit at byte 196
    // and its amount cell ("m0.8") at byte 200, whatever the struct members are named.
    table.setValue(param::matrixInput(0), 4.0f, record);
    float atByte196;
    std::memcpy(&atByte196, reinterpret_cast<unsigned char*>(&record) + 196, 4);
    EXPECT_EQ(atByte196, 4.0f);

    const float amount = 0.625f;
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + 200, &amount, 4);
    EXPECT_EQ(table.getValue(param::matrixAmount(0), record), 0.625f);

    // Absent keys read 0 and store nothing.
    for (int key : {-1, 48, 99, 112, 184, 185, 186, 235, 300, 70000})
    {
        // Each key here lies in a gap or outside the key range; afterwards byte 196 still holds
        // 4.0, so none of these writes landed on that cell.
        table.setValue(key, 9.0f, record);
        EXPECT_EQ(table.getValue(key, record), 0.0f) << key;
    }
    std::memcpy(&atByte196, reinterpret_cast<unsigned char*>(&record) + 196, 4);
    EXPECT_EQ(atByte196, 4.0f);
}

TEST_F(ParamDescriptorTableTest, NamesForHostAndEditor)
{
    // Without a size argument getHostName uses kHostNameCapacity. Key 15's host name differs from
    // its display name, key 100 has no host name and gets "param 100", and absent key 112 gives an
    // empty string.
    char text[ParamDescriptorTable::kHostNameCapacity];
    table.getHostName(0, text);
    EXPECT_STREQ(text, "Volume");
    table.getHostName(15, text);
    EXPECT_STREQ(text, "defMixModul");
    table.getHostName(100, text);
    EXPECT_STREQ(text, "param 100");
    table.getHostName(112, text);
    EXPECT_STREQ(text, "");

    // Every host parameter has its name, copied whole.
    for (int key = 0; key < 48; ++key)
    {
        // getDescriptor fills a copy of the row; for all 48 host keys the copied text must equal
        // the row's hostName.
        ParamDescriptor row;
        ASSERT_TRUE(table.getDescriptor(key, row));
        table.getHostName(key, text);
        EXPECT_STREQ(text, row.hostName) << key;
    }

    // A small buffer is never overrun and always terminated.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    char guard = 'g';
    // A size of 4 copies three characters of "defMixModul" plus a terminator into small[0..3];
    // small[4] keeping 'x' shows nothing was written past the given size.
    table.getHostName(15, small, 4);
    EXPECT_STREQ(small, "def");
    EXPECT_EQ(small[4], 'x');
    EXPECT_EQ(guard, 'g');

    // getDisplayName yields an empty string rather than null for a row with an empty name and for
    // identifiers without a row, and keeps trailing spaces as stored.
    EXPECT_STREQ(table.getDisplayName(param::ON_A440), "");
    EXPECT_STREQ(table.getDisplayName(param::BANK_SELECT), "");
    EXPECT_STREQ(table.getDisplayName(param::FREQ_ECOUT), "");
    EXPECT_STREQ(table.getDisplayName(param::ARP_OCTAVE), "Arpegiator Octave ");
    EXPECT_STREQ(table.getDisplayName(param::PITCH_BEND_COARSE), "PitchBend Coarse ");

    // Learnable follows the "learn" flag: key 12 carries only "cont", so it is false.
    EXPECT_TRUE(table.isLearnable(param::VOLUME));
    EXPECT_FALSE(table.isLearnable(param::PITCH_WHEEL_CONTROL));
    EXPECT_FALSE(table.isLearnable(param::FREQ_ECOUT));
}

TEST_F(ParamDescriptorTableTest, LookupsByIdentifier)
{
    // result is findIndexById's return: -1 for a plain row, -100 for an "enc" row, -(curve+1) for
    // curve recorders (-2 for curve 1, -3 for 2, -5 for 4), and 0 when no row matches. For curves
    // and misses, index keeps its -7 sentinel.
    struct Case
    {
        const char* name;
        int result;
        int index; // -7: left untouched
    };
    // Matching is exact, so a lower-case name or one with a trailing space fails. An empty name
    // finds key 120, the first row without an identifier, with result -1.
    const Case cases[] = {
        {"VOLUME", -1, 0},
        {"MODULATION07_AMOUNT", -100, 42},
        {"COURBE2_RECORDER", -3, -7},
        {"COURBE1_RECORDER", -2, -7},
        {"COURBE4_RECORDER", -5, -7},
        {"PARAM_FREQ_ECOUT", 0, -7},
        {"volume", 0, -7},
        {"VOLUME ", 0, -7},
        {"", -1, 120},
        {"LFO_WAVE_EXT", -1, 165},
        {"COURBE3_DEST", -100, 212},
    };
    for (const Case& c : cases)
    {
        int index = -7;
        EXPECT_EQ(table.findIndexById(c.name, index), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }

    ParamDescriptor row;
    // findById copies the row on success and returns false for an unknown identifier.
    EXPECT_TRUE(table.findById("CUT_OFF", row));
    EXPECT_EQ(row.index, 26);
    EXPECT_FALSE(table.findById("NOPE", row));

    // storeValueById writes through the row's record place; a curve recorder identifier and an
    // unknown one must leave every byte unchanged.
    table.storeValueById("CUT_OFF", 0.125f, record);
    EXPECT_EQ(record.CUT_OFF, 0.125f);
    unsigned char before[sizeof(PresetRecord)];
    std::memcpy(before, &record, sizeof(record));
    table.storeValueById("COURBE1_RECORDER", 0.5f, record);
    table.storeValueById("UNKNOWN", 0.5f, record);
    EXPECT_EQ(std::memcmp(before, &record, sizeof(record)), 0);
}

TEST_F(ParamDescriptorTableTest, DescribeParameter)
{
    // These values let the host-range cases show that describeParameter reads the current record.
    record.matrix[6].amount = 0.375f;
    record.VOLUME = 0.25f;
    // A value of -99 marks a case where describeParameter must not write value. With hostRange
    // false, numbers are shifted by 100, so 87 reaches key 187 and 20 reaches key 120.
    struct Case
    {
        int number;
        bool hostRange;
        const char* id;
        float value; // -99: not written
        int result;
    };
    // Curve recorders report their curve number (1 or 4) as value and return 384, "enc" rows
    // return 100, and others return 0. Number 12 outside host range gives PARAM_FREQ_ECOUT with
    // the passed-in 7 as value; absent keys give an empty id and leave value alone.
    const Case cases[] = {
        {12, false, "PARAM_FREQ_ECOUT", 7.0f, 0},
        {84, false, "", -99.0f, 0},
        {85, false, "", -99.0f, 0},
        {86, false, "", -99.0f, 0},
        {87, false, "COURBE1_RECORDER", 1.0f, 384},
        {123, false, "COURBE4_RECORDER", 4.0f, 384},
        {0, true, "VOLUME", 0.25f, 0},
        {42, true, "MODULATION07_AMOUNT", 0.375f, 100},
        {20, false, "", 0.0f, 0}, // key 120 has no identifier
        {48, true, "", -99.0f, 0},
    };
    for (const Case& c : cases)
    {
        const char* id = "unset";
        const char* label = "unset";
        float value = -99.0f;
        // label comes back as "None" in every case, absent keys included.
        EXPECT_EQ(table.describeParameter(c.number, c.hostRange, record, 7, id, value, label), c.result) << c.number;
        EXPECT_STREQ(id, c.id) << c.number;
        EXPECT_EQ(value, c.value) << c.number;
        EXPECT_STREQ(label, "None") << c.number;
    }
}

TEST_F(ParamDescriptorTableTest, RouteWeights)
{
    // Route keys combine two numbers as first*1000 + second, as setRouteWeight(3, 1, ...) landing
    // at 3001 shows. The test expects 180 weighted routes, with none at 3000 or at the listed
    // 1000-range keys.
    const auto& routes = table.getRouteWeights();
    EXPECT_EQ(routes.size(), 180u);
    ASSERT_EQ(routes.count(8013), 1u);
    EXPECT_EQ(routes.at(8013), 5.0f);
    EXPECT_EQ(routes.count(3000), 0u);
    EXPECT_EQ(routes.at(0), 7.0f);
    EXPECT_EQ(routes.at(11009), 6.0f);
    EXPECT_EQ(routes.at(2033), 7.0f);
    for (int missing : {10, 21, 23, 32, 34, 35})
        EXPECT_EQ(routes.count(1000 + missing), 0u) << missing;
    EXPECT_EQ(table.countWeightedRoutes(), 180);

    // Labels are quoted "MX_aa_bb" names in ascending key order, so 8013 appears as MX_08_13. The
    // last label "MX_11_33" with its quotes is 10 characters, and size minus its position being 10
    // shows it ends the string.
    const std::string labels = table.routeWeightLabels();
    EXPECT_EQ(labels.rfind("\"MX_00_00\", \"MX_00_01\"", 0), 0u);
    EXPECT_NE(labels.find("\"MX_08_13\""), std::string::npos);
    EXPECT_EQ(labels.size() - labels.rfind("\"MX_11_33\""), 10u);
}

TEST_F(ParamDescriptorTableTest, BuiltTablesShareOneCopyAndAChangedTableKeepsItsOwn)
{
    // An unbuilt table exposes an empty row set. After build, both tables return the very same row
    // and route-weight objects, so build does not make a per-table copy.
    ParamDescriptorTable other;
    EXPECT_TRUE(other.getRows().empty()) << "nothing before build";
    other.build();
    EXPECT_EQ(&other.getRows(), &table.getRows()) << "the process's one copy";
    EXPECT_EQ(&other.getRouteWeights(), &table.getRouteWeights());

    // A snapshot of the built weights, taken before any change, to show later that table keeps
    // them.
    const std::map<int32_t, float> built = table.getRouteWeights();
    // setRouteWeight adds route 3001 to other alone: other now has one more route and still the
    // 179 shared rows, while table's weights equal the snapshot.
    other.setRouteWeight(3, 1, 2.5f);
    EXPECT_EQ(other.getRouteWeights().at(3001), 2.5f);
    EXPECT_EQ(other.getRouteWeights().size(), built.size() + 1);
    EXPECT_EQ(other.getRows().size(), 179u);
    EXPECT_EQ(table.getRouteWeights(), built) << "the others keep theirs";

    // Copying a table that owns its weights gives the copy separate weights, so changing the copy
    // leaves other at 2.5. setParameterWeights afterwards keeps both the custom 3001 and the built
    // 8013 weights.
    ParamDescriptorTable copy = other;
    copy.setRouteWeight(3, 1, 9.0f);
    EXPECT_EQ(copy.getRouteWeights().at(3001), 9.0f);
    EXPECT_EQ(other.getRouteWeights().at(3001), 2.5f) << "a copy changes only itself";
    other.setParameterWeights();
    EXPECT_EQ(other.getRouteWeights().at(3001), 2.5f);
    EXPECT_EQ(other.getRouteWeights().at(8013), 5.0f);
}

TEST_F(ParamDescriptorTableTest, FeaturesFollowWeightsAndMatrix)
{
    // 63 rows have a nonzero weight. The id list follows key order and starts at PORTAMENTO
    // (weight 6) and DETUNE_VOIES (weight 2) because VOLUME and TUNE weigh 0.
    EXPECT_EQ(table.countWeightedParameters(), 63);
    const std::string ids = table.weightedParameterIdList();
    EXPECT_EQ(ids.rfind("\"PORTAMENTO\", \"DETUNE_VOIES\"", 0), 0u);
    EXPECT_NE(ids.find("\"NBR_VOIES\""), std::string::npos);

    record.PORTAMENTO = 0.5f;
    std::vector<float> features;
    table.appendParameterFeatures(features, record);
    ASSERT_EQ(features.size(), 63u);
    // Features follow the same order, so features[0] is PORTAMENTO's weight 6 times its value 0.5,
    // which is 3.
    EXPECT_FLOAT_EQ(features[0], 6.0f * 0.5f);

    // Slots 2 and 5 both route LFO (8) to cutoff (11).
    record.matrix[2] = {11.0f, 8.0f, 0.25f};
    record.matrix[5] = {11.0f, 8.0f, 0.5f};
    record.matrix[9] = {11.0f, 8.0f, 0.5f}; // spare slot: not part of the matrix
    std::vector<float> routes;
    // With TRAPPE_MODUL at 1 matrix amounts count. The test indexes the 180 features as 30 per
    // source, so lfoToCutoff = 3*30 + 10 = 100.
    record.TRAPPE_MODUL = 1.0f;
    table.appendRouteFeatures(routes, record);
    ASSERT_EQ(routes.size(), 180u);
    const int lfoToCutoff = 3 * 30 + 10; // fourth source, eleventh kept destination
    // Both slots add, 0.25 + 0.5 = 0.75, and the total over all 180 features is also 0.75, so slot
    // 9 and every other route added nothing.
    EXPECT_FLOAT_EQ(routes[lfoToCutoff], 0.75f);
    float total = 0.0f;
    for (float r : routes)
        total += r;
    EXPECT_FLOAT_EQ(total, 0.75f);

    routes.clear();
    // With TRAPPE_MODUL at 0 the same matrix contributes nothing to that route.
    record.TRAPPE_MODUL = 0.0f;
    table.appendRouteFeatures(routes, record);
    EXPECT_FLOAT_EQ(routes[lfoToCutoff], 0.0f);
}

} // namespace
} // namespace tarn
