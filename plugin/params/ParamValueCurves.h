#pragma once

namespace tarn {

// Conversions of normalized parameter values (0..1) to engine units: times in
// milliseconds, frequencies in hertz, pitch ratios, gains, matrix amounts and
// tempo-sync ratios. Most are piecewise-linear interpolations over constant
// tables with equal segments; a few are straight-line segments. Where the
// editor shows a different scale, a second output gives the display value.
//
// Every curve accepts any float: NaN counts as 0 and inputs are clamped to
// 0..1, so results always lie in the range stated for each curve (the
// emphasis display alone is the plain input x 10, as the editor shows it).
//
// Threads: stateless and allocation-free; any thread.
class ParamValueCurves
{
public:
    // Pitch ratio 0.848964 .. 1.189207, 1 at 0.5.
    static float masterTuneRatio(float value);
    // Pitch ratio 0.9438743 .. 1.059463 (a semitone each way), 1 at 0.5.
    static float fineTuneRatio(float value);
    // Cutoff in Hz, 20 .. 20000; display -5 .. 5.
    static float cutoffCurve(float value, float& display);
    // Emphasis 0 .. 4; display is the value x 10.
    static float emphasisCurve(float value, float& display);
    // LFO rate in Hz, 0.0125 .. 50.
    static float lfoRateCurve(float value);
    // Linear gain 0 .. 2, or 0 .. 6 when softClip is 0.5 or more.
    static float levelGainCurve(float level, float softClip);
    // Chorus rate in Hz, 0 .. 5.
    static float chorusRateCurve(float value);
    // Delay (or arpeggiator step) time in ms, 0.2 .. 5000.
    static float delayTimeCurve(float value);
    // Glide time in ms, 0 .. 2000; display 0 .. 10.
    static float glideTimeCurve(float value, float& display);
    // Envelope stage times in ms for the engine; display time in ms 0 .. 25000.
    static float vcfAttackCurve(float value, float& displayMs); // 0.52 .. 25000
    static float vcaAttackCurve(float value, float& displayMs); // 0.52 .. 18000
    static float vcfDecayCurve(float value, float& displayMs);  // 0 .. 28000
    static float vcaDecayCurve(float value, float& displayMs);  // 0 .. 28000
    // Sustain level 0 .. 1; display 0 .. 10.
    static float sustainCurve(float value, float& display);
    // Matrix amount -1 .. 1, about 0 at 0.5.
    static float matrixAmountCurve(float value);
    // Signed tempo-sync ratio, one of 17 steps: r > 0 multiplies the tempo by r,
    // r < 0 divides it by -r.
    static float tempoSyncRatio(float value);
    static float tempoSyncRatioReversed(float value);

    // NaN becomes 0, everything else is clamped to 0..1.
    static float clampUnit(float value);
};

} // namespace tarn
