/*
 * Drives MidiNRPNHandler with controller sequences and compares what its listener hears against a
 * table. The cases cover NRPN and RPN selection, data entry, the pitch-bend range, and controllers
 * the parser does not handle. handleController's return value says whether the parser consumed a
 * message.
 */
#include "presets/nrpn/MidiNRPNHandler.h"
#include "presets/nrpn/MidiNRPNListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

struct Report
{
    char kind; // 'n' NRPN, 'b' bend range
    int a;
    int b;
    bool operator==(const Report& o) const { return kind == o.kind && a == o.a && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Report& r) { return os << r.kind << "(" << r.a << "," << r.b << ")"; }

// Records every callback in order, so a whole sequence can be compared at once.
struct RecordingListener : MidiNRPNListener
{
    void nrpnReceived(int number, int value) override { reports.push_back({'n', number, value}); }
    void pitchBendRangeReceived(int semitones) override { reports.push_back({'b', semitones, 0}); }
    std::vector<Report> reports;
};

struct Message
{
    int controller;
    int value;
    bool consumed;
};

struct SequenceCase
{
    const char* what;
    std::vector<Message> messages;
    std::vector<Report> reports;
};

// Controllers 99 and 98 select an NRPN's MSB and LSB, 101 and 100 select an RPN's, and 6 sends
// data entry. The number reported is MSB*128+LSB: 3 and 10 give 394, and an unset half stays 127,
// so MSB 3 alone gives 511. 127/127 is the null NRPN, which reports nothing. RPN 0/0 reports the
// bend range capped at 96, so 100 reports 96. Selecting a byte of one kind resets the other pair,
// so 99 0 after RPN 0/0 reports 0*128+127 = 127.
const SequenceCase kSequences[] = {
    {"complete NRPN, then a second data entry to the same number",
     {{99, 3, true}, {98, 10, true}, {6, 64, true}, {6, 65, true}},
     {{'n', 394, 64}, {'n', 394, 65}}},
    {"NRPN with only its MSB set keeps LSB 127", {{99, 3, true}, {6, 1, true}}, {{'n', 511, 1}}},
    {"NRPN with only its LSB set keeps MSB 127", {{98, 0, true}, {6, 7, true}}, {{'n', 127 * 128, 7}}},
    {"null NRPN reports nothing but is consumed", {{99, 127, true}, {98, 127, true}, {6, 5, true}}, {}},
    {"RPN 0/0 is the bend range, clamped to 96",
     {{101, 0, true}, {100, 0, true}, {6, 100, true}, {6, 12, true}, {6, 96, true}, {6, 0, true}},
     {{'b', 96, 0}, {'b', 12, 0}, {'b', 96, 0}, {'b', 0, 0}}},
    {"RPN 0/1 (fine tuning) reports nothing", {{101, 0, true}, {100, 1, true}, {6, 40, true}}, {}},
    {"selecting an RPN byte nulls the NRPN pair", {{99, 3, true}, {98, 10, true}, {101, 0, true}, {6, 9, true}}, {}},
    {"selecting an NRPN byte nulls the RPN pair",
     {{101, 0, true}, {100, 0, true}, {99, 0, true}, {6, 9, true}},
     {{'n', 127, 9}}},
    {"data-entry fine is consumed and reports nothing", {{99, 1, true}, {98, 2, true}, {38, 50, true}}, {}},
    {"fresh parser: data entry reports nothing", {{6, 64, true}}, {}},
    {"controllers outside the parser pass through and change nothing",
     {{99, 1, true},
      {98, 2, true},
      {7, 100, false},
      {96, 1, false},
      {97, 1, false},
      {0, 1, false},
      {127, 0, false},
      {6, 3, true}},
     {{'n', 130, 3}}},
};

TEST(MidiNRPNHandler, SequencesReportAndConsumeAsTheirTableSays)
{
    for (const auto& sequence : kSequences)
    {
        // Labels every failure in this iteration with the case's description.
        SCOPED_TRACE(sequence.what);
        RecordingListener listener;
        // Each case gets a fresh handler, so no selection carries over from the case before.
        MidiNRPNHandler parser(&listener);

        for (const auto& message : sequence.messages)
            EXPECT_EQ(parser.handleController(message.controller, message.value), message.consumed)
                << "controller " << message.controller;

        EXPECT_EQ(listener.reports, sequence.reports);
    }
}

TEST(MidiNRPNHandler, WithoutListenerStillConsumes)
{
    // With no listener every parser controller is still consumed, and controller 74 still passes
    // through.
    MidiNRPNHandler parser(nullptr);
    for (const int controller : {101, 100, 6, 99, 98, 6, 38})
        EXPECT_TRUE(parser.handleController(controller, 0));
    EXPECT_FALSE(parser.handleController(74, 0));
}

} // namespace
} // namespace tarn
