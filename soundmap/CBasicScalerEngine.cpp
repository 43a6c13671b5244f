/*
 * Runs a distance-based mapping pipeline over the presets' feature vectors. run() calls
 * computeDistances, transformDistances, decompose, computeCoordinates and normalizeCoordinates in
 * that order, each output feeding the next step, and returns at once when there are no features.
 * In this class the distances are Euclidean, the transform is a copy, and Eigen's self-adjoint
 * solver does the decomposition. No coordinates are produced, so normalisation sees only what the
 * caller passed in. kAxes lets the normalising and sign-fixing loops handle x and y with one body.
 */
#include "soundmap/CBasicScalerEngine.h"

#include "soundmap/PresetMapRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarn {

namespace {

// One axis of the coordinates, read and written through a member pointer.
using Axis = float CBasicScalerEngine::Point::*;
constexpr Axis kAxes[] = {&CBasicScalerEngine::Point::x, &CBasicScalerEngine::Point::y};

} // namespace

CBasicScalerEngine::~CBasicScalerEngine() = default;

void CBasicScalerEngine::computeDistances(Eigen::MatrixXf& distances, const FeatureVectors& features)
{
    const Eigen::Index n = static_cast<Eigen::Index>(features.size());
    distances.setZero(n, n);
    if (n == 0)
        return;
    // The first vector sets the length: shorter vectors count as 0 in their missing entries, and
    // longer ones are cut. With a = {1, 2} first and b = {4}, the sum is 9 + 4 = 13 and D = 3.61.
    const std::size_t d = features.front().size();
    for (Eigen::Index i = 0; i < n; ++i)
    {
        const std::vector<float>& a = features[static_cast<std::size_t>(i)];
        // Only k < i is computed, and each value is written to both halves, so the matrix is
        // symmetric with zeros on the diagonal.
        for (Eigen::Index k = 0; k < i; ++k)
        {
            const std::vector<float>& b = features[static_cast<std::size_t>(k)];
            float sum = 0.0f;
            for (std::size_t c = 0; c < d; ++c)
            {
                const float delta = (c < a.size() ? a[c] : 0.0f) - (c < b.size() ? b[c] : 0.0f);
                sum += delta * delta;
            }
            distances(i, k) = distances(k, i) = std::sqrt(sum);
        }
    }
}

void CBasicScalerEngine::transformDistances(Eigen::MatrixXf& transformed, const Eigen::MatrixXf& distances)
{
    transformed = distances;
}

void CBasicScalerEngine::decompose(Eigen::MatrixXf& eigenvectors, Eigen::VectorXf& eigenvalues,
                                   const Eigen::MatrixXf& matrix)
{
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXf> solver(matrix, Eigen::ComputeEigenvectors);
    eigenvectors = solver.eigenvectors();
    eigenvalues = solver.eigenvalues();
}

void CBasicScalerEngine::computeCoordinates(Coordinates&, const Eigen::MatrixXf&, const Eigen::VectorXf&) {}

void CBasicScalerEngine::normalizeCoordinates(Coordinates& coordinates)
{
    for (const Axis axis : kAxes)
    {
        float lowest = std::numeric_limits<float>::infinity();
        float highest = -std::numeric_limits<float>::infinity();
        for (const Point& p : coordinates)
            if (std::isfinite(p.*axis))
            {
                lowest = std::min(lowest, p.*axis);
                highest = std::max(highest, p.*axis);
            }
        // The extent is taken in double so a float range such as -3e38..3e38 does not overflow.
        // Values 2, 4 and 10 give an extent of 8, and 4 maps to 2 * kMapExtent / 8.
        const double extent = static_cast<double>(highest) - static_cast<double>(lowest);
        const bool spread = std::isfinite(extent) && extent > 0.0;
        const double scale = spread ? PresetMapRecord::kMapExtent / extent : 0.0;
        for (Point& p : coordinates)
        {
            if (!spread || !std::isfinite(p.*axis))
                p.*axis = kMapCentre;
            else
                p.*axis = std::clamp(static_cast<float>((p.*axis - static_cast<double>(lowest)) * scale),
                                     0.0f,
                                     PresetMapRecord::kMapExtent);
        }
    }
}

void CBasicScalerEngine::run(Coordinates& coordinates, const FeatureVectors& features)
{
    if (features.empty())
        return;
    Eigen::MatrixXf distances;
    computeDistances(distances, features);
    Eigen::MatrixXf transformed;
    transformDistances(transformed, distances);
    Eigen::MatrixXf eigenvectors;
    Eigen::VectorXf eigenvalues;
    decompose(eigenvectors, eigenvalues, transformed);
    computeCoordinates(coordinates, eigenvectors, eigenvalues);
    normalizeCoordinates(coordinates);
}

void CBasicScalerEngine::fixAxisSigns(Coordinates& coordinates)
{
    for (const Axis axis : kAxes)
    {
        float largest = 0.0f;
        float signOfLargest = 1.0f;
        // The strict > keeps the first of equal magnitudes, skips NaN, and leaves an all-zero axis
        // unflipped.
        for (const Point& p : coordinates)
            if (std::fabs(p.*axis) > largest)
            {
                largest = std::fabs(p.*axis);
                signOfLargest = p.*axis < 0.0f ? -1.0f : 1.0f;
            }
        if (signOfLargest < 0.0f)
            for (Point& p : coordinates)
                p.*axis = -(p.*axis);
    }
}

} // namespace tarn
