/*
 * Implements the per-parameter blend. blendPresets walks the parameters the support object
 * reports, collects each image's value for that parameter into a fixed buffer, and stores
 * blendValue's result in the output record. The support pointer is dereferenced without a check,
 * so setSupport must come first.
 */
#include "soundmap/CMorphEngine.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"

#include <cmath>

namespace tarn {

CMorphEngine::~CMorphEngine() = default;

float CMorphEngine::blendValue(int kind, const float* values, const float* weights, int count)
{
    if (kind == stepped)
    {
        // A slot replaces the choice only with a strictly larger weight.
        float value = 0.0f;
        // Starting at 0 means a slot with weight 0 or less never wins. For example, weights 0.3,
        // 0.5, 0.5 with values 1, 2, 3 give 2.
        float heaviest = 0.0f;
        for (int k = 0; k < count; ++k)
            if (weights[k] > heaviest)
            {
                heaviest = weights[k];
                value = values[k];
            }
        return value;
    }
    if (kind != continuous && kind != rounded)
        return 0.0f;
    float total = 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        // The total counts every weight, but only positive weights add to the sum. For example,
        // weights 1, 1 with values 2, 5 give 7 / 2 = 3.5, which rounded turns into 4.
        total += weights[k];
        if (weights[k] > 0.0f)
            sum += weights[k] * values[k];
    }
    // Without a filled slot there is nothing to average.
    if (!(total > 0.0f))
        return 0.0f;
    const float mean = sum / total;
    // Halves go up.
    return kind == rounded ? std::floor(mean + 0.5f) : mean;
}

void CMorphEngine::blendPresets(PresetRecord& output, const PresetRecord* images, const float* weights, int count)
{
    // Clamped so the per-image loop never writes past the values buffer.
    if (count > kSlotCount)
        count = kSlotCount;
    float values[kSlotCount] = {};
    for (int i = support->getNextParameter(-1); i >= 0; i = support->getNextParameter(i))
    {
        const int kind = support->isParameterStepped(i) ? stepped : continuous;
        for (int k = 0; k < count; ++k)
            values[k] = support->getParameterValue(i, images[k]);
        support->setParameterValue(i, &output, blendValue(kind, values, weights, count));
    }
}

} // namespace tarn
