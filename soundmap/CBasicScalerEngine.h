// Turns the presets' feature vectors into positions on the 1024 x 1024 map:
// pairwise Euclidean distances, a transformation of the distance matrix, a
// symmetric eigen-decomposition, coordinates from it, and a normalisation of
// each axis onto 0..1023. Each step is a virtual slot that a subclass may
// replace; this base transforms by copying and produces no coordinates, so
// it is the generic (and dense, n x n) reference pipeline.
// Engines hold no data: one object serves one run.
// Threads: whichever thread calls run; no shared state.
#pragma once

#include "soundmap/PresetFeatures.h"

#include <Eigen/Dense>

#include <vector>

namespace tarn {

class CBasicScalerEngine
{
public:
    struct Point
    {
        float x;
        float y;
    };
    using Coordinates = std::vector<Point>;

    // Where a preset lands on an axis without extent (and a lone preset).
    static constexpr float kMapCentre = 511.5f;

    CBasicScalerEngine() = default;
    virtual ~CBasicScalerEngine();
    CBasicScalerEngine(const CBasicScalerEngine&) = delete;
    CBasicScalerEngine& operator=(const CBasicScalerEngine&) = delete;

    // D(i, k): the Euclidean distance of vectors i and k over the first
    // vector's length, in single precision; 0 on the diagonal.
    virtual void computeDistances(Eigen::MatrixXf& distances, const FeatureVectors& features);
    // B = D.
    virtual void transformDistances(Eigen::MatrixXf& transformed, const Eigen::MatrixXf& distances);
    // Eigen's self-adjoint solver: eigenvalues increasing, eigenvector c in
    // column c.
    virtual void decompose(Eigen::MatrixXf& eigenvectors, Eigen::VectorXf& eigenvalues, const Eigen::MatrixXf& matrix);
    // Appends nothing.
    virtual void computeCoordinates(Coordinates& coordinates, const Eigen::MatrixXf& eigenvectors,
                                    const Eigen::VectorXf& eigenvalues);
    // Scales each axis on its own onto 0..1023, its extremes on 0 and 1023.
    // An axis without extent puts every preset at 511.5; a value that is not
    // finite lands there too, so the result is always finite and on the map.
    virtual void normalizeCoordinates(Coordinates& coordinates);
    // Steps 1-5 in order, appending one pair per feature vector (callers pass
    // `coordinates` empty). No features: no coordinates, and no solver runs.
    virtual void run(Coordinates& coordinates, const FeatureVectors& features);

protected:
    // Mirrors each axis as needed so that its largest-magnitude value (the
    // first one among equals) is positive: an eigenvector and its negative
    // are equally valid, and this picks one, so the same input always gives
    // the same map.
    static void fixAxisSigns(Coordinates& coordinates);
};

} // namespace tarn
