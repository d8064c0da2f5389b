// Hierarchy chunks: any bytes, loaded as a chunk file whose HSKN, HSKL, HSBB, HSND, HANM, HCAN and HMPT chunks
// fill the skin and animation registry (collision meshes through a stand-in collision system). What loaded under
// the seeds' names is then played: every animation that fits a skin is set on an instance of it, its clocks run
// and its pose is built and placed, the bone transforms worked out. Then the level is reset. A malformed chunk must
// be refused without a crash, a read out of bounds, a hang or a leak, and what is accepted must be safe to play.

#include "FuzzSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

namespace
{
// The stand-in collision system: a mesh is any data of at least 4 bytes; each shape is a small block.
Tevra_Collision_Object* CreateBox(const Tevra_BoundingBox&)
{
    return reinterpret_cast<Tevra_Collision_Object*>(new int(1));
}

Tevra_Collision_Object* CreateMesh(const u8* pucData, u32 uBytes)
{
    if (uBytes < 4)
        return nullptr;
    return reinterpret_cast<Tevra_Collision_Object*>(new int(pucData[0]));
}

void Destroy(Tevra_Collision_Object* pxObject)
{
    delete reinterpret_cast<int*>(pxObject);
}

// Plays every named animation that fits the skin for a few frames, with the pose built every frame.
void Play(const char* pcSkin, const char* const* ppcAnimations, u32 uCount)
{
    if (!Tevra_Hierarchy_System::FindSkinByName(pcSkin))
        return;
    Tevra_Animation xAnimation(pcSkin);
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_Hierarchy_Animation* pxAnim = Tevra_Hierarchy_System::FindAnimationByName(ppcAnimations[u]);
        if (!pxAnim || !xAnimation.GetSkin() || pxAnim->NumberOfBones > xAnimation.GetSkin()->NumberOfBones)
            continue;
        if (u == 0)
            xAnimation.SetPrimaryAnimationByName(ppcAnimations[u], true, 0.1f, false, 0.0f);
        else
            xAnimation.AddSecondaryAnimationByName(ppcAnimations[u], 0.5f,
                                                   TevraAnimationFlag_Loop | TevraAnimationFlag_Movement, 0.0f);
    }
    for (u32 uFrame = 0; uFrame < 4; ++uFrame)
    {
        Tevra_Timers::UpdateFrameTime();
        xAnimation.Update({0.0f, 0.0f, 5.0f}, Tevra_Matrix(), 0.137f, Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD);
        Tevra_Hierarchy_System::CalculateBoneTransforms();
        Tevra_Vector_3 xVelocity;
        xAnimation.GetMovementVelocity(xVelocity);
        xAnimation.GetAllAnimationTriggers();
        if (const Tevra_Hierarchy_Skin* pxSkin = xAnimation.GetSkin())
        {
            Tevra_Hierarchy_System::GetBonePosition(pxSkin->NumberOfBones - 1);
            pxSkin->SelectLODForDistance(12.0f);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Hierarchy_Collision::Hooks xHooks;
    xHooks.pfnCreateBox = CreateBox;
    xHooks.pfnCreateMesh = CreateMesh;
    xHooks.pfnDestroy = Destroy;
    Tevra_Hierarchy_Collision::SetHooks(xHooks);
    Tevra_Animation_System::Initialise();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    static const char* const s_apcAnimations[] = {"walk", "packed", "oldpacked", "wave", "old"};
    constexpr u32 NUM_ANIMATIONS = sizeof(s_apcAnimations) / sizeof(s_apcAnimations[0]);
    Play("figure", s_apcAnimations, NUM_ANIMATIONS);
    Play("chain", s_apcAnimations, NUM_ANIMATIONS);
    Tevra_Animation_System::Reset();
    return 0;
}
