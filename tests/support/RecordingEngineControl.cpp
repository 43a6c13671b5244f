/*
 * Logs each engine call (command, connect, disconnect, setter) as an EngineCall appended to calls,
 * in call order, without acting on it; the query methods filter that log for tests. connect
 * answers 0 every time.
 */
#include "tests/support/RecordingEngineControl.h"

namespace tarntest {

std::vector<EngineCall> RecordingEngineControl::commands(int32_t type) const {
  std::vector<EngineCall> found;
  for (const EngineCall& call : calls)
    if (call.kind == EngineCall::kCommand && call.type == type) found.push_back(call);
  return found;
}

std::vector<EngineCall> RecordingEngineControl::ofKind(EngineCall::Kind kind) const {
  std::vector<EngineCall> found;
  for (const EngineCall& call : calls)
    if (call.kind == kind) found.push_back(call);
  return found;
}

std::vector<EngineCall> RecordingEngineControl::setters(const std::string& name) const {
  std::vector<EngineCall> found;
  for (const EngineCall& call : calls)
    if (call.kind == EngineCall::kSetter && call.setter == name) found.push_back(call);
  return found;
}

// Collapses runs of one command type, ignoring other kinds between them: 3, connect, 3, 5, 3 give
// 3, 5, 3.
std::vector<int32_t> RecordingEngineControl::commandOrder() const {
  std::vector<int32_t> order;
  for (const EngineCall& call : calls)
    if (call.kind == EngineCall::kCommand && (order.empty() || order.back() != call.type))
      order.push_back(call.type);
  return order;
}

void RecordingEngineControl::send(EngineCommand& command, int32_t type) {
  EngineCall call;
  call.kind = EngineCall::kCommand;
  call.type = type;
  call.command = command;
  // The voice is read from the command, so command entries carry a voice just as connect and
  // disconnect entries do.
  call.voice = command.voice;
  calls.push_back(call);
}

int32_t RecordingEngineControl::connect(int32_t source, int32_t destination, int32_t voice) {
  EngineCall call;
  call.kind = EngineCall::kConnect;
  call.source = source;
  call.destination = destination;
  call.voice = voice;
  calls.push_back(call);
  return 0;
}

// Arguments come destination first, but they land in the same named fields as connect's.
void RecordingEngineControl::disconnect(int32_t destination, int32_t source, int32_t voice) {
  EngineCall call;
  call.kind = EngineCall::kDisconnect;
  call.source = source;
  call.destination = destination;
  call.voice = voice;
  calls.push_back(call);
}

void RecordingEngineControl::setter(const char* name, int32_t index, int32_t which, float value) {
  EngineCall call;
  call.kind = EngineCall::kSetter;
  // setters(name) matches entries on this stored name.
  call.setter = name;
  call.index = index;
  call.which = which;
  call.value = value;
  calls.push_back(call);
}

}  // namespace tarntest
