// An IEngineControl that records every call in order, for tables of what a
// parameter or MIDI event sends to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineCommand.h"
#include "plugin/road/IEngineControl.h"

namespace tarn::test {

// One recorded engine call. Only the fields of its kind are filled and the rest keep the defaults
// below, so an unused field reads -1, 0 or empty.
struct EngineCall
{
    enum Kind
    {
        kCommand,
        kConnect,
        kDisconnect,
        kSetter
    };
    Kind kind = kCommand;
    int32_t type = 0;      // command code
    EngineCommand command; // the record as sent
    int32_t source = -1;   // routing
    int32_t destination = -1;
    // Filled by commands, from the command's own voice, and by routing calls. It stays -1 for
    // setters.
    int32_t voice = -1;
    std::string setter; // direct setter name
    int32_t index = -1; // track or point
    int32_t which = -1; // loop point 0 start, 1 end
    float value = 0.0f;
};

class RecordingEngineControl : public IEngineControl
{
public:
    // Public, so a test can index the raw sequence directly as well as use the filters below.
    std::vector<EngineCall> calls;

    // The only way records are removed.
    void clear() { calls.clear(); }
    // Commands sent with exactly this code, in sending order.
    std::vector<EngineCall> commands(int32_t type) const;
    std::vector<EngineCall> ofKind(EngineCall::Kind kind) const;
    // Setter calls whose recorded name equals `name` exactly, such as "setMotionLoop".
    std::vector<EngineCall> setters(const std::string& name) const;
    // Command codes in the order sent, each run of equal codes given once.
    std::vector<int32_t> commandOrder() const;

    // Only records the command; nothing is forwarded to an engine.
    void send(EngineCommand& command, int32_t type) override;
    int32_t connect(int32_t source, int32_t destination, int32_t voice) override;
    void disconnect(int32_t destination, int32_t source, int32_t voice) override;
    // Each override records its own method name as a literal. Track or point numbers go into
    // index, and calls without one record index -1.
    void setMotionAmount(int32_t track, float value) override { setter("setMotionAmount", track, -1, value); }
    void setMotionLoopPoint(int32_t track, int32_t which, float value) override
    {
        setter("setMotionLoopPoint", track, which, value);
    }
    void setMotionLoop(int32_t track, float value) override { setter("setMotionLoop", track, -1, value); }
    void setMotionQuantize(int32_t track, float steps) override { setter("setMotionQuantize", track, -1, steps); }
    void setMotionRead(int32_t track, float value) override { setter("setMotionRead", track, -1, value); }
    void setMotionSpeed(int32_t track, float value) override { setter("setMotionSpeed", track, -1, value); }
    void setMotionRecord(int32_t track, float value) override { setter("setMotionRecord", track, -1, value); }
    // Only the call and its track are recorded. The curve's contents are never read, and value is
    // 0.
    void setMotionCurve(int32_t track, float*) override { setter("setMotionCurve", track, -1, 0.0f); }
    void feedMotionRecorders(int32_t parameter, float value) override
    {
        setter("feedMotionRecorders", parameter, -1, value);
    }
    void setMotionRecorderOn(float value) override { setter("setMotionRecorderOn", -1, -1, value); }
    // Calls without a value record 0.0f.
    void clearMotionPlayheads() override { setter("clearMotionPlayheads", -1, -1, 0.0f); }
    // The integer switch is stored as a float, so on = 1 records 1.0f.
    void setFormantOn(int32_t on) override { setter("setFormantOn", -1, -1, static_cast<float>(on)); }
    void setFormantMix(float value) override { setter("setFormantMix", -1, -1, value); }
    void setFormantResonance(float value) override { setter("setFormantResonance", -1, -1, value); }
    void setFormantLfoRate(float value) override { setter("setFormantLfoRate", -1, -1, value); }
    void setFormantLfoOn(float value) override { setter("setFormantLfoOn", -1, -1, value); }
    void setFormantPointX(int32_t point, float value) override { setter("setFormantPointX", point, -1, value); }
    void setFormantPointY(int32_t point, float value) override { setter("setFormantPointY", point, -1, value); }

private:
    // The one filter behind commands, ofKind and setters. Match is any callable taking a const
    // EngineCall& and returning bool.
    template <typename Match>
    std::vector<EngineCall> matching(Match match) const;
    // Shared by connect and disconnect, which differ only in the kind they pass.
    void route(EngineCall::Kind kind, int32_t source, int32_t destination, int32_t voice);
    void setter(const char* name, int32_t index, int32_t which, float value);
};

} // namespace tarn::test
