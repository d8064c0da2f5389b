/*
 * Holds the state that the animation code shares: two trees of loaded objects found by name hash,
 * a pool of status objects and a set of optional sound callbacks. Initialise has to run before a
 * level loads, because it installs the readers whose chunks fill the trees. Reset empties the data
 * but leaves the readers in place, so the next level can load at once. Shutdown removes the
 * readers too, after which Initialise may run again. The sound callbacks survive both.
 */
#include "Independent/Animation/Tevra_Animation_System.h"

#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Animation/Tevra_Chunk_AnimationTable.h"
#include "Independent/Animation/Tevra_Chunk_Hierarchy.h"
#include "Independent/Animation/Tevra_Chunk_TextureAnimation.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <new>

namespace
{
// Statuses per pool block: a character seldom runs more than a handful at once.
constexpr s32 STATUSES_PER_BLOCK = 64;

// Skins and animations have a tree each, so a skin and an animation may share a name hash, but two
// skins may not.
Tevra_HashTree<Tevra_Hierarchy_Skin> s_xSkins;
Tevra_HashTree<Tevra_Hierarchy_Animation> s_xAnimations;
// The pool is told only an element size, so it hands out raw memory; AllocateStatus and FreeStatus
// run the constructor and destructor themselves.
Tevra_Mempool s_xStatusPool(STATUSES_PER_BLOCK, static_cast<s32>(sizeof(Tevra_AnimStatus)));
Tevra_Animation_System::SoundHooks s_xSoundHooks;
bool s_bInitialised = false;

// The readers of the animation tables and texture animations, and the server's message to the shared states.
void RegisterTablesAndTextureAnimations(bool bRegister)
{
    // Process is overloaded, and the typed variable selects the loader's form. Written straight
    // into the conditional beside nullptr, the overloaded name could not be resolved.
    const Tevra_Chunk_Reader pfnTable = &Tevra_Chunk_AnimationTable::Process;
    const Tevra_Chunk_Reader pfnExportedTable = &Tevra_Chunk_ExportedAnimationTable::Process;
    const Tevra_Chunk_Reader pfnTextureAnimation = &Tevra_Chunk_TextureAnimation::Process;
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_ATBL, bRegister ? pfnTable : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_ATEX, bRegister ? pfnExportedTable : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_TXAN, bRegister ? pfnTextureAnimation : nullptr);
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_TEXTUREANIMATION_STATE,
                                           bRegister ? &Tevra_TextureAnimation::HandleMessage : nullptr);
}

// The level's tables and texture animations.
void FreeTablesAndTextureAnimations()
{
    Tevra_AnimTable_System::Reset();
    Tevra_TextureAnimation::Reset();
}
} // namespace

void Tevra_Animation_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_bInitialised, "Tevra_Animation_System already initialised"))
        return;
    Tevra_Hierarchy_System::InitialiseHooks();
    Tevra_Chunk_Hierarchy::RegisterChunkReaders();
    Tevra_AnimTable_System::Initialise();
    RegisterTablesAndTextureAnimations(true);
    s_bInitialised = true;
}

void Tevra_Animation_System::Shutdown()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_Animation_System not initialised"))
        return;
    // The readers go before the data, so that no chunk is routed into stores that are being
    // emptied.
    Tevra_Chunk_Hierarchy::UnregisterChunkReaders();
    RegisterTablesAndTextureAnimations(false);
    FreeRegistry();
    Tevra_AnimTable_System::Shutdown();
    Tevra_TextureAnimation::Shutdown();
    Tevra_Hierarchy_System::ShutdownHooks();
    s_xStatusPool.Reset();
    s_bInitialised = false;
}

void Tevra_Animation_System::Reset()
{
    FreeRegistry();
    FreeTablesAndTextureAnimations();
    Tevra_Hierarchy_System::ResetHooks();
    // The pool cannot run destructors, so a status still in use here would lose its memory without
    // being destroyed. Instances must have returned theirs through FreeStatus first.
    s_xStatusPool.Reset();
}

bool Tevra_Animation_System::IsInitialised()
{
    return s_bInitialised;
}

bool Tevra_Animation_System::AddSkin(Tevra_Hierarchy_Skin* pxSkin)
{
    return pxSkin && s_xSkins.Add(pxSkin->NameHash, pxSkin);
}

bool Tevra_Animation_System::AddAnimation(Tevra_Hierarchy_Animation* pxAnimation)
{
    // On false the caller still owns the object and must dispose of it.
    return pxAnimation && s_xAnimations.Add(pxAnimation->NameHash, pxAnimation);
}

Tevra_Hierarchy_Skin* Tevra_Animation_System::FindSkin(u32 uNameHash)
{
    return s_xSkins.Find(uNameHash);
}

Tevra_Hierarchy_Animation* Tevra_Animation_System::FindAnimation(u32 uNameHash)
{
    return s_xAnimations.Find(uNameHash);
}

u32 Tevra_Animation_System::GetNumberOfSkins()
{
    return s_xSkins.GetNodeCount();
}

u32 Tevra_Animation_System::GetNumberOfAnimations()
{
    return s_xAnimations.GetNodeCount();
}

void Tevra_Animation_System::FreeRegistry()
{
    // Pointers obtained earlier from FindSkin or FindAnimation are dead after this.
    s_xSkins.DeleteAll();
    s_xAnimations.DeleteAll();
}

Tevra_AnimStatus* Tevra_Animation_System::AllocateStatus()
{
    void* pElement = s_xStatusPool.Allocate();
    // Constructs in the pool's memory, so the result must go back through FreeStatus and never
    // through delete.
    return pElement ? new (pElement) Tevra_AnimStatus() : nullptr;
}

void Tevra_Animation_System::FreeStatus(Tevra_AnimStatus* pxStatus)
{
    if (!pxStatus)
        return;
    // The destructor must run first: once freed, the element may be handed out again.
    pxStatus->~Tevra_AnimStatus();
    s_xStatusPool.Free(pxStatus);
}

u32 Tevra_Animation_System::GetNumberOfStatuses()
{
    return s_xStatusPool.GetNumAllocated();
}

void Tevra_Animation_System::SetSoundHooks(const SoundHooks& xHooks)
{
    // Replaces both hooks together, so a null member in xHooks removes the hook installed before
    // it.
    s_xSoundHooks = xHooks;
}

u32 Tevra_Animation_System::GetSoundIDFromNameHash(u32 uNameHash)
{
    return s_xSoundHooks.pfnGetSoundIDFromNameHash ? s_xSoundHooks.pfnGetSoundIDFromNameHash(uNameHash) : 0;
}

bool Tevra_Animation_System::PlayOneShotSound3D(u32 uSoundID, const Tevra_Vector_3& rxPosition, f32 fOuterRadius,
                                                f32 fInnerRadius, f32 fVolume, f32 fPitch)
{
    // False means either that no hook is installed or that the hook itself returned false.
    return s_xSoundHooks.pfnPlayOneShotSound3D &&
           s_xSoundHooks.pfnPlayOneShotSound3D(uSoundID, rxPosition, fOuterRadius, fInnerRadius, fVolume, fPitch);
}
