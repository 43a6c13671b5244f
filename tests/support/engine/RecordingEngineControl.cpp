/*
 * Each IEngineControl call becomes one EngineCall appended to `calls` in arrival order. The query
 * methods filter that list by kind, command code or setter name through one private matcher.
 * Records pile up across events until clear() empties the list.
 */
#include "tests/support/engine/RecordingEngineControl.h"

namespace tarn::test {

// Returns the matching records in recording order, or an empty list when none match.
template <typename Match>
std::vector<EngineCall> RecordingEngineControl::matching(Match match) const
{
    std::vector<EngineCall> found;
    for (const EngineCall& call : calls)
        if (match(call))
            found.push_back(call);
    return found;
}

std::vector<EngineCall> RecordingEngineControl::commands(int32_t type) const
{
    return matching([&](const EngineCall& call) { return call.kind == EngineCall::kCommand && call.type == type; });
}

std::vector<EngineCall> RecordingEngineControl::ofKind(EngineCall::Kind kind) const
{
    return matching([&](const EngineCall& call) { return call.kind == kind; });
}

std::vector<EngineCall> RecordingEngineControl::setters(const std::string& name) const
{
    return matching([&](const EngineCall& call) { return call.kind == EngineCall::kSetter && call.setter == name; });
}

std::vector<int32_t> RecordingEngineControl::commandOrder() const
{
    std::vector<int32_t> order;
    for (const EngineCall& call : calls)
        if (call.kind == EngineCall::kCommand && (order.empty() || order.back() != call.type))
            order.push_back(call.type);
    return order;
}

void RecordingEngineControl::send(EngineCommand& command, int32_t type)
{
    EngineCall call;
    call.kind = EngineCall::kCommand;
    call.type = type;
    // The command record is kept by value in the EngineCall, and its voice is copied into the
    // shared voice field so routing and command records can be filtered alike.
    call.command = command;
    call.voice = command.voice;
    calls.push_back(call);
}

int32_t RecordingEngineControl::connect(int32_t source, int32_t destination, int32_t voice)
{
    route(EngineCall::kConnect, source, destination, voice);
    // Always reports 0, so the caller goes on as if the route had been made.
    return 0;
}

void RecordingEngineControl::disconnect(int32_t destination, int32_t source, int32_t voice)
{
    // disconnect receives destination before source while route takes source first. The swap here
    // makes both routing kinds fill the same fields the same way.
    route(EngineCall::kDisconnect, source, destination, voice);
}

void RecordingEngineControl::route(EngineCall::Kind kind, int32_t source, int32_t destination, int32_t voice)
{
    EngineCall call;
    call.kind = kind;
    call.source = source;
    call.destination = destination;
    call.voice = voice;
    calls.push_back(call);
}

void RecordingEngineControl::setter(const char* name, int32_t index, int32_t which, float value)
{
    // A setter leaves source, destination, voice and type at their defaults, and `which` is -1
    // unless the caller passes one.
    EngineCall call;
    call.kind = EngineCall::kSetter;
    call.setter = name;
    call.index = index;
    call.which = which;
    call.value = value;
    calls.push_back(call);
}

} // namespace tarn::test
