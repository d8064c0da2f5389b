#pragma once
// What the explosions ask of the parts of the game they reach but do not own. On the host: the multiplayer bomb
// sites, the ragdolls and the chained explosion entities of a level. On a client: the local players (their view,
// shakes and screen flash), the client players near the blast, and the debris fragments. Each owner fills in its
// part by overriding; the defaults stand for a game without that part (no local players, no ragdolls, ...).
// Tests install their own.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Camera_Shake_System;
struct GLYNT_DamageRecord;

class GLYNT_Explosion_World
{
public:
    virtual ~GLYNT_Explosion_World() = default;

    // ---- The host ----
    // A bomb site learns of damage to an object before the object takes it.
    virtual void OnObjectDamaged(Tevra_Guid /*uObject*/, const GLYNT_DamageRecord& /*xRecord*/) {}
    // The ragdolls near the blast are pushed (GLYNT_Explosion_System::GetRagdollPush gives each its push).
    virtual void PushRagdolls(const Tevra_Vector_3& /*xPosition*/, u32 /*uExplosionType*/) {}
    // Explosion entities with their chain flag set within their trigger radius go off.
    virtual void SetOffChainedExplosions(const Tevra_Vector_3& /*xPosition*/) {}

    // ---- A client ----
    // One local player's view of the blast.
    struct LocalPlayerView
    {
        Tevra_Vector_3 m_xCameraPosition;
        Tevra_Vector_3 m_xViewAxis{0.0f, 0.0f, 1.0f}; // the third column of the camera matrix
        Tevra_Guid m_uBody = TEVRA_GUID_UNREGISTERED; // the player's own body: never between him and the blast
        GLYNT_Camera_Shake_System* m_pxShakes = nullptr;
        bool m_bMayBeFlashed = false; // the player state allows it and the controller is not shielded
    };
    virtual u32 GetNumLocalPlayers() const { return 0; }
    virtual bool GetLocalPlayerView(u32 /*uPlayer*/, LocalPlayerView& /*rxView*/) { return false; }
    virtual void SetLocalPlayerFlash(u32 /*uPlayer*/, f32 /*fFlash*/) {}
    // The positions of the client players, at most uMax; the count written.
    virtual u32 GetClientPlayerPositions(Tevra_Vector_3* /*pxPositions*/, u32 /*uMax*/) const { return 0; }
    // One debris fragment flying from the point (the four parameters of its kind, flags).
    virtual void SpawnFragment(const Tevra_Vector_3& /*xPosition*/, f32 /*fA*/, f32 /*fB*/, f32 /*fC*/, f32 /*fD*/,
                               u32 /*uFlags*/)
    {
    }

    // The world in use (a default one until another is installed; null puts the default back).
    static void Install(GLYNT_Explosion_World* pxWorld);
    static GLYNT_Explosion_World& Get();
};
