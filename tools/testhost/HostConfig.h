// What the test host answers to a plug-in's callbacks: its VST version,
// vendor and product strings, vendor version, sample rate, block size and
// the time information (tempo). Plain data; tests set fields directly.
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

struct HostConfig
{
    intptr_t versionAnswer = 2400; // 0 makes the entry return null
    std::string vendor = "Tarn Test Host Vendor";
    bool answerVendor = true; // false: the vendor string request answers 0, the buffer untouched
    std::string product = "Tarn Test Host";
    int32_t vendorVersion = 1;
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    double tempo = 120.0;
    bool tempoValid = true;
    bool answerTimeInfo = true; // false: audioMasterGetTime answers null
};

} // namespace testhost
