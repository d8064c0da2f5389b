/*
 * Shows a weapon's shots at its muzzle as a particle effect and a brief flash shape. Fire just
 * records the weapon type and the request; the next Update finds the muzzle, starts or moves the
 * particles, sets and times the flash, and clears the request. Render draws the flash alone, since
 * the particles belong to the particle system and are held here by ID. The virtual getters supply
 * the owner, muzzle, template and flash index, so a derived class can change where and what is
 * shown without replacing Update.
 */
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Owner.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

namespace
{
// Entry 0 is the empty shape with no display time; index 0 means that a weapon has no flash.
constexpr GLYNT_Weapon_Fire_Effect::FlashShape s_axFlashShapes[GLYNT_Weapon_Fire_Effect::NUM_FLASH_SHAPES] = {
    {0, 0.0f},          {0xA3380319, 0.2f}, {0xD376A56B, 0.2f}, {0x9D2EC259, 0.2f},
    {0xDD3954AA, 0.2f}, {0xDD3954AA, 0.2f}, {0xAEDC5D97, 0.2f}, {0xA3380319, 0.2f},
    {0xBF46EFA3, 0.2f}, {0xBF46EFA3, 0.2f}, {0xBF46EFA3, 0.2f},
};

using Tevra_Maths::PI;

u32 s_uActorShotsShown = 0;
} // namespace

u32 GLYNT_Weapon_Fire_Effect::GetActorShotsShown()
{
    return s_uActorShotsShown;
}

const GLYNT_Weapon_Fire_Effect::FlashShape& GLYNT_Weapon_Fire_Effect::GetFlashShape(u32 uIndex)
{
    // An index past the table falls back to the empty entry, so the returned reference is valid
    // for any input.
    return s_axFlashShapes[uIndex < NUM_FLASH_SHAPES ? uIndex : 0];
}

GLYNT_Weapon_Fire_Effect::GLYNT_Weapon_Fire_Effect(GLYNT_Weapon_Fire_Effect_Owner* pxOwner, bool bPrimaryFire)
    : m_bPrimaryFire(bPrimaryFire), m_pxOwner(pxOwner)
{
}

GLYNT_Weapon_Fire_Effect::~GLYNT_Weapon_Fire_Effect()
{
    ClearFlash();
}

bool GLYNT_Weapon_Fire_Effect::UsesLights() const
{
    // An effect limited to some of the cameras gets no lights; Update turns this answer into
    // FLAG_NO_PHOTONS.
    return m_uCameraMask == ALL_CAMERAS;
}

GLYNT_Weapon_Fire_Effect_Owner* GLYNT_Weapon_Fire_Effect::GetOwner() const
{
    return m_pxOwner;
}

u32 GLYNT_Weapon_Fire_Effect::GetMuzzleEffectTemplate() const
{
    const GLYNT_Weapon_Info* pxInfo = GLYNT_Weapon_Info::Get(m_iWeaponType);
    return pxInfo ? pxInfo->m_xVisualEffects.m_uThirdPersonMuzzleEffect : 0;
}

u32 GLYNT_Weapon_Fire_Effect::GetFlashShapeIndex() const
{
    const GLYNT_Weapon_Info* pxInfo = GLYNT_Weapon_Info::Get(m_iWeaponType);
    return pxInfo ? pxInfo->m_xVisualEffects.m_uMuzzleFlashShape : 0;
}

bool GLYNT_Weapon_Fire_Effect::GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    GLYNT_Weapon_Fire_Effect_Owner* pxOwner = GetOwner();
    if (!TEVRA_VERIFY(pxOwner, "This function should only be called if owner is set!"))
        return false;
    return pxOwner->GetMuzzle(m_bPrimaryFire, rxPosition, rxOrientation);
}

bool GLYNT_Weapon_Fire_Effect::IsFirstPerson() const
{
    return false;
}

void GLYNT_Weapon_Fire_Effect::Fire(s32 iWeaponType, bool bFire)
{
    // A change of weapon ends the old weapon's particles at once, even when bFire is false.
    if (iWeaponType != m_iWeaponType)
    {
        m_iWeaponType = iWeaponType;
        KillEffect();
    }
    // The request is a flag, not a count: several calls before one Update show as a single shot,
    // and the last call's bFire decides.
    m_bFireRequested = bFire;
}

void GLYNT_Weapon_Fire_Effect::Reset()
{
    // With type 0 and no effect ID, the next Fire for a real weapon counts as a change but finds
    // nothing to kill.
    m_iWeaponType = 0;
    m_uEffectID = 0;
    m_fFlashTimer = 0.0f;
    m_bFireRequested = false;
}

void GLYNT_Weapon_Fire_Effect::ClearFlash()
{
    m_xFlash.SetShape(0);
    m_bFlashSet = false;
    m_uFlashIndex = 0;
}

void GLYNT_Weapon_Fire_Effect::KillEffect()
{
    // The effect may already have ended by itself, so the ID is looked up before use. It is
    // forgotten in either case.
    if (Tevra_PFX_Effect* pxEffect = m_uEffectID ? Tevra_PFX_System::GetEffect(m_uEffectID) : nullptr)
        pxEffect->SetState(Tevra_PFX_Effect::STATE_DEAD);
    m_uEffectID = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Weapon_Fire_Effect::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon_Fire_Effect::Update()
{
    GLYNT_Weapon_Fire_Effect_Owner* pxOwner = GetOwner();
    if (!pxOwner)
        return;
    // An owner without health shows no new shot, though a flash or particles already started run
    // on. The negated test also catches a NaN health.
    if (!(pxOwner->GetHealth() > 0.0f))
        m_bFireRequested = false;

    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    // Without a muzzle there is nowhere to show a shot, so the request is dropped rather than kept
    // for a later frame.
    if (!GetMuzzleTransform(xPosition, xOrientation))
    {
        ClearFlash();
        m_bFireRequested = false;
        return;
    }

    // Each shot starts a fresh particle effect; between shots the running one follows the muzzle.
    if (m_uEffectID && !Tevra_PFX_System::GetEffect(m_uEffectID))
        m_uEffectID = 0;
    // IDs of ended effects were cleared just above, so the one left is live. It is killed before a
    // new shot because the new ID overwrites the old one, which could then no longer be moved or
    // stopped.
    if (m_uEffectID)
    {
        if (m_bFireRequested)
            KillEffect();
        else
            Tevra_PFX_System::SetEffectPosition(m_uEffectID, xPosition, &xOrientation);
    }

    if (m_bFireRequested)
    {
        const u32 uTemplate = GetMuzzleEffectTemplate();
        if (uTemplate != 0)
        {
            // The camera mask sits in the low four bits of the flags, so it is cut to those bits
            // to keep stray ones from switching on other flags.
            u32 uFlags = (m_uCameraMask & ALL_CAMERAS) | Tevra_PFX_Effect::FLAG_PARTICLES_TRAVEL;
            if (IsFirstPerson())
                uFlags |= Tevra_PFX_Effect::FLAG_NO_CULLING | Tevra_PFX_Effect::FLAG_LATE_GROUP;
            if (!UsesLights())
                uFlags |= Tevra_PFX_Effect::FLAG_NO_PHOTONS;
            m_uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xOrientation, uTemplate, nullptr, uFlags);
            TEVRA_ASSERT(m_uEffectID != 0, "Can't creat muzzle effect");
        }
        const u32 uIndex = GetFlashShapeIndex();
        // A weapon without a valid flash index clears the flash, so one left from an earlier shot
        // does not stay on under the new one.
        if (uIndex != 0 && uIndex < NUM_FLASH_SHAPES)
        {
            m_xFlash.SetShape(GetFlashShape(uIndex).m_uShapeHash);
            m_xFlash.m_uFlags = IsFirstPerson() ? FLASH_FLAGS_FIRST_PERSON : FLASH_FLAGS;
            m_xFlash.SetColour(255, 255, 255, 255);
            m_bFlashSet = true;
            m_uFlashIndex = uIndex;
            // A new shot restarts the time even if the last flash is still showing.
            m_fFlashTimer = 0.0f;
        }
        else
            ClearFlash();
        // Bit 0 of the mask is the first camera. A shot that started neither particles nor a flash
        // is not counted.
        if (!IsFirstPerson() && (m_uCameraMask & 1u) != 0 && (m_uEffectID != 0 || m_bFlashSet))
            ++s_uActorShotsShown;
    }

    if (m_bFlashSet)
    {
        m_fFlashTimer += Tevra_Timers::GetFrameTime();
        // The frame of the shot counts already: with a display time of 0.2 and frames of 0.06
        // seconds the flash shows at 0.06, 0.12 and 0.18 and is cleared at 0.24. A single frame
        // longer than 0.2 clears it at once.
        if (m_fFlashTimer > GetFlashShape(m_uFlashIndex).m_fDisplayTime)
            ClearFlash();
        else
        {
            // While game time stands still the flash takes the muzzle's orientation unchanged, so
            // it does not flicker.
            if (Tevra_Timers::GetGameTimeScale() > 0.0f)
            {
                // A random roll about the muzzle's axis and a random size, keeping its yaw and pitch.
                Tevra_Euler_3 xAngles;
                xAngles.SetFromMatrix(xOrientation);
                xAngles.z = Tevra_Random::GetFloat() * 2.0f * PI - PI;
                xAngles.ToMatrix(xOrientation);
                // A random value of 0.5 gives a size of 0.875 and, in the line for the roll, an
                // angle of 0. The scaling changes the local matrix, so it has to come after the
                // particle effect has used it.
                const f32 fScale = 0.5f + 0.75f * Tevra_Random::GetFloat();
                for (f32& rf : xOrientation.m)
                    rf *= fScale;
            }
            m_xFlash.SetTransform(xPosition, xOrientation);
        }
    }
    // Cleared at the end so that one request gives one shot and not one in every following frame.
    m_bFireRequested = false;
}

void GLYNT_Weapon_Fire_Effect::Render()
{
    if (m_bFlashSet)
        m_xFlash.Render(m_uCameraMask & ALL_CAMERAS);
}
