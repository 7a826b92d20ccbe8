// Speed of the math types on the geometry pipeline's paths: table square roots, matrix
// products and inverses, world values of a transform chain, box classification.
#include "foundation/Camera.h"
#include "foundation/FastSqrt.h"
#include "foundation/Matrix.h"
#include "foundation/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The 4096 values start at 0.01 and rise by 0.37 to about 1515.2. None is zero, so the reciprocal
// root stays finite, and both root benchmarks run over the same list.
std::vector<float> Inputs()
{
    std::vector<float> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.01f + float(i) * 0.37f;
    return values;
}

void BM_FastInvSqrt(benchmark::State& state)
{
    const std::vector<float> values = Inputs();
    for (auto _ : state) {
        // The sum makes each root feed a result that is handed to DoNotOptimize; without it the
        // compiler could drop the inner loop.
        float sum = 0.0f;
        for (float v : values)
            sum += FastInvSqrt(v);
        benchmark::DoNotOptimize(sum);
    }
    // One iteration computes 4096 roots, so the item rate counts roots and not passes over the
    // list.
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_FastInvSqrt);

void BM_StdInvSqrt(benchmark::State& state)
{
    const std::vector<float> values = Inputs();
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : values)
            sum += 1.0f / std::sqrt(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_StdInvSqrt);

void BM_MatrixProduct(benchmark::State& state)
{
    CMatrix a(CMatrix3(C3DVector(1, 2, 3), 0.7f), C3DVector(1, 2, 3), 1.5f);
    const CMatrix b(C3DVector(0.1f, 0.2f, 0.3f));
    for (auto _ : state) {
        // The result is fed back in, so each product waits for the one before it.
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixProduct);

void BM_MatrixInverse(benchmark::State& state)
{
    const CMatrix m(CMatrix3(C3DVector(1, 2, 3), 0.7f), C3DVector(1, 2, 3), 1.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.GetInverse());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixInverse);

// Moving the top of a chain of 16 nodes and reading the leaf's world position.
void BM_TransformChainUpdate(benchmark::State& state)
{
    // Each node is held by pointer, so the parent addresses passed to the children stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<CTransform>> chain;
    CTransform* parent = CTransform::Root;
    for (int i = 0; i < 16; ++i) {
        chain.push_back(
            std::make_unique<CTransform>(parent, C3DVector(1, 0, 0), CQuaternion(C3DVector(0, 0, 1), 0.1f), 1.0f));
        // The new node becomes the parent of the next, so front() hangs from Root and back() is 16
        // levels down.
        parent = chain.back().get();
    }
    float x = 0.0f;
    for (auto _ : state) {
        chain.front()->SetPosition(CTransform::Root, C3DVector(x, 0, 0));
        benchmark::DoNotOptimize(chain.back()->GetPosition(CTransform::Root));
        x += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformChainUpdate);

void BM_ClassifyBox(benchmark::State& state)
{
    CCamera camera;
    camera.SetScreenCenter(320, 240);
    camera.SetClipRect(0, 479, 639, 0);
    COrientedBox box;
    // A radius of 2 encloses the box, whose corners lie sqrt(3), about 1.73, from its centre.
    box.radius = 2.0f;
    box.axes[0] = C3DVector(1, 0, 0);
    box.axes[1] = C3DVector(0, 1, 0);
    box.axes[2] = C3DVector(0, 0, 1);
    box.halfLengths[0] = box.halfLengths[1] = box.halfLengths[2] = 1.0f;
    CBoxToCamera toCamera;
    toCamera.rotation = CMatrix3(C3DVector(0, 1, 0), 0.3f);
    float z = 0.0f;
    for (auto _ : state) {
        toCamera.position = C3DVector(-30.0f, 0.0f, 10.0f + z);
        benchmark::DoNotOptimize(camera.ClassifyBox(toCamera, box));
        // z climbs by 0.5 to 100.5 and then returns to 0, so the box's depth runs from 10 to 110.5
        // while x stays at -30. Its direction from the camera changes from pass to pass.
        z = z > 100.0f ? 0.0f : z + 0.5f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyBox);

} // namespace
