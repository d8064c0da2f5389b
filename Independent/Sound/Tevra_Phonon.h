#pragma once
// Phonons: the ambient sound sources placed in a level, each a sound ID at a position, spherical (inner and outer
// radius) or box-shaped (inner and outer half extents), playing continuously or again after random waits with a
// random volume and pitch. They live in a tree by their 32-bit ID; automatic IDs count up from 100000. The level's
// PHON chunk (Tevra_Chunk_Phonon) creates and fills them; every level reset and the shut-down free them all.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Phonon
{
public:
    static constexpr u32 NEXT_FREE_ID = 999;        // asks Create for the next free automatic ID
    static constexpr u32 FIRST_AUTOMATIC_ID = 100000;

    u32 m_uID = 0;
    s32 m_iSoundID = 0;
    Tevra_Vector_3 m_xPosition;
    f32 m_fInnerRadius = 0.0f;
    f32 m_fOuterRadius = 0.0f;
    Tevra_Vector_3 m_xInnerHalfExtents{5.0f, 5.0f, 5.0f};
    Tevra_Vector_3 m_xOuterHalfExtents{10.0f, 10.0f, 10.0f};
    f32 m_fAudibleRadius = 0.0f;
    f32 m_afGateBox[6] = {};
    f32 m_afOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 m_fMinDelay = 0.0f;
    f32 m_fMaxDelay = 0.0f;
    f32 m_fStartDelay = 0.0f;
    f32 m_fMinVolume = 0.0f;
    f32 m_fMaxVolume = 0.0f;
    f32 m_fMinPitch = 0.0f;
    f32 m_fMaxPitch = 0.0f;
    bool m_bRepeat = false;
    bool m_bUse3DPanning = false;
    bool m_bUseBoxRadii = false;
    bool m_bStartEnabled = true;
    bool m_bUseGateBox = false;
    bool m_bGateExcludesInside = false;
    bool m_bUseOrientation = false;
    bool m_bRandomStartDelay = false;
    s32 m_iHandle = -1; // the active sound, -1 none
    f32 m_fTimer = 0.0f;
    bool m_bNeedsSetup = false;
    bool m_bPlaying = false;
    bool m_bEnabled = false;
    bool m_bTriggered = false;    // one play is due now, enabled or not
    bool m_bTriggeredPlay = false; // the sound playing is a triggered play of a disabled phonon
    f32 m_fVolume = 0.0f;

    // A new phonon, disabled and silent, under the ID (NEXT_FREE_ID: the first automatic ID no phonon has; an
    // explicit ID moves the automatic count past it). None when the ID is taken.
    static Tevra_Phonon* Create(u32 uID);
    static Tevra_Phonon* Find(u32 uID);
    static u32 GetNumberOfPhonons();
    // Every phonon freed (their sounds destroyed); automatic IDs start again from 100000.
    static void Reset();
    static void Shutdown();
    // Destroys its sound and removes it from the tree (after the traversal, during one).
    static void Destroy(Tevra_Phonon* pxPhonon);
    // Once a frame from the sound update: each phonon holds a sound only while a listener is within its audible
    // radius, and plays it continuously or again after random waits of game time.
    static void UpdateAll();
    // Every phonon's sound destroyed (the phonons stay).
    static void StopAll();
    // 0..1.5, multiplying every phonon's volume; held sounds follow at once.
    static void SetVolumeScale(f32 fScale);
    static f32 GetVolumeScale();

    void Enable() { m_bEnabled = true; }
    void Disable() { m_bEnabled = false; }
    // Enabled, with its next play due at once.
    void Restart();
    // One play due at once, whether enabled or not; the enabled flag is left as it is.
    void Trigger();
    void SetPosition(const Tevra_Vector_3& xPosition);

    // The listener distance within which it holds a sound: its box's outer corner, or its outer radius.
    void ComputeAudibleRadius();

private:
    void Update();
    void DrawVolume();
    void DrawPitch();
    void SetUpSound();
};
