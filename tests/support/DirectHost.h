// A host callback for tests that construct TarnBromV directly (without the
// shared library): answers from a testhost::HostConfig and records calls.
#pragma once

#include <memory>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "tools/testhost/HostConfig.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarntest {

class DirectHost {
 public:
  explicit DirectHost(testhost::HostConfig config = testhost::HostConfig());
  ~DirectHost();

  // A plug-in object built with this host's callback.
  std::unique_ptr<TarnBromV> create();
  vst::HostCallback callback() const;

  testhost::HostConfig config;
  std::vector<testhost::HostCall> calls;
  vst::VstTimeInfo timeInfo{};
};

}  // namespace tarntest
