#include "soundmap/CMDSScalerEngine.h"

#include <algorithm>
#include <cmath>

namespace tarn {

namespace {

// An eigenvalue at or below this fraction of the largest is rounding noise of
// the solver (its error is a few units of double precision times the
// largest): such an axis has no extent.
constexpr double kEigenvalueNoise = 1e-12;
// The same for the largest one against the features' energy, the centring's
// rounding noise.
constexpr double kCentringNoise = 1e-20;
// The dense route works in single precision, whose solver is a few hundred
// times less exact on the n x n matrix.
constexpr float kSinglePrecisionNoise = 1e-4f;

// The square root of an eigenvalue, with float error below 0 taken as 0.
float rootOf(float eigenvalue, float noiseFloor) { return eigenvalue > noiseFloor ? std::sqrt(eigenvalue) : 0.0f; }

} // namespace

CMDSScalerEngine::~CMDSScalerEngine() = default;

void CMDSScalerEngine::transformDistances(Eigen::MatrixXf& transformed, const Eigen::MatrixXf& distances)
{
    const Eigen::Index n = distances.rows();
    if (n == 0)
    {
        transformed.resize(0, 0);
        return;
    }
    const Eigen::MatrixXf squared = distances.array().square().matrix();
    const Eigen::VectorXf rowSums = squared.rowwise().sum();
    const float total = rowSums.sum();
    const float count = static_cast<float>(n);
    transformed.resize(n, n);
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = 0; i < n; ++i)
            transformed(i, j) =
                -0.5f * (squared(i, j) - rowSums(i) / count - rowSums(j) / count + total / (count * count));
}

void CMDSScalerEngine::computeCoordinates(Coordinates& coordinates, const Eigen::MatrixXf& eigenvectors,
                                          const Eigen::VectorXf& eigenvalues)
{
    const Eigen::Index n = eigenvectors.cols();
    if (n == 0)
        return;
    const float noiseFloor = std::max(0.0f, kSinglePrecisionNoise * eigenvalues(n - 1));
    const float a = rootOf(eigenvalues(n - 1), noiseFloor);
    const float b = n >= 2 ? rootOf(eigenvalues(n - 2), noiseFloor) : 0.0f;
    Coordinates placed;
    for (Eigen::Index i = 0; i < eigenvectors.rows(); ++i)
        placed.push_back({a * eigenvectors(i, n - 1), n >= 2 ? b * eigenvectors(i, n - 2) : 0.0f});
    fixAxisSigns(placed);
    coordinates.insert(coordinates.end(), placed.begin(), placed.end());
}

void CMDSScalerEngine::run(Coordinates& coordinates, const FeatureVectors& features)
{
    const Eigen::Index n = static_cast<Eigen::Index>(features.size());
    if (n == 0)
        return;
    const std::size_t d = features.front().size();
    const Eigen::Index dims = static_cast<Eigen::Index>(d);

    // Fc: the features with each column's mean removed.
    Eigen::MatrixXd centred(n, dims);
    for (Eigen::Index i = 0; i < n; ++i)
    {
        const std::vector<float>& f = features[static_cast<std::size_t>(i)];
        for (Eigen::Index c = 0; c < dims; ++c)
        {
            const std::size_t at = static_cast<std::size_t>(c);
            centred(i, c) = at < f.size() ? f[at] : 0.0;
        }
    }
    const double energy = centred.squaredNorm();
    if (dims > 0)
        centred.rowwise() -= centred.colwise().mean();

    // Fc^T Fc: only its lower half is formed and read.
    Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(dims, dims);
    gram.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose());
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver;
    if (dims > 0)
        solver.compute(gram, Eigen::ComputeEigenvectors);

    // Axis k along the k-th largest eigenpair; a missing one, or one that
    // is only rounding noise, leaves the axis at 0.
    const double largest = dims > 0 ? solver.eigenvalues()(dims - 1) : 0.0;
    const double noiseFloor = std::max(kEigenvalueNoise * largest, kCentringNoise * energy);
    const auto axis = [&](Eigen::Index rank) -> Eigen::VectorXd {
        if (rank >= dims || !(solver.eigenvalues()(dims - 1 - rank) > noiseFloor))
            return Eigen::VectorXd::Zero(n);
        return centred * solver.eigenvectors().col(dims - 1 - rank);
    };
    const Eigen::VectorXd first = axis(0);
    const Eigen::VectorXd second = axis(1);

    Coordinates placed(static_cast<std::size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i)
        placed[static_cast<std::size_t>(i)] = {static_cast<float>(first(i)), static_cast<float>(second(i))};
    fixAxisSigns(placed);
    normalizeCoordinates(placed);
    coordinates.insert(coordinates.end(), placed.begin(), placed.end());
}

} // namespace tarn
