// Placement of the presets: classical scaling through the small d x d route
// against the dense n x n pipeline and a dense reference in double, the
// per-axis normalisation, and the cases without a usable second axis.
#include "soundmap/CMDSScalerEngine.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>

using namespace tarn;
using Coordinates = CBasicScalerEngine::Coordinates;

namespace {

constexpr int kDims = 191;

// An engine whose normalisation keeps the raw coordinates, to see the
// distances the scaling preserved.
class RawMds : public CMDSScalerEngine
{
public:
    // The empty override leaves the coordinates as the scaling produced them, so distances between
    // points can be compared directly against distances in the input.
    void normalizeCoordinates(Coordinates&) override {}
};

// The Part's dense pipeline with the scaling's own slots.
Coordinates densePipeline(const FeatureVectors& features)
{
    // The qualified call fixes `run` to the base class's version, while the virtual slots it calls
    // still dispatch to `CMDSScalerEngine`. The base class alone yields nothing, as the last tests
    // show.
    CMDSScalerEngine engine;
    Coordinates c;
    engine.CBasicScalerEngine::run(c, features);
    return c;
}

// The engine's own `run` override, the route the rest of the code takes.
Coordinates placed(const FeatureVectors& features)
{
    CMDSScalerEngine engine;
    Coordinates c;
    engine.run(c, features);
    return c;
}

// The map spans 0..1023 on each axis, both ends included. Infinities and NaN are caught by the
// separate `isfinite` check, since a NaN fails every comparison.
void expectOnMap(const Coordinates& coordinates)
{
    for (const auto& p : coordinates)
    {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 1023.0f && p.y >= 0.0f && p.y <= 1023.0f) << p.x << ", " << p.y;
    }
}

// Classical scaling done plainly in double on the n x n matrix, normalised
// like the engine: the reference.
Coordinates denseReference(const FeatureVectors& features)
{
    const Eigen::Index n = static_cast<Eigen::Index>(features.size());
    // Squared Euclidean distances summed in double over every feature. Assumes at least one
    // vector, since `features[0]` sets the width.
    Eigen::MatrixXd squared(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index k = 0; k < n; ++k)
        {
            double s = 0.0;
            for (std::size_t c = 0; c < features[0].size(); ++c)
            {
                const double d = double(features[std::size_t(i)][c]) - double(features[std::size_t(k)][c]);
                s += d * d;
            }
            squared(i, k) = s;
        }
    // The centring matrix I - (1/n)·11ᵀ. For n = 3 its diagonal is 2/3 and every other entry is
    // -1/3.
    const Eigen::MatrixXd centring = Eigen::MatrixXd::Identity(n, n) - Eigen::MatrixXd::Constant(n, n, 1.0 / n);
    // Double centring turns squared distances into the Gram matrix of the mean-centred points.
    const Eigen::MatrixXd b = -0.5 * centring * squared * centring;
    // The solver sorts eigenvalues ascending, so indices n-1 and n-2 are the two largest. Scaling
    // each eigenvector by the root of its eigenvalue gives the x and y coordinates.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(b);
    Coordinates c(static_cast<std::size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i)
        c[std::size_t(i)] = {float(std::sqrt(solver.eigenvalues()(n - 1)) * solver.eigenvectors()(i, n - 1)),
                             float(std::sqrt(solver.eigenvalues()(n - 2)) * solver.eigenvectors()(i, n - 2))};
    // The qualified call runs the base normalisation, which the `RawMds` override would otherwise
    // skip, so the reference lands on the same 0..1023 scale as the engine.
    RawMds().CBasicScalerEngine::normalizeCoordinates(c);
    return c;
}

// The largest distance between two lists, each axis compared as it is or
// mirrored (x -> 1023 - x), whichever fits.
float largestGapUpToMirroring(const Coordinates& a, const Coordinates& b)
{
    // An eigenvector's sign is arbitrary, so each axis is compared as it stands and reflected
    // across the 0..1023 range, and the smaller worst-case gap counts. The axes are never swapped,
    // which relies on both routes ordering eigenvalues the same way.
    float gap = 0.0f;
    for (auto axis : {&CBasicScalerEngine::Point::x, &CBasicScalerEngine::Point::y})
    {
        float same = 0.0f, mirrored = 0.0f;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            same = std::max(same, std::fabs(a[i].*axis - b[i].*axis));
            mirrored = std::max(mirrored, std::fabs(a[i].*axis - (1023.0f - b[i].*axis)));
        }
        gap = std::max(gap, std::min(same, mirrored));
    }
    return gap;
}

// A random orthonormal basis of R^d.
Eigen::MatrixXd randomRotation(int d, std::mt19937& random)
{
    std::normal_distribution<double> normal;
    Eigen::MatrixXd m(d, d);
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            m(i, j) = normal(random);
    // QR of a Gaussian matrix gives an orthonormal Q. Multiplying by it preserves every distance.
    return Eigen::HouseholderQR<Eigen::MatrixXd>(m).householderQ();
}

} // namespace

TEST(ScalerEngine, ThreePointsFillBothAxes)
{
    // A 3-4-5 right triangle has two non-zero leading eigenvalues, so after normalisation both
    // axes reach 0 and 1023.
    const FeatureVectors features{{0.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, 4.0f}};
    for (const Coordinates& c : {placed(features), densePipeline(features)})
    {
        ASSERT_EQ(c.size(), 3u);
        expectOnMap(c);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const auto& p : c)
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_NEAR(minX, 0.0f, 1e-3f);
        EXPECT_NEAR(maxX, 1023.0f, 1e-3f);
        EXPECT_NEAR(minY, 0.0f, 1e-3f);
        EXPECT_NEAR(maxY, 1023.0f, 1e-3f);
    }
    // The two routes agree (up to the mirroring an eigenvector may take).
    EXPECT_LT(largestGapUpToMirroring(placed(features), densePipeline(features)), 0.5f);
}

TEST(ScalerEngine, GridEmbeddedInFeatureSpaceKeepsItsDistances)
{
    // The fixed seed makes the rotation, and so the test, repeat exactly.
    std::mt19937 random(18);
    const Eigen::MatrixXd rotation = randomRotation(kDims, random);
    FeatureVectors features;
    std::vector<Eigen::Vector2d> grid;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
        {
            // 6 columns spaced 1.5 by 3 rows spaced 1.0 give 18 points. The extents are 7.5 and
            // 2.0, so the two leading eigenvalues differ clearly.
            grid.emplace_back(column * 1.5, row * 1.0);
            Eigen::VectorXd point = Eigen::VectorXd::Zero(kDims);
            point(0) = grid.back().x();
            point(1) = grid.back().y();
            // The rotation moves the grid out of the first two axes, and the constant 0.3 shifts
            // it. Classical scaling undoes both, so the raw output must reproduce the grid
            // distances up to a relative 1e-3.
            const Eigen::VectorXd turned = rotation * point + Eigen::VectorXd::Constant(kDims, 0.3);
            features.emplace_back(turned.data(), turned.data() + kDims);
        }
    RawMds engine;
    Coordinates raw;
    engine.run(raw, features);
    ASSERT_EQ(raw.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
        {
            const double expected = (grid[i] - grid[k]).norm();
            const double got = std::hypot(double(raw[i].x - raw[k].x), double(raw[i].y - raw[k].y));
            EXPECT_NEAR(got, expected, expected * 1e-3) << i << ", " << k;
        }
}

TEST(ScalerEngine, AgreesWithTheDenseReferenceOnClusteredPresets)
{
    // Three clusters spread along directions of clearly different length,
    // so the leading eigenvalues lie well apart.
    std::mt19937 random(300);
    std::normal_distribution<float> noise(0.0f, 0.15f);
    std::uniform_int_distribution<int> pick(0, kDims - 1);
    FeatureVectors features;
    const float spread[] = {9.0f, 5.0f, 2.5f};
    for (int i = 0; i < 300; ++i)
    {
        std::vector<float> f(kDims);
        for (float& v : f)
            v = noise(random);
        // Cluster c gets an offset at index 7c and a spread of 0.5·spread·(i % 5) at index c, plus
        // one random bump of 0.2 on a random index.
        const int cluster = i % 3;
        f[std::size_t(cluster * 7)] += spread[cluster];
        f[std::size_t(cluster)] += 0.5f * spread[cluster] * float(i % 5);
        f[std::size_t(pick(random))] += 0.2f;
        features.push_back(std::move(f));
    }
    const Coordinates reference = denseReference(features);
    // Both routes must land within half a map unit of the double-precision reference.
    EXPECT_LT(largestGapUpToMirroring(placed(features), reference), 0.5f);
    EXPECT_LT(largestGapUpToMirroring(densePipeline(features), reference), 0.5f);
}

TEST(ScalerEngine, DuplicatesCoincideAndRunsRepeat)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(0.0f, 7.0f);
    FeatureVectors features;
    for (int i = 0; i < 40; ++i)
    {
        std::vector<float> f(kDims);
        for (float& v : f)
            v = value(random);
        features.push_back(f);
    }
    // The 41st vector copies vector 5. Exact equality is required for the pair and between two
    // separate runs.
    features.push_back(features[5]);
    const Coordinates first = placed(features);
    const Coordinates second = placed(features);
    ASSERT_EQ(first.size(), 41u);
    EXPECT_EQ(first[5].x, first[40].x);
    EXPECT_EQ(first[5].y, first[40].y);
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].y, second[i].y);
    }
    expectOnMap(first);
}

TEST(ScalerEngine, DegenerateLibrariesStayOnTheMap)
{
    const std::vector<float> same(kDims, 0.7f);
    struct Case
    {
        const char* what;
        FeatureVectors features;
        std::vector<CBasicScalerEngine::Point> expected; // empty: only checked to be on the map
    };
    // Expected values: a single point or all-equal points sit at 1023/2 = 511.5. A line has no
    // second axis, so y is centred. Points 0, 1, 3 on a line map x to 0, 1023/3 = 341 and 1023.
    const Case cases[] = {
        {"no preset", {}, {}},
        {"one preset", {same}, {{511.5f, 511.5f}}},
        {"identical presets", {same, same, same}, {{511.5f, 511.5f}, {511.5f, 511.5f}, {511.5f, 511.5f}}},
        {"two presets: a line", {{0.0f, 0.0f}, {2.0f, 1.0f}}, {{0.0f, 511.5f}, {1023.0f, 511.5f}}},
        {"three on a line", {{0.0f}, {1.0f}, {3.0f}}, {{0.0f, 511.5f}, {341.0f, 511.5f}, {1023.0f, 511.5f}}},
        {"empty vectors", {{}, {}}, {{511.5f, 511.5f}, {511.5f, 511.5f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const Coordinates& got : {placed(c.features), densePipeline(c.features)})
        {
            ASSERT_EQ(got.size(), c.features.size());
            expectOnMap(got);
            for (std::size_t i = 0; i < c.expected.size(); ++i)
            {
                // A line may come out mirrored on its axis.
                EXPECT_NEAR(std::min(got[i].x, 1023.0f - got[i].x),
                            std::min(c.expected[i].x, 1023.0f - c.expected[i].x),
                            0.01f);
                // The missing axis always goes to the centre, so y is compared without mirroring.
                EXPECT_NEAR(got[i].y, c.expected[i].y, 0.01f);
            }
        }
    }
}

TEST(ScalerEngine, BasicPipelineAloneGivesNoCoordinates)
{
    CBasicScalerEngine engine;
    Coordinates c;
    // The base pipeline on two presets leaves the output empty.
    engine.run(c, {{1.0f}, {2.0f}});
    EXPECT_TRUE(c.empty());
}

TEST(ScalerEngine, NormalisationScalesEachAxisOnItsOwn)
{
    CBasicScalerEngine engine;
    // x runs from -2 to 2, so x = 1 maps to (1 + 2) / 4 · 1023 = 767.25. The y values are 10 or
    // NaN, giving no extent.
    Coordinates c{{-2.0f, 10.0f}, {0.0f, 10.0f}, {2.0f, 10.0f}, {1.0f, std::nanf("")}};
    engine.normalizeCoordinates(c);
    EXPECT_FLOAT_EQ(c[0].x, 0.0f);
    EXPECT_FLOAT_EQ(c[1].x, 511.5f);
    EXPECT_FLOAT_EQ(c[2].x, 1023.0f);
    EXPECT_FLOAT_EQ(c[3].x, 767.25f);
    // No extent on y: all at the centre, the value that was not a number too.
    for (const auto& p : c)
        EXPECT_FLOAT_EQ(p.y, 511.5f);
}
