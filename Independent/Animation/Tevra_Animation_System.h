#pragma once
// Tevra_Animation_System: the animation engine's lifetime and its shared stores. It holds the registry of skins
// and hierarchy animations (each a tree keyed by name hash, filled by the hierarchy chunks and emptied at every
// level reset) and the pool from which animation instances take their running statuses, and it frees the level's
// animation tables and texture animations with the registry. While it runs the loader routes the hierarchy,
// animation-table and texture-animation chunks to their readers, and the network hands it the server's
// texture-animation states (engine message 81).
//
// The sounds that animations play for their sound events go through hooks that the game installs at start-up.

#include "Independent/Core/Tevra_Types.h"

class Tevra_AnimStatus;
class Tevra_Hierarchy_Animation;
class Tevra_Hierarchy_Skin;
class Tevra_Vector_3;

class Tevra_Animation_System
{
public:
    struct SoundHooks
    {
        // The sound ID of a sound name's hash; 0 when there is none. Default: 0.
        u32 (*pfnGetSoundIDFromNameHash)(u32 uNameHash) = nullptr;
        // Plays a positioned sound once (first radius the outer, second the inner). Default: nothing.
        bool (*pfnPlayOneShotSound3D)(u32 uSoundID, const Tevra_Vector_3& rxPosition, f32 fOuterRadius,
                                      f32 fInnerRadius, f32 fVolume, f32 fPitch) = nullptr;
    };

    // Start-up: the hierarchy system's hooks and the chunk readers. Shut-down frees the registry and the pool.
    static void Initialise();
    static void Shutdown();
    // Between levels: the registry, the animation tables and the texture animations are emptied and the status
    // pool freed (every instance must be gone).
    static void Reset();
    static bool IsInitialised();

    // The registry takes the object; false (the object not taken) when its name hash is registered already.
    static bool AddSkin(Tevra_Hierarchy_Skin* pxSkin);
    static bool AddAnimation(Tevra_Hierarchy_Animation* pxAnimation);
    static Tevra_Hierarchy_Skin* FindSkin(u32 uNameHash);
    static Tevra_Hierarchy_Animation* FindAnimation(u32 uNameHash);
    static u32 GetNumberOfSkins();
    static u32 GetNumberOfAnimations();
    // Frees every skin and animation.
    static void FreeRegistry();

    // A fresh status from the pool (none when memory runs out), and its return.
    static Tevra_AnimStatus* AllocateStatus();
    static void FreeStatus(Tevra_AnimStatus* pxStatus);
    static u32 GetNumberOfStatuses();

    static void SetSoundHooks(const SoundHooks& xHooks);
    static u32 GetSoundIDFromNameHash(u32 uNameHash);
    static bool PlayOneShotSound3D(u32 uSoundID, const Tevra_Vector_3& rxPosition, f32 fOuterRadius, f32 fInnerRadius,
                                   f32 fVolume, f32 fPitch);
};
