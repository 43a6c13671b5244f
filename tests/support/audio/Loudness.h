// Programme loudness of a stereo take: the K-weighted, gated integrated
// loudness of ITU-R BS.1770 (LUFS). Each channel passes the K-weighting (a
// high shelf of about +4 dB above 1.7 kHz and a high-pass near 38 Hz, both
// derived for the take's rate); mean squares over 400 ms blocks that step by
// 100 ms are summed over the channels; blocks under -70 LUFS and then blocks
// more than 10 LU under the mean of the rest are left out.
#pragma once

#include <vector>

namespace tarn::test {

class Loudness
{
public:
    // The silence floor: a take with no block above the absolute gate.
    static constexpr double kSilentLufs = -200.0;

    static double integratedLufs(const std::vector<float>& left, const std::vector<float>& right, double rate);

    // One channel through the K-weighting filters.
    static std::vector<double> kWeighted(const std::vector<float>& x, double rate);
};

} // namespace tarn::test
