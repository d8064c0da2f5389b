// The human ragdoll dropped on a floor until it rests, beside Bullet's soft body (btSoftBody) doing the same: the
// same 18 points where the code-made figure's ragdoll bones stand, 0.3 m above the floor, the same 27 links, 0.02 s
// steps, gravity 20 and 3 link passes a step. Each iteration drops the body once and steps it until it rests
// (ours: asleep; Bullet's: its points moved less than ours allow over half a second), at most 500 steps. Bullet has
// no joint limits, so ours are left out of the comparison and timed on their own. Reported as the time per step of
// each and their "ratio" (ours over Bullet's; at most 1 is the aim).

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Ragdoll.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>
#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletSoftBody/btSoftBody.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr f32 STEP = 0.02f;
constexpr u32 MAX_STEPS = 500;
const Tevra_Vector_3 DROP(0.0f, -0.3f, 0.0f);

// The floor (a slab under y = 0, 40 m square) as a level, the figure's skin and its body in the rest pose.
class RagdollScene
{
public:
    RagdollScene()
    {
        Tevra_Assert::SetIgnoreAll(true);
        Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
        Tevra_FileAccess::Initialise();
        Tevra_Module_System::Initialise();
        Tevra_EngineLinks::InstallLevelLinks();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Physics_System::Initialise();

        Tevra_CollisionChunks::Environment xLevel;
        xLevel.xName = "Floor";
        Tevra_CollisionChunks::Module xModule;
        xModule.xName = "Floor";
        xModule.xMesh.AddBox(Tevra_BoundingBox(-20.0f, 20.0f, 0.0f, 1.0f, -20.0f, 20.0f));
        xLevel.xModules.push_back(xModule);
        Tevra_ChunkWriter xFile;
        const bool bWritten = Tevra_CollisionChunks::WriteEnvironment(xFile, xLevel);
        xFile.WriteEndMarker();
        const std::string xPath =
            (std::filesystem::temp_directory_path() / ("glynt_ragdoll_bench_" + std::to_string(getpid()) + ".pc")).string();
        m_bLoaded = bWritten && xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
        std::filesystem::remove(xPath);

        const Tevra_HierarchyChunks::Skin xFigure = Tevra_HierarchyChunks::MakeFigureSkin("bench_figure");
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        if (!Tevra_Hierarchy_System::CreateSkin(xFigure.xName.c_str(), pxSkin) ||
            !pxSkin->Initialise(0, static_cast<s32>(xFigure.xBones.size())))
        {
            m_bLoaded = false;
            return;
        }
        std::vector<Tevra_Vector_3> xRest(xFigure.xBones.size());
        for (std::size_t u = 0; u < xFigure.xBones.size(); ++u)
        {
            const s32 iParent = xFigure.xBones[u].iParent;
            pxSkin->ParentBone[u] = iParent;
            pxSkin->BoneRestPose[u].Position = xFigure.xBones[u].xPosition;
            pxSkin->BoneRestPose[u].Rotation = xFigure.xBones[u].xRotation;
            xRest[u] = xFigure.xBones[u].xPosition + (iParent >= 0 ? xRest[static_cast<u32>(iParent)] : Tevra_Vector_3());
        }
        pxSkin->CalculateRestTransforms();
        m_pxSkin = pxSkin;
        m_pxBody = TEVRA_NEW Tevra_Animation(xFigure.xName.c_str());

        // The human description without its joints, and the points Bullet starts from.
        const Tevra_Physics_Ragdoll_Description& rxHuman = GLYNT_ClientEntity_Ragdoll::GetHumanDescription();
        m_pxUnjointed = std::make_unique<Tevra_Physics_Ragdoll_Description>(
            rxHuman.m_uNumBones, rxHuman.m_uNumNodes, rxHuman.m_pxNodes, rxHuman.m_uNumLinks, rxHuman.m_pxLinks, 0u,
            nullptr, rxHuman.m_auFrameBones[0], rxHuman.m_auFrameBones[1], rxHuman.m_auFrameBones[2],
            rxHuman.m_auFrameBones[3], 0u, nullptr);
        for (u32 u = 0; u < rxHuman.m_uNumNodes; ++u)
            m_xPoints.push_back(xRest[rxHuman.m_pxNodes[u].m_uBone] + DROP);
        for (u32 u = 0; u < rxHuman.m_uNumLinks; ++u)
            m_xLinks.push_back({rxHuman.GetNodeOfBone(rxHuman.m_pxLinks[u].m_uBoneA),
                                rxHuman.GetNodeOfBone(rxHuman.m_pxLinks[u].m_uBoneB)});
    }
    ~RagdollScene()
    {
        Tevra_Physics_System::Shutdown();
        if (m_pxBody)
            TEVRA_DELETE(m_pxBody);
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        Tevra_Module_System::Shutdown();
        Tevra_EngineLinks::RemoveLevelLinks();
        Tevra_Environment_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(false);
    }

    // One drop with the description: the steps it took to sleep.
    u32 DropOurs(const Tevra_Physics_Ragdoll_Description& rxDescription) const
    {
        // A body that fell asleep keeps its lying pose: every drop starts from the standing one.
        Tevra_AnimTweenStorage& rxStorage = m_pxBody->GetTweenStorage();
        for (s32 i = 0; i < rxStorage.m_iNumberOfBones; ++i)
            rxStorage.m_pxOutputPose[i] = m_pxSkin->BoneRestPose[i];
        rxStorage.m_bPoseValid = true;
        rxStorage.m_bPositionDataInWorldspace = false;
        const s32 iHandle = Tevra_Physics_Ragdoll::Create(&rxDescription, m_pxBody, DROP, Tevra_Matrix::Identity);
        Tevra_Physics_Ragdoll* pxRagdoll = Tevra_Physics_Ragdoll::FindByHandle(iHandle);
        u32 uSteps = 0;
        while (pxRagdoll && !pxRagdoll->IsAsleep() && uSteps < MAX_STEPS)
        {
            Tevra_Physics_System::Update(STEP);
            ++uSteps;
        }
        Tevra_Physics_Ragdoll::Destroy(iHandle);
        return uSteps;
    }

    bool m_bLoaded = false;
    Tevra_Hierarchy_Skin* m_pxSkin = nullptr;
    Tevra_Animation* m_pxBody = nullptr;
    std::unique_ptr<Tevra_Physics_Ragdoll_Description> m_pxUnjointed;
    std::vector<Tevra_Vector_3> m_xPoints;
    std::vector<std::pair<s32, s32>> m_xLinks;
};

// Bullet's world: the same floor slab as a static box, gravity 20 along +y (down), and one soft body of the points
// and links, each point of the same mass, the links stiff, 3 link passes a step.
class BulletScene
{
public:
    explicit BulletScene(const RagdollScene& rxScene)
        : m_xDispatcher(&m_xConfiguration),
          m_xWorld(&m_xDispatcher, &m_xBroadphase, &m_xSolver, &m_xConfiguration, &m_xSoftSolver),
          m_xFloorShape(btVector3(20.0f, 0.5f, 20.0f)), m_rxScene(rxScene)
    {
        m_xWorld.setGravity(btVector3(0.0f, 20.0f, 0.0f));
        m_xWorldInfo.m_gravity = m_xWorld.getGravity();
        m_xWorldInfo.m_broadphase = &m_xBroadphase;
        m_xWorldInfo.m_dispatcher = &m_xDispatcher;
        m_xWorldInfo.m_sparsesdf.Initialize();
        btTransform xFloor;
        xFloor.setIdentity();
        xFloor.setOrigin(btVector3(0.0f, 0.5f, 0.0f));
        m_pxFloorState = std::make_unique<btDefaultMotionState>(xFloor);
        m_pxFloor = std::make_unique<btRigidBody>(0.0f, m_pxFloorState.get(), &m_xFloorShape);
        m_xWorld.addRigidBody(m_pxFloor.get());
    }
    ~BulletScene() { m_xWorld.removeRigidBody(m_pxFloor.get()); }

    // One drop: the steps until the points rest.
    u32 Drop()
    {
        std::vector<btVector3> xPoints;
        for (const Tevra_Vector_3& rxPoint : m_rxScene.m_xPoints)
            xPoints.push_back(btVector3(rxPoint.x, rxPoint.y, rxPoint.z));
        std::vector<btScalar> xMasses(xPoints.size(), 1.0f);
        auto* pxBody = new btSoftBody(&m_xWorldInfo, static_cast<int>(xPoints.size()), xPoints.data(), xMasses.data());
        for (const auto& [iA, iB] : m_rxScene.m_xLinks)
            pxBody->appendLink(iA, iB);
        pxBody->m_cfg.piterations = 3;
        pxBody->m_cfg.kDP = 0.02f;
        pxBody->getCollisionShape()->setMargin(0.15f);
        m_xWorld.addSoftBody(pxBody);
        u32 uSteps = 0;
        f32 fStill = 0.0f;
        while (uSteps < MAX_STEPS)
        {
            m_xWorld.stepSimulation(STEP, 0, STEP);
            ++uSteps;
            f32 fMoved = 0.0f;
            for (int i = 0; i < pxBody->m_nodes.size(); ++i)
                fMoved += pxBody->m_nodes[i].m_v.length() * STEP;
            fStill = fMoved < STEP * 0.25f ? fStill + STEP : 0.0f;
            if (fStill > 0.5f)
                break;
        }
        m_xWorld.removeSoftBody(pxBody);
        delete pxBody;
        return uSteps;
    }

private:
    btSoftBodyRigidBodyCollisionConfiguration m_xConfiguration;
    btCollisionDispatcher m_xDispatcher;
    btDbvtBroadphase m_xBroadphase;
    btSequentialImpulseConstraintSolver m_xSolver;
    btDefaultSoftBodySolver m_xSoftSolver;
    btSoftRigidDynamicsWorld m_xWorld;
    btSoftBodyWorldInfo m_xWorldInfo;
    btBoxShape m_xFloorShape;
    std::unique_ptr<btDefaultMotionState> m_pxFloorState;
    std::unique_ptr<btRigidBody> m_pxFloor;
    const RagdollScene& m_rxScene;
};

void BM_RagdollBesideBullet(benchmark::State& rxState)
{
    RagdollScene xScene;
    if (!xScene.m_bLoaded)
    {
        rxState.SkipWithError("the floor or the figure did not load");
        return;
    }
    BulletScene xBullet(xScene);
    using Clock = std::chrono::steady_clock;
    f64 fOurs = 0.0, fTheirs = 0.0;
    u64 uOurSteps = 0, uTheirSteps = 0;
    for (auto _ : rxState)
    {
        const Clock::time_point xStart = Clock::now();
        uOurSteps += xScene.DropOurs(*xScene.m_pxUnjointed);
        const Clock::time_point xMiddle = Clock::now();
        uTheirSteps += xBullet.Drop();
        const Clock::time_point xEnd = Clock::now();
        fOurs += std::chrono::duration<f64>(xMiddle - xStart).count();
        fTheirs += std::chrono::duration<f64>(xEnd - xMiddle).count();
    }
    const f64 fOurStep = uOurSteps ? fOurs / static_cast<f64>(uOurSteps) : 0.0;
    const f64 fTheirStep = uTheirSteps ? fTheirs / static_cast<f64>(uTheirSteps) : 0.0;
    rxState.counters["ours_us_per_step"] = fOurStep * 1e6;
    rxState.counters["bullet_us_per_step"] = fTheirStep * 1e6;
    rxState.counters["ours_steps"] = static_cast<f64>(uOurSteps) / static_cast<f64>(rxState.iterations());
    rxState.counters["bullet_steps"] = static_cast<f64>(uTheirSteps) / static_cast<f64>(rxState.iterations());
    rxState.counters["ratio"] = fTheirStep > 0.0 ? fOurStep / fTheirStep : 0.0;
}
BENCHMARK(BM_RagdollBesideBullet)->Unit(benchmark::kMillisecond);

// The whole human description, joint limits included: the time per step of a drop until it sleeps.
void BM_RagdollWithJointLimits(benchmark::State& rxState)
{
    RagdollScene xScene;
    if (!xScene.m_bLoaded)
    {
        rxState.SkipWithError("the floor or the figure did not load");
        return;
    }
    u64 uSteps = 0;
    for (auto _ : rxState)
        uSteps += xScene.DropOurs(GLYNT_ClientEntity_Ragdoll::GetHumanDescription());
    rxState.counters["seconds_per_step"] =
        benchmark::Counter(static_cast<f64>(uSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    rxState.counters["steps"] = static_cast<f64>(uSteps) / static_cast<f64>(rxState.iterations());
}
BENCHMARK(BM_RagdollWithJointLimits)->Unit(benchmark::kMillisecond);
} // namespace
