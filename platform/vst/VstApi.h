// The binary interface between a VST 2.4 host and a plug-in on 64-bit Linux:
// the effect record, the entry and callback signatures, the dispatcher and
// host-callback opcodes, and the records passed through them. Layouts use the
// platform's natural alignment, as hosts built with GCC or Clang expect.
//
// Threads: declarations only; AudioEffect and AudioEffectX say which thread calls what.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared early because the callback types below take a pointer to it.
struct AEffect;

using HostCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);
using DispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);
using SetParameterProc = void (*)(AEffect* effect, VstInt32 index, float value);
using GetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Packs four characters into 32 bits, the first in the highest byte: 'A','B','C','D' gives
// 0x41424344. Where char is signed, a character above 127 sign-extends into the higher bytes, so
// only 7-bit characters pack cleanly.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d)
{
    return (static_cast<VstInt32>(a) << 24) | (static_cast<VstInt32>(b) << 16) | (static_cast<VstInt32>(c) << 8)
           | static_cast<VstInt32>(d);
}

// Written by the AudioEffect constructor and zeroed by its destructor; objectOf accepts a record
// only while it matches.
constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');
// The default answer of AudioEffectX::getVstVersion.
constexpr VstInt32 kVstVersion = 2400;

// The record the host holds; its field order and sizes are pinned by the assertions at the end,
// and changing either breaks every host.
struct AEffect
{
    VstInt32 magic;
    // Sits at offset 8, not 4: the pointer aligns to 8, leaving 4 bytes of padding after magic.
    DispatcherProc dispatcher;
    ProcessProc process; // accumulating form, deprecated by hosts but still called by some
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    VstInt32 numPrograms;
    // Filled from the constructor's count; it also bounds isParameterIndex.
    VstInt32 numParams;
    VstInt32 numInputs;
    // The default processReplacing clears this many output buffers.
    VstInt32 numOutputs;
    // Bits from the effect-flags enum, changed only through setFlag; 4 bytes of padding follow, so
    // resvd1 lands at 64.
    VstInt32 flags;
    VstIntPtr resvd1; // free for the host
    VstIntPtr resvd2;
    // Set through setInitialDelay.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    // Set to 1.0 by the AudioEffect constructor.
    float ioRatio;
    void* object; // the plug-in object behind this record
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    // Pads the record to 192 bytes: processDoubleReplacing ends at 136, and 136 + 56 = 192.
    char future[56];
};

// Effect flags.
enum : VstInt32
{
    // setEditor keeps this bit in step with the editor pointer.
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    // Bits 6 and 7 have no name here; isSynth sets this bit and getPlugCategory reads it.
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum : VstInt32
{
    effOpen = 0,
    // Never reaches a dispatcher member: dispatchEffectClass closes and deletes the object and
    // answers 1.
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    // No dispatcher case handles 16 to 18, 20 or 21; they fall to the default and answer 0.
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    // Answered with a fixed fourCharCode value by AudioEffect::dispatcher.
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    // No case handles 28, 31, 32 or 36 to 42 either; all answer 0.
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    // Handled by AudioEffectX as block size then sample rate from one call.
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    // 46, 53, 54, 56 and 57 have no case and answer 0.
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    // 69, 70 and 73 to 76 have no case and answer 0.
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    // value carries kVstProcessPrecision32 or kVstProcessPrecision64.
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host-callback opcodes (plug-in to host).
enum : VstInt32
{
    // Sent by setParameterAutomated with the index in index and the value in opt.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // No opcode 5 is defined; wantEvents sends its filter in value.
    audioMasterWantMidi = 6,
    // The host's answer is a pointer to a VstTimeInfo, which getTimeInfo returns.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    // sizeWindow sends the width in index and the height in value.
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    // These two write into the caller's buffer, which getHostVendorString and getHostProductString
    // empty first.
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    // The query text travels in ptr.
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// String capacities the host provides (including the terminating zero).
enum : VstInt32
{
    // 24 bytes including the zero, so a program name holds at most 23 visible characters.
    kVstMaxProgNameLen = 24,
    // Parameter labels, displays and names get 8 bytes: at most 7 characters.
    kVstMaxParamStrLen = 8,
    // The 64-byte capacity the host-string helpers expect of their buffer.
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    // Sizes the label of VstPinProperties, as kVstMaxShortLabelLen sizes its short label.
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
};

// Values count up from 0, so kPlugCategSynth is 2 and kPlugCategGenerator is 11.
enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
};

// Events.
enum : VstInt32
{
    // The tag in each event's type field; it tells which record to read the event as.
    kVstMidiType = 1,
    kVstSysExType = 6
};
enum : VstInt32
{
    kVstMidiEventIsRealtime = 1
};

// The common 32-byte shape of every event: the specific records share its first four fields, so
// type can be read here before the pointer is cast.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // 16 bytes of payload after 16 bytes of header, giving 32.
    char data[16];
};

struct VstEvents
{
    // 4 bytes of padding follow, putting reserved at 8 and events at 16.
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2]; // the host allocates numEvents entries
};

// Six 32-bit fields (24 bytes) plus eight single bytes make 32, the same size as VstEvent.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Five 32-bit fields take 20 bytes; 4 bytes of padding put resvd1 at 24, sysexDump at 32 and
// resvd2 at 40, 48 in all.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// Time information.
enum : VstInt32
{
    // Bits 4 and 5 have no name; the valid bits say which VstTimeInfo fields hold data.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    // getTimeInfo's filter is built from these valid bits.
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// Eight doubles (64 bytes) and six 32-bit fields (24 bytes) make the asserted 88.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Holds the transport and valid bits above.
    VstInt32 flags;
};

// Pin properties.
enum : VstInt32
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// 64 + 4 + 4 + 8 + 48 = 128 bytes, as asserted.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

struct VstParameterProperties; // never filled by this plug-in
struct VstSpeakerArrangement;  // never filled by this plug-in
// Used only through pointers, so no layout is needed here.
struct MidiProgramName;
struct MidiProgramCategory;
struct MidiKeyName;

// Editor rectangle in pixels.
struct ERect
{
    // Four 16-bit edges, 8 bytes; width is right minus left, so left 0 and right 400 gives 400
    // pixels.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// A key as effEditKeyDown and effEditKeyUp carry it: the character (index),
// a virtual key (value) and the modifier bits (opt).
struct VstKeyCode
{
    VstInt32 character;
    unsigned char virt;     // a VstVirtualKey, 0 for a plain character
    unsigned char modifier; // VstModifierKey bits
};

enum VstModifierKey : unsigned char
{
    // Bits combine: shift with control is 9.
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};

// The virtual keys of the interface (the ones this plug-in produces or reads).
enum VstVirtualKey : unsigned char
{
    // Values have gaps: 3, 5, 8 and 17 to 20 have no name here.
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
    // So F12 is 51.
    VKEY_F1 = 40, // F1 to F12 follow one by one
};

// canDo answers.
enum : VstInt32
{
    // AudioEffectX::canDo answers kCanDoDontKnow unless overridden.
    kCanDoYes = 1,
    kCanDoNo = -1,
    kCanDoDontKnow = 0
};

enum : VstInt32
{
    // setProcessPrecision receives one of these in value.
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

// The layout real 64-bit hosts were built against.
static_assert(sizeof(void*) == 8, "the plug-in targets 64-bit hosts");
// Offset 8 confirms the 4-byte pad after magic.
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
// 64 rather than 60 confirms the pad after flags.
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
// 192 matches the sum that future pads to.
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
// VstEvent and VstMidiEvent must stay the same size so one can be read as the other.
static_assert(sizeof(VstEvent) == 32 && sizeof(VstMidiEvent) == 32, "event layout");
static_assert(sizeof(VstMidiSysexEvent) == 48, "sysex layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(sizeof(ERect) == 8, "ERect layout");

} // namespace vst
