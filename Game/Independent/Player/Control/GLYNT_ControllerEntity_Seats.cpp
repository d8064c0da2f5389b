/*
 * Handles what happens to the local player's body and view: camera shake, taking and leaving
 * vehicle seats, choosing a spawn position and reporting the aiming state. SetAttachedVehicle is
 * the centre of it. It records the vehicle and the kind of seat, and the controller's use, prompt
 * and weapon code later branches on that seat kind. GetAimingState reads it too, so a seated
 * player reports no speed of his own.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Parts.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::AnglesOf;

// The classifications SetAttachedVehicle can seat a player in; any other value ends in its failure
// branch.
constexpr u16 CLASS_WHEELED_VEHICLE = 0x8006;
constexpr u16 CLASS_HELICOPTER = 0x8007;
constexpr u16 CLASS_GUN_TURRET = 0x8008;
constexpr u16 CLASS_BOAT = 0x8010;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Camera shake, seats, spawning
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::StartCameraShake(const Tevra_Vector_3& xPoint, f32 fStrength)
{
    if (!m_pxShakeSystem || m_uPlatform != TEVRA_GUID_UNREGISTERED)
        return;
    const f32 fScale = s_fCameraShakeScale;
    if (fScale < 0.0001f)
        return;
    // The matrix is built from the player's pitch and yaw with no roll, and no position is
    // subtracted from xPoint here.
    Tevra_Matrix xView;
    Tevra_Euler_3(GetPitch(), GetYaw(), 0.0f).ToMatrix(xView);
    const Tevra_Vector_3 xInView = xView.Transform(xPoint);
    // Strengths between 24 and 80 scale linearly; the rest are held at 0.3 or 1. Strength 40 gives
    // 0.5, which at a shake scale of 1 makes an amplitude of 4 and a level of 60.
    const f32 fS = std::clamp(fStrength * 0.0125f, 0.3f, 1.0f);
    const f32 fAmplitude = fS * fScale * 8.0f;
    auto* pxKick = new GLYNT_CameraShake_Kick();
    m_pxShakeSystem->AddShake(pxKick);
    pxKick->Start(xInView.x, xInView.y, xInView.z, 0.2f, GLYNT_Controller_Parts::Random01() * 0.2f - 0.1f, 0.0f, fAmplitude,
                  fAmplitude * 20.0f, fAmplitude * 0.1f);
    // The level is stored in a byte, so it is clamped before the cast: an amplitude above 17 would
    // pass 255 and wrap.
    pxKick->m_uLevel = static_cast<u8>(std::clamp(std::lround(fAmplitude * 15.0f), 0L, 255L));
}

void GLYNT_ControllerEntity::SetAttachedVehicle(Tevra_Guid uVehicle)
{
    // A repeated notice for the same vehicle has to do nothing, or it would reset the angles and
    // begin the camera transition again.
    if (uVehicle == m_uVehicle)
        return;
    if (uVehicle == TEVRA_GUID_UNREGISTERED)
    {
        m_bEnteredVehicle = false;
        m_iHUDPrompt = 0;
        m_iSeatKind = SEAT_NONE;
        m_uVehicle = TEVRA_GUID_UNREGISTERED;
        m_xGameCamera.RestartSeatTransition();
        // The angles are taken from the camera as it stands, so the player leaves the seat looking
        // where the view was pointing.
        const Tevra_Euler_3 xAngles =
            AnglesOf(Tevra_Camera::GetCamera(static_cast<u32>(GetPlayerIndex())).m_xOrientation);
        SetAngles(xAngles.x, xAngles.y);
        return;
    }

    Tevra_Entity_Client* pxVehicle = Tevra_Entity_System::FindClientEntity(uVehicle);
    if (!pxVehicle)
    {
        // Seat notices may come before the vehicle itself right after a level load.
        TEVRA_ASSERT(GLYNT_Entity_System::GetFrameCounter() - m_uLevelStartFrame < VEHICLE_GRACE_FRAMES,
                     "Attaching to Unknown Vehicle");
        // The stored vehicle stays as it was, so a later notice with the same guid is not dropped
        // as a repeat and can still succeed.
        return;
    }
    u16 uClass = pxVehicle->GetClassification();
    // A black hawk carries its riders standing: its seat is taken as a car's, so that the rider gets up at once.
    if (uClass == CLASS_HELICOPTER && IsHelicopterBoardedAsCar(uVehicle))
        uClass = CLASS_WHEELED_VEHICLE;
    switch (uClass)
    {
    case CLASS_WHEELED_VEHICLE:
    case CLASS_BOAT:
        m_uVehicle = uVehicle;
        m_iSeatKind = SEAT_OTHER;
        SetAngles(0.0f, 0.0f);
        // UpdateUseAction reads and clears this flag to decide whether the rider gets up at once.
        m_bEnteredVehicle = true;
        break;
    case CLASS_HELICOPTER:
        m_iSeatKind = SEAT_HELICOPTER;
        m_uVehicle = uVehicle;
        break;
    case CLASS_GUN_TURRET:
    {
        m_iSeatKind = SEAT_GUN_TURRET;
        m_uVehicle = uVehicle;
        TakeTurretWeapon();
        if (Tevra_Entity_Renderable* pxTurret = GLYNT_Controller_Parts::FindRenderable(uVehicle))
        {
            const Tevra_Euler_3 xAngles = AnglesOf(pxTurret->GetOrientation());
            SetAngles(xAngles.x, -xAngles.y);
        }
        break;
    }
    default:
        TEVRA_FAIL("Trying to attach/detach to unknown type of actor");
        // Returning here leaves the seat kind and vehicle unchanged and skips the camera
        // transition.
        return;
    }
    m_xGameCamera.BeginSeatTransition();
}

// Replaces rxPoint with a start position, preferring one within the search distance and falling
// back on the nearest. The walk begins at a random index and the last near position met wins, so
// the choice varies: with three positions and a start of 2 the order is 2, 0, 1, and if 0 and 1
// are both near, 1 is taken. With no entity or no start positions it returns false and leaves
// rxPoint alone.
bool GLYNT_ControllerEntity::FindSpawnPosition(const Tevra_Entity* pxEntity, Tevra_Vector_3& rxPoint)
{
    const u32 uCount = Tevra_StartPositions::GetNumberOfStartPositions();
    if (!pxEntity || uCount == 0)
        return false;
    const u32 uStart = (Tevra_Random::Next() >> 1) % (uCount + 1);
    bool bNear = false;
    Tevra_Vector_3 xNear;
    bool bHaveNearest = false;
    Tevra_Vector_3 xNearest;
    f32 fNearest = 0.0f;
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_StartPosition xPosition;
        Tevra_StartPositions::GetStartPosition((uStart + u) % uCount, xPosition);
        const f32 fDistance = (xPosition.m_xPosition - rxPoint).MagnitudeSquared();
        if (fDistance < SPAWN_SEARCH_DISTANCE_SQUARED)
        {
            xNear = xPosition.m_xPosition;
            bNear = true;
        }
        if (!bHaveNearest || fDistance < fNearest)
        {
            xNearest = xPosition.m_xPosition;
            fNearest = fDistance;
            bHaveNearest = true;
        }
    }
    // rxPoint is the reference for the distances in the loop, so it may be overwritten only after
    // the loop has ended.
    rxPoint = bNear ? xNear : xNearest;
    return true;
}

void GLYNT_ControllerEntity::GetAimingState(f32& rfA, bool& rbZoomed, f32& rfB, f32& rfSpeed, s32& riPosture)
{
    rfA = 1.0f;
    rbZoomed = IsZoomed();
    rfB = 1.0f;
    rfSpeed = 0.0f;
    if (m_iSeatKind == SEAT_NONE)
        if (Tevra_Dynamic_Object* pxBody = GetPredictionBody())
            rfSpeed = pxBody->GetVelocity().Magnitude();
    riPosture = GetPosture();
}
