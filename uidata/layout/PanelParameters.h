// Indices of the parameters the editor's panels bind: the parameter ids of
// ParamId.h and the pseudo-parameters of PseudoParamId.h, and the first
// matrix input and motion-track ids the panels count from.
// Threads: constant data; any thread.
#pragma once

#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"

namespace tarn::panel {

using namespace tarn::param;

enum : int
{
    MODULATION01_INPUT = matrixInput(0),
    COURBE1_DEST = curve(0, COURBE_DEST),
    COURBE1_LOOP = curve(0, COURBE_LOOP),
    COURBE1_QUANT = curve(0, COURBE_QUANT),
    COURBE1_SPEED = curve(0, COURBE_SPEED),
    COURBE1_AMOUNT = curve(0, COURBE_AMOUNT),
};

// Matrix slot k (0-7) is a fixed stride from slot 0 (motion track k: kCurveStride).
inline constexpr int kMatrixAmountStride = 1;
inline constexpr int kMatrixChoiceStride = 2;

} // namespace tarn::panel
