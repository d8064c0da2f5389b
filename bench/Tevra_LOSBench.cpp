// Rays per second against a writer-built mesh of 20,000 triangles (a rolling terrain of 100 x 100 quads, loaded as
// a level through the chunk loader with its bounding-box trees), beside Bullet casting the same rays at a
// btBvhTriangleMeshShape of the same triangles. Both find the nearest hit of each of 4096 fixed rays from above,
// each iteration casting all of them through each; the setup checks that both find the same distances. Reported
// as the time per ray of each and their "ratio" (ours over Bullet's; at most 1 is the aim).

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr u32 GRID = 100;          // quads a side
constexpr f32 CELL = 1.0f;
constexpr u32 NUM_RAYS = 4096;
constexpr f32 RAY_LENGTH = 100.0f;

// The terrain's height (y points down: negative is up) at a grid point.
f32 Height(u32 uX, u32 uZ)
{
    const f32 fX = static_cast<f32>(uX) * 0.21f;
    const f32 fZ = static_cast<f32>(uZ) * 0.17f;
    return -(std::sin(fX) * 1.5f + std::cos(fZ) * 1.2f + std::sin(fX * 3.1f + fZ * 2.3f) * 0.3f);
}

Tevra_Vector_3 Point(u32 uX, u32 uZ)
{
    return Tevra_Vector_3(static_cast<f32>(uX) * CELL, Height(uX, uZ), static_cast<f32>(uZ) * CELL);
}

struct Ray
{
    Tevra_Vector_3 xStart;
    Tevra_Vector_3 xDirection; // unit, downwards
};

// Bullet's nearest hit along a ray.
class NearestHit : public btTriangleRaycastCallback
{
public:
    NearestHit(const btVector3& xFrom, const btVector3& xTo) : btTriangleRaycastCallback(xFrom, xTo) {}
    btScalar reportHit(const btVector3&, btScalar fFraction, int, int) override
    {
        m_fNearest = fFraction < m_fNearest ? fFraction : m_fNearest;
        return fFraction;
    }
    btScalar m_fNearest = 1.0f;
};

// The shared scene: the level loaded into the engine, the same triangles in Bullet, and the rays.
class LineOfSightScene
{
public:
    LineOfSightScene()
    {
        Tevra_Assert::SetIgnoreAll(true);
        Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
        Tevra_FileAccess::Initialise();
        Tevra_Module_System::Initialise();
        Tevra_EngineLinks::InstallLevelLinks();

        Tevra_CollisionChunks::Environment xLevel;
        xLevel.xName = "Terrain";
        Tevra_CollisionChunks::Module xModule;
        xModule.xName = "Terrain";
        m_pxMesh = std::make_unique<btTriangleMesh>();
        for (u32 uZ = 0; uZ < GRID; ++uZ)
        {
            for (u32 uX = 0; uX < GRID; ++uX)
            {
                // Wound so that the faces look up (-y), towards the rays.
                const Tevra_Vector_3 xA = Point(uX, uZ), xB = Point(uX + 1, uZ), xC = Point(uX + 1, uZ + 1),
                                     xD = Point(uX, uZ + 1);
                xModule.xMesh.AddQuad(xA, xB, xC, xD);
                m_pxMesh->addTriangle(ToBullet(xA), ToBullet(xB), ToBullet(xC));
                m_pxMesh->addTriangle(ToBullet(xC), ToBullet(xD), ToBullet(xA));
            }
        }
        xLevel.xModules.push_back(xModule);
        m_pxShape = std::make_unique<btBvhTriangleMeshShape>(m_pxMesh.get(), true, true);

        Tevra_ChunkWriter xFile;
        const bool bWritten = Tevra_CollisionChunks::WriteEnvironment(xFile, xLevel);
        xFile.WriteEndMarker();
        const std::string xPath = (std::filesystem::temp_directory_path() /
                                   ("glynt_los_bench_" + std::to_string(getpid()) + ".pc"))
                                      .string();
        m_bLoaded = bWritten && xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
        std::filesystem::remove(xPath);

        std::mt19937 xRandom(1234);
        std::uniform_real_distribution<f32> xAcross(5.0f, static_cast<f32>(GRID) * CELL - 5.0f);
        std::uniform_real_distribution<f32> xAbove(-10.0f, -4.0f);
        std::uniform_real_distribution<f32> xLean(-1.0f, 1.0f);
        for (u32 u = 0; u < NUM_RAYS; ++u)
        {
            Ray xRay;
            xRay.xStart = Tevra_Vector_3(xAcross(xRandom), xAbove(xRandom), xAcross(xRandom));
            xRay.xDirection = Tevra_Vector_3(xLean(xRandom), 1.0f, xLean(xRandom));
            xRay.xDirection.Normalise();
            m_xRays.push_back(xRay);
        }
    }
    ~LineOfSightScene()
    {
        Tevra_Module_System::Shutdown();
        Tevra_EngineLinks::RemoveLevelLinks();
        Tevra_Environment_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(false);
    }

    static btVector3 ToBullet(const Tevra_Vector_3& xPoint) { return btVector3(xPoint.x, xPoint.y, xPoint.z); }

    f32 Ours(const Ray& rxRay) const
    {
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(rxRay.xStart, rxRay.xDirection, TEVRA_GUID_UNREGISTERED, RAY_LENGTH);
        const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
        return rxResult.m_bLevelHit ? rxResult.m_fDistance : RAY_LENGTH;
    }

    f32 Bullets(const Ray& rxRay) const
    {
        const btVector3 xFrom = ToBullet(rxRay.xStart);
        const btVector3 xTo = ToBullet(rxRay.xStart + rxRay.xDirection * RAY_LENGTH);
        NearestHit xCallback(xFrom, xTo);
        m_pxShape->performRaycast(&xCallback, xFrom, xTo);
        return xCallback.m_fNearest * RAY_LENGTH;
    }

    // The two agree on every ray (to a thousandth of a unit).
    bool Agree() const
    {
        if (!m_bLoaded)
            return false;
        for (const Ray& rxRay : m_xRays)
            if (std::fabs(Ours(rxRay) - Bullets(rxRay)) > 1e-3f)
                return false;
        return true;
    }

    std::unique_ptr<btTriangleMesh> m_pxMesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_pxShape;
    std::vector<Ray> m_xRays;
    bool m_bLoaded = false;
};

// Each iteration casts every ray through our level, then every ray through Bullet's tree, timing the two apart.
void BM_RaysBesideBullet(benchmark::State& rxState)
{
    const LineOfSightScene xScene;
    if (!xScene.Agree())
        rxState.SkipWithError("the level did not load, or the two disagree on a ray");
    using Clock = std::chrono::steady_clock;
    Clock::duration xOurs{};
    Clock::duration xBullets{};
    for (auto _ : rxState)
    {
        const Clock::time_point xStart = Clock::now();
        for (const Ray& rxRay : xScene.m_xRays)
            benchmark::DoNotOptimize(xScene.Ours(rxRay));
        const Clock::time_point xMiddle = Clock::now();
        for (const Ray& rxRay : xScene.m_xRays)
            benchmark::DoNotOptimize(xScene.Bullets(rxRay));
        xBullets += Clock::now() - xMiddle;
        xOurs += xMiddle - xStart;
    }
    const double fRays = static_cast<double>(rxState.iterations()) * NUM_RAYS;
    const double fOursNs = std::chrono::duration<double, std::nano>(xOurs).count();
    const double fBulletNs = std::chrono::duration<double, std::nano>(xBullets).count();
    if (fRays > 0.0)
    {
        rxState.counters["ours_ns_per_ray"] = fOursNs / fRays;
        rxState.counters["bullet_ns_per_ray"] = fBulletNs / fRays;
    }
    rxState.counters["ratio"] = fBulletNs > 0.0 ? fOursNs / fBulletNs : 0.0;
}
BENCHMARK(BM_RaysBesideBullet)->Unit(benchmark::kMicrosecond);
} // namespace
