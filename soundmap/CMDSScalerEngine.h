// Classical multidimensional scaling of the presets: the coordinates are the
// two leading eigenpairs (lambda_k, v_k) of the double-centred squared
// distance matrix B, preset i at (sqrt(lambda_1) v_1[i], sqrt(lambda_2) v_2[i]),
// then normalised onto the map.
//
// The distances are Euclidean distances of the features, so B = Fc Fc^T for
// the column-centred n x d feature matrix Fc. run() therefore solves the
// small d x d matrix Fc^T Fc (in double) instead of the n x n matrix B: both
// share their non-zero eigenvalues, and with u_k the eigenvector of the
// small one the coordinate sqrt(lambda_k) v_k is simply Fc u_k. Memory and
// time grow with n d and d^3 instead of n^2 and n^3. The dense n x n route
// stays available through the pipeline's slots (transformDistances and
// computeCoordinates below) and gives the same map.
//
// A negative eigenvalue, or one that is only rounding noise (as the second
// one of presets on a line), counts as 0; so does a missing one (fewer than
// two presets or dimensions): that axis has no extent and normalisation puts
// every preset at 511.5 on it. Each axis gets a fixed sign.
// Threads: whichever thread calls run; no shared state.
#pragma once

#include "soundmap/CBasicScalerEngine.h"

namespace tarn {

class CMDSScalerEngine : public CBasicScalerEngine
{
public:
    ~CMDSScalerEngine() override;

    // B(i, j) = -0.5 (S(i, j) - r_i / n - r_j / n + T / n^2) with S = D^2
    // element-wise, r_i its row sums and T their total.
    void transformDistances(Eigen::MatrixXf& transformed, const Eigen::MatrixXf& distances) override;
    // (sqrt(lambda[n-1]) V(i, n-1), sqrt(lambda[n-2]) V(i, n-2)) for each row i.
    void computeCoordinates(Coordinates& coordinates, const Eigen::MatrixXf& eigenvectors,
                            const Eigen::VectorXf& eigenvalues) override;
    // The same result through the d x d route.
    void run(Coordinates& coordinates, const FeatureVectors& features) override;
};

} // namespace tarn
