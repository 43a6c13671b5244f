// The VST layer's dispatcher: opcode arguments reach the right virtual
// operation, host indices and pointers are checked, and no exception leaves
// the C entry points.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"

namespace {

// Answers only the version query (2400) and returns 0 for everything else.
intptr_t quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// Records each call that reaches it; the three throwing overrides check that the entry points
// catch exceptions. It has 3 programs and 4 parameters, as the index checks below bear out.
class RecordingEffect : public vst::AudioEffectX
{
public:
    RecordingEffect() : AudioEffectX(&quietHost, 3, 4) {}

    void setSampleRate(float rate) override { rates.push_back(rate); }
    void setBlockSize(vst::VstInt32 size) override { blockSizes.push_back(size); }
    void resume() override { ++resumes; }
    void suspend() override { ++suspends; }
    void setProgram(vst::VstInt32 program) override { programs.push_back(program); }
    void setParameter(vst::VstInt32 index, float) override { parameterIndices.push_back(index); }
    bool setBypass(bool) override { throw std::runtime_error("bypass"); }
    void processReplacing(float**, float**, vst::VstInt32) override { throw std::bad_alloc(); }
    float getParameter(vst::VstInt32) override { throw std::logic_error("get"); }

    std::vector<float> rates;
    std::vector<vst::VstInt32> blockSizes;
    std::vector<vst::VstInt32> programs;
    std::vector<vst::VstInt32> parameterIndices;
    int resumes = 0;
    int suspends = 0;
};

intptr_t call(vst::AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

} // namespace

TEST(AudioEffectDispatch, OpcodeArgumentsReachTheirOperations)
{
    RecordingEffect effect;
    vst::AEffect* e = effect.getAeffect();
    call(e, vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(e, vst::effSetBlockSize, 0, 256);
    // Block size travels in value and rate in opt, and both setters are called, giving the second
    // entry in each list.
    call(e, vst::effSetBlockSizeAndSampleRate, 0, 128, nullptr, 96000.0f);
    // Both mains-on calls count, giving 2 resumes against 1 suspend.
    call(e, vst::effMainsChanged, 0, 1);
    call(e, vst::effMainsChanged, 0, 1);
    call(e, vst::effMainsChanged, 0, 0);
    EXPECT_EQ(effect.rates, (std::vector<float>{48000.0f, 96000.0f}));
    EXPECT_EQ(effect.blockSizes, (std::vector<vst::VstInt32>{256, 128}));
    EXPECT_EQ(effect.resumes, 2);
    EXPECT_EQ(effect.suspends, 1);
    EXPECT_EQ(call(e, vst::effGetVstVersion), 2400);
}

TEST(AudioEffectDispatch, HostIndicesAndPointersAreChecked)
{
    RecordingEffect effect;
    vst::AEffect* e = effect.getAeffect();
    // 1 << 40 does not fit in 32 bits; if only its low bits were used it would become 0 and add a
    // second 0, so it has to be refused.
    for (intptr_t program : {intptr_t{-1}, intptr_t{0}, intptr_t{2}, intptr_t{3}, intptr_t{1} << 40})
        call(e, vst::effSetProgram, 0, program);
    EXPECT_EQ(effect.programs, (std::vector<vst::VstInt32>{0, 2}));
    // Parameters arrive through the record's own setParameter pointer, not the dispatcher; only 0
    // and 3 fall inside the 4 parameters.
    for (int32_t index : {-1, 0, 3, 4, 1000})
        e->setParameter(e, index, 0.5f);
    EXPECT_EQ(effect.parameterIndices, (std::vector<vst::VstInt32>{0, 3}));
    // A null pointer with a nonzero size must give 0 rather than be read.
    EXPECT_EQ(call(e, vst::effSetChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(call(e, vst::effEditGetRect, 0, 0, nullptr), 0);
    EXPECT_EQ(call(e, vst::effCanDo, 0, 0, nullptr), 0);
    // A record that is not a plug-in's is refused.
    vst::AEffect foreign{};
    // A zero-initialised record and a null one both get 0 rather than the version.
    EXPECT_EQ(effect.getAeffect()->dispatcher(&foreign, vst::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.getAeffect()->dispatcher(nullptr, vst::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
}

TEST(AudioEffectDispatch, NoExceptionLeavesTheEntryPoints)
{
    RecordingEffect effect;
    vst::AEffect* e = effect.getAeffect();
    // setBypass throws runtime_error, and the dispatcher turns that into 0.
    EXPECT_EQ(call(e, vst::effSetBypass, 0, 1), 0);
    float left[4] = {};
    float right[4] = {};
    float* outputs[2] = {left, right};
    // processReplacing throws bad_alloc, which must not leave the C entry point.
    EXPECT_NO_THROW(e->processReplacing(e, nullptr, outputs, 4));
    // getParameter throws logic_error, and the entry point gives 0.0f instead.
    EXPECT_EQ(e->getParameter(e, 1), 0.0f);
}

TEST(AudioEffectDispatch, EditorRegistrationSetsTheFlag)
{
    RecordingEffect effect;
    EXPECT_EQ(effect.getAeffect()->flags & vst::effFlagsHasEditor, 0);
    // Constructing the editor against the effect is all it takes to set the has-editor flag
    // checked next.
    new vst::AEffEditor(&effect); // owned and deleted by the effect
    EXPECT_NE(effect.getAeffect()->flags & vst::effFlagsHasEditor, 0);
    EXPECT_NE(effect.getEditor(), nullptr);
}
