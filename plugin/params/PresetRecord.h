#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarn {

// The complete state of one sound: every parameter value, the modulation
// matrix, the four motion curves with their settings, the category path, the
// name, the sound attributes and the control-map id. It is a flat 7188-byte
// block, used byte for byte as program, state chunk and preset image, so every
// field sits at a fixed offset (checked below). Little-endian 32-bit floats;
// parameter floats hold normalized values 0..1 unless noted.
//
// Threads: the record has no lock. Each parameter access is one aligned 32-bit
// load or store, so the audio thread, host automation and the editor may all
// touch it; whole-record copies are plain byte copies by the owner.
struct PresetRecord
{
    static constexpr int kMatrixSlotCount = 20; // 8 with parameters, 12 spare
    static constexpr int kMotionCurveCount = 4;
    static constexpr int kMotionCurvePoints = 384;
    static constexpr int kCategoryPathSize = 98;
    static constexpr int kNameSize = 50;
    static constexpr int kSoundAttributeCount = 10;

    // One modulation-matrix slot: whole numbers stored as floats.
    struct MatrixSlot
    {
        float destination; // MatrixDestination value 0-35, 32 = off
        float source;      // MatrixSource value 0-15, 12 = off
        float amount;      // 0..1
    };

    // The settings that follow each motion curve's points.
    struct MotionCurveSettings
    {
        float destination; // MatrixDestination value, 32 = off
        float start;       // loop start, -1..1
        float stop;        // loop end, -1..1
        float spare3;
        float spare4;
        float loop;
        float quantize;
        float speed;
        float read;
        float recordState;
        float amount;
    };

    struct MotionCurve
    {
        float points[kMotionCurvePoints];
        MotionCurveSettings settings;
    };

    float RANGE_OSC1;
    float RANGE_OSC2;
    float RANGE_OSC3;
    float WAVE_OSC1;
    float WAVE_OSC2;
    float WAVE_OSC3;
    float WIDTH_OSC1;
    float WIDTH_OSC2;
    float WIDTH_OSC3;
    float ACCORD_OSC2;
    float ACCORD_OSC3;
    float KEYB_OSC3;
    float MODUL_OSC;
    float SYNCHRO_OSC1;
    float ON_OSC1;
    float ON_OSC2;
    float ON_OSC3;
    float ON_NOISE;
    float ON_EXT;
    float ON_ROSE;
    float MODUL_FILTRE;
    float KEYB_FOLLOW1_ON;
    float KEYB_FOLLOW2_ON;
    float MODE_ZONE;  // 0, 1 or 2
    float CANAL_MIDI; // MIDI channel 0-16, 0 = all
    float MODE_LEGATO;
    float POLY_ON;
    float UNISSON_ON;
    float NBR_VOIES; // 0-9
    float SOFT_DIST;
    float spareFloat120; // travels with the record, belongs to no parameter
    float MIXE_MODULATION;
    float FINE_OSC2;
    float FINE_OSC3;
    float LEVEL_OSC1;
    float LEVEL_OSC2;
    float LEVEL_OSC3;
    float LEVEL_NOISE;
    float LEVEL_EXT;
    float CUT_OFF;
    float EMPHASIS;
    float AMOUNT;
    float TEMPS_ATTAQUE_VCF;
    float TEMPS_DECAY_VCF;
    float LEVEL_SUSTAIN_VCF;
    float TEMPS_ATTAQUE_VCA;
    float TEMPS_DECAY_VCA;
    float LEVEL_SUSTAIN_VCA;
    MatrixSlot matrix[kMatrixSlotCount];
    float LFO_RATE;
    float LFO_WAVE;
    float LFO_SYNC;
    float VOLUME;
    float PORTAMENTO;
    float TUNE;
    float DETUNE_VOIES;
    float ON_GLIDE;
    float ON_RELEASE;
    float PEDAL_GLIDE;
    float PEDAL_RELEASE;
    float SPEED_CHORUS;
    float DEPTH_CHORUS;
    float DRY_WET_CHORUS;
    float ON_CHORUS;
    float TYPE_CHORUS;
    float SPEED_DELAI_LEFT;
    float DEPTH_DELAI_LEFT;
    float SPEED_DELAI_RIGHT;
    float DEPTH_DELAI_RIGHT;
    float DRY_WET_DELAI;
    float ON_DELAI;
    float SYNC_DELAI;
    float PITCH_WHEEL_CONTROL;
    float MODULATION_WHEEL_CONTROL;
    float FOOT_WHEEL_CONTROL;
    float ARP_MODE;
    float ARP_SPEED;
    float ARP_SYNC;
    float ARP_HOLD;
    float ARP_OCTAVE;
    float ARP_PLAY;
    float ARP_REPEAT;
    float TRAPPE_MODUL;
    float PITCH_BEND_COARSE;
    float PITCH_BEND_ACTIF;
    float bankPosition;    // current bank index / bank count
    float subBankPosition; // current sub-bank index / count
    float presetPosition;  // current preset index / count
    float ON_A440;
    char categoryPath[kCategoryPathSize]; // "bank/sub-bank/preset", byte 97 always 0
    char name[kNameSize];                 // NUL-terminated
    float KEYB_OSC2;
    float spareSwitch744; // no parameter; quantized to 0 or 1 with the switches
    float FORMANT_DRY_WET;
    float FORMANT_Q;
    float FORMANT_LISTENER_X;
    float FORMANT_LISTENER_Y;
    float FORMANT_A_X;
    float FORMANT_A_Y;
    float FORMANT_E_X;
    float FORMANT_E_Y;
    float FORMANT_I_X;
    float FORMANT_I_Y;
    float FORMANT_O_X;
    float FORMANT_O_Y;
    float FORMANT_U_X;
    float FORMANT_U_Y;
    float ON_FORMANT_FILTER;
    float FORMANT_LFO_RATE;
    float FORMANT_LFO_ON;
    float ON_MOTION_RECORDER;
    MotionCurve curves[kMotionCurveCount];
    float soundAttributes[kSoundAttributeCount];
    int32_t controlMapId;
    float LFO_WAVE_EXT; // negative: derive from LFO_WAVE (fixLegacyLfoWave)
};

static_assert(sizeof(PresetRecord::MatrixSlot) == 12, "matrix slot is 12 bytes");
static_assert(sizeof(PresetRecord::MotionCurveSettings) == 44, "curve settings are 11 floats");
static_assert(sizeof(PresetRecord::MotionCurve) == 1580, "curve points then settings");
static_assert(sizeof(PresetRecord) == 7188, "the record is 7188 bytes");
static_assert(std::is_standard_layout<PresetRecord>::value && std::is_trivially_copyable<PresetRecord>::value,
              "the record is copied and addressed as plain bytes");

#define TARN_RECORD_OFFSET(field, offset)                                                                              \
    static_assert(offsetof(PresetRecord, field) == (offset), #field " sits at byte " #offset)
TARN_RECORD_OFFSET(RANGE_OSC1, 0);
TARN_RECORD_OFFSET(RANGE_OSC2, 4);
TARN_RECORD_OFFSET(RANGE_OSC3, 8);
TARN_RECORD_OFFSET(WAVE_OSC1, 12);
TARN_RECORD_OFFSET(WAVE_OSC2, 16);
TARN_RECORD_OFFSET(WAVE_OSC3, 20);
TARN_RECORD_OFFSET(WIDTH_OSC1, 24);
TARN_RECORD_OFFSET(WIDTH_OSC2, 28);
TARN_RECORD_OFFSET(WIDTH_OSC3, 32);
TARN_RECORD_OFFSET(ACCORD_OSC2, 36);
TARN_RECORD_OFFSET(ACCORD_OSC3, 40);
TARN_RECORD_OFFSET(KEYB_OSC3, 44);
TARN_RECORD_OFFSET(MODUL_OSC, 48);
TARN_RECORD_OFFSET(SYNCHRO_OSC1, 52);
TARN_RECORD_OFFSET(ON_OSC1, 56);
TARN_RECORD_OFFSET(ON_OSC2, 60);
TARN_RECORD_OFFSET(ON_OSC3, 64);
TARN_RECORD_OFFSET(ON_NOISE, 68);
TARN_RECORD_OFFSET(ON_EXT, 72);
TARN_RECORD_OFFSET(ON_ROSE, 76);
TARN_RECORD_OFFSET(MODUL_FILTRE, 80);
TARN_RECORD_OFFSET(KEYB_FOLLOW1_ON, 84);
TARN_RECORD_OFFSET(KEYB_FOLLOW2_ON, 88);
TARN_RECORD_OFFSET(MODE_ZONE, 92);
TARN_RECORD_OFFSET(CANAL_MIDI, 96);
TARN_RECORD_OFFSET(MODE_LEGATO, 100);
TARN_RECORD_OFFSET(POLY_ON, 104);
TARN_RECORD_OFFSET(UNISSON_ON, 108);
TARN_RECORD_OFFSET(NBR_VOIES, 112);
TARN_RECORD_OFFSET(SOFT_DIST, 116);
TARN_RECORD_OFFSET(spareFloat120, 120);
TARN_RECORD_OFFSET(MIXE_MODULATION, 124);
TARN_RECORD_OFFSET(FINE_OSC2, 128);
TARN_RECORD_OFFSET(FINE_OSC3, 132);
TARN_RECORD_OFFSET(LEVEL_OSC1, 136);
TARN_RECORD_OFFSET(LEVEL_OSC2, 140);
TARN_RECORD_OFFSET(LEVEL_OSC3, 144);
TARN_RECORD_OFFSET(LEVEL_NOISE, 148);
TARN_RECORD_OFFSET(LEVEL_EXT, 152);
TARN_RECORD_OFFSET(CUT_OFF, 156);
TARN_RECORD_OFFSET(EMPHASIS, 160);
TARN_RECORD_OFFSET(AMOUNT, 164);
TARN_RECORD_OFFSET(TEMPS_ATTAQUE_VCF, 168);
TARN_RECORD_OFFSET(TEMPS_DECAY_VCF, 172);
TARN_RECORD_OFFSET(LEVEL_SUSTAIN_VCF, 176);
TARN_RECORD_OFFSET(TEMPS_ATTAQUE_VCA, 180);
TARN_RECORD_OFFSET(TEMPS_DECAY_VCA, 184);
TARN_RECORD_OFFSET(LEVEL_SUSTAIN_VCA, 188);
TARN_RECORD_OFFSET(matrix, 192);
TARN_RECORD_OFFSET(LFO_RATE, 432);
TARN_RECORD_OFFSET(LFO_WAVE, 436);
TARN_RECORD_OFFSET(LFO_SYNC, 440);
TARN_RECORD_OFFSET(VOLUME, 444);
TARN_RECORD_OFFSET(PORTAMENTO, 448);
TARN_RECORD_OFFSET(TUNE, 452);
TARN_RECORD_OFFSET(DETUNE_VOIES, 456);
TARN_RECORD_OFFSET(ON_GLIDE, 460);
TARN_RECORD_OFFSET(ON_RELEASE, 464);
TARN_RECORD_OFFSET(PEDAL_GLIDE, 468);
TARN_RECORD_OFFSET(PEDAL_RELEASE, 472);
TARN_RECORD_OFFSET(SPEED_CHORUS, 476);
TARN_RECORD_OFFSET(DEPTH_CHORUS, 480);
TARN_RECORD_OFFSET(DRY_WET_CHORUS, 484);
TARN_RECORD_OFFSET(ON_CHORUS, 488);
TARN_RECORD_OFFSET(TYPE_CHORUS, 492);
TARN_RECORD_OFFSET(SPEED_DELAI_LEFT, 496);
TARN_RECORD_OFFSET(DEPTH_DELAI_LEFT, 500);
TARN_RECORD_OFFSET(SPEED_DELAI_RIGHT, 504);
TARN_RECORD_OFFSET(DEPTH_DELAI_RIGHT, 508);
TARN_RECORD_OFFSET(DRY_WET_DELAI, 512);
TARN_RECORD_OFFSET(ON_DELAI, 516);
TARN_RECORD_OFFSET(SYNC_DELAI, 520);
TARN_RECORD_OFFSET(PITCH_WHEEL_CONTROL, 524);
TARN_RECORD_OFFSET(MODULATION_WHEEL_CONTROL, 528);
TARN_RECORD_OFFSET(FOOT_WHEEL_CONTROL, 532);
TARN_RECORD_OFFSET(ARP_MODE, 536);
TARN_RECORD_OFFSET(ARP_SPEED, 540);
TARN_RECORD_OFFSET(ARP_SYNC, 544);
TARN_RECORD_OFFSET(ARP_HOLD, 548);
TARN_RECORD_OFFSET(ARP_OCTAVE, 552);
TARN_RECORD_OFFSET(ARP_PLAY, 556);
TARN_RECORD_OFFSET(ARP_REPEAT, 560);
TARN_RECORD_OFFSET(TRAPPE_MODUL, 564);
TARN_RECORD_OFFSET(PITCH_BEND_COARSE, 568);
TARN_RECORD_OFFSET(PITCH_BEND_ACTIF, 572);
TARN_RECORD_OFFSET(bankPosition, 576);
TARN_RECORD_OFFSET(subBankPosition, 580);
TARN_RECORD_OFFSET(presetPosition, 584);
TARN_RECORD_OFFSET(ON_A440, 588);
TARN_RECORD_OFFSET(categoryPath, 592);
TARN_RECORD_OFFSET(name, 690);
TARN_RECORD_OFFSET(KEYB_OSC2, 740);
TARN_RECORD_OFFSET(spareSwitch744, 744);
TARN_RECORD_OFFSET(FORMANT_DRY_WET, 748);
TARN_RECORD_OFFSET(FORMANT_Q, 752);
TARN_RECORD_OFFSET(FORMANT_LISTENER_X, 756);
TARN_RECORD_OFFSET(FORMANT_LISTENER_Y, 760);
TARN_RECORD_OFFSET(FORMANT_A_X, 764);
TARN_RECORD_OFFSET(FORMANT_A_Y, 768);
TARN_RECORD_OFFSET(FORMANT_E_X, 772);
TARN_RECORD_OFFSET(FORMANT_E_Y, 776);
TARN_RECORD_OFFSET(FORMANT_I_X, 780);
TARN_RECORD_OFFSET(FORMANT_I_Y, 784);
TARN_RECORD_OFFSET(FORMANT_O_X, 788);
TARN_RECORD_OFFSET(FORMANT_O_Y, 792);
TARN_RECORD_OFFSET(FORMANT_U_X, 796);
TARN_RECORD_OFFSET(FORMANT_U_Y, 800);
TARN_RECORD_OFFSET(ON_FORMANT_FILTER, 804);
TARN_RECORD_OFFSET(FORMANT_LFO_RATE, 808);
TARN_RECORD_OFFSET(FORMANT_LFO_ON, 812);
TARN_RECORD_OFFSET(ON_MOTION_RECORDER, 816);
TARN_RECORD_OFFSET(curves[0].points, 820);
TARN_RECORD_OFFSET(curves[0].settings, 2356);
TARN_RECORD_OFFSET(curves[1].points, 2400);
TARN_RECORD_OFFSET(curves[1].settings, 3936);
TARN_RECORD_OFFSET(curves[2].points, 3980);
TARN_RECORD_OFFSET(curves[2].settings, 5516);
TARN_RECORD_OFFSET(curves[3].points, 5560);
TARN_RECORD_OFFSET(curves[3].settings, 7096);
TARN_RECORD_OFFSET(soundAttributes, 7140);
TARN_RECORD_OFFSET(controlMapId, 7180);
TARN_RECORD_OFFSET(LFO_WAVE_EXT, 7184);
#undef TARN_RECORD_OFFSET

// The operations below neither allocate nor lock; they may run on any thread
// that currently owns the record (the audio thread included).

// The VST limit of a program name, terminator included.
constexpr std::size_t kHostProgramNameSize = 24;

// Writes the default sound: name "defaut", twenty matrix slots (32, 12, 0.5),
// four empty curves with default settings, control-map id 0, LFO_WAVE_EXT -1.
// The category path, CANAL_MIDI, the spare float at 120, the three position
// floats, the sound attributes and the name bytes after its NUL are left alone.
void initDefaultPreset(PresetRecord& record);

// Derives LFO_WAVE_EXT from LFO_WAVE when it is negative (older sounds).
void fixLegacyLfoWave(PresetRecord& record);

// True when any point of motion curve `track` (0-3) differs from 0; false for
// any other track number. NaN points do not count.
bool curveHasPoints(const PresetRecord& record, int track);

// Quantizes KEYB_OSC2 and the spare switch at 744 to 0 or 1, then normalizeSwitches.
void normalizePresetRecord(PresetRecord& record);

// Quantizes the switch parameters and couples the oscillator and noise
// on-switches with their levels.
void normalizeSwitches(PresetRecord& record);

// Copies the record's name into a host program-name text of
// kHostProgramNameSize bytes: at most 23 characters and the terminator.
void copyProgramNameToHost(const PresetRecord& record, char* text);

// Stores a host's program name: at most 49 characters are kept, always
// terminated; a null text stores the empty name.
void storeProgramNameFromHost(PresetRecord& record, const char* text);

} // namespace tarn
