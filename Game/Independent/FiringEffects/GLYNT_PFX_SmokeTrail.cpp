#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"

#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cmath>

namespace
{
struct Slot
{
    f32 fRemaining = 0.0f; // 0: free
    Tevra_Vector_3 xImpact;
    u32 uKind = 0;
};

Slot s_axSlots[GLYNT_PFX_SmokeTrail::uGLYNT_NUM_SMOKE_TRAILS];
GLYNT_PFX_SmokeTrail::Hooks s_xSmokeTrailHooks;

bool DefaultTrailSound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius,
                        f32 fVolume, f32 fPitch)
{
    return Tevra_Sound_System::PlayOneShotSound3D(iSoundID, &xPosition, fOuterRadius, fInnerRadius, fVolume, fPitch);
}

// The shell's velocity: a fixed slant towards the impact, the same for every trail.
Tevra_Vector_3 FlightVelocity()
{
    Tevra_Vector_3 xDirection(0.2f, -1.0f, 0.4f);
    xDirection.Normalise();
    return xDirection * GLYNT_PFX_SmokeTrail::SPEED;
}

const Tevra_Vector_3 ACCELERATION_VECTOR(0.0f, GLYNT_PFX_SmokeTrail::ACCELERATION, 0.0f);

s32 Tick(f32 fTime)
{
    return static_cast<s32>(std::lround(fTime * GLYNT_PFX_SmokeTrail::TICKS_PER_SECOND));
}
} // namespace

void GLYNT_SmokeTrailRecord::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteF32(m_xImpactPosition.x);
    xWriter.WriteF32(m_xImpactPosition.y);
    xWriter.WriteF32(m_xImpactPosition.z);
    xWriter.WriteU32(m_uExplosionKind);
}

bool GLYNT_SmokeTrailRecord::Read(Tevra_RecordReader& xReader)
{
    m_xImpactPosition.x = xReader.ReadF32();
    m_xImpactPosition.y = xReader.ReadF32();
    m_xImpactPosition.z = xReader.ReadF32();
    m_uExplosionKind = xReader.ReadU32();
    return !xReader.Failed() && std::isfinite(m_xImpactPosition.x) && std::isfinite(m_xImpactPosition.y) &&
           std::isfinite(m_xImpactPosition.z);
}

void GLYNT_PFX_SmokeTrail::SetHooks(const Hooks& xHooks)
{
    s_xSmokeTrailHooks = xHooks;
}

bool GLYNT_PFX_SmokeTrail::AddSmokeTrail(const Tevra_Message& xMessage)
{
    if (xMessage.GetMessageId() != GLYNT_MSG_SMOKETRAIL)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Not a smoke trail message.");
    // Only the host announces shells.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(xMessage))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Smoke trail from a client.");
    if (xMessage.GetDataSize() != GLYNT_SmokeTrailRecord::SIZE || !xMessage.GetConstData())
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Smoke trail message of the wrong size.");
    GLYNT_SmokeTrailRecord xRecord;
    if (!Tevra_ReadMessageData(xMessage, xRecord))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid smoke trail message.");
    AddSmokeTrail(xRecord);
    return true;
}

bool GLYNT_PFX_SmokeTrail::AddSmokeTrail(const GLYNT_SmokeTrailRecord& xRecord)
{
    for (Slot& rxSlot : s_axSlots)
    {
        if (rxSlot.fRemaining != 0.0f)
            continue;
        rxSlot.fRemaining = FLIGHT_TIME;
        rxSlot.xImpact = xRecord.m_xImpactPosition;
        rxSlot.uKind = xRecord.m_uExplosionKind;
        (s_xSmokeTrailHooks.pfnPlaySound3D ? s_xSmokeTrailHooks.pfnPlaySound3D : DefaultTrailSound3D)(
            LAUNCH_SOUND, rxSlot.xImpact, -1.0f, -1.0f, 1.0f, 1.0f);
        return true;
    }
    TEVRA_FAIL("Too many smoke trails increase uGLYNT_NUM_SMOKE_TRAILS!");
    return false;
}

void GLYNT_PFX_SmokeTrail::UpdateTrails()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    for (Slot& rxSlot : s_axSlots)
    {
        if (rxSlot.fRemaining == 0.0f)
            continue;
        const s32 iBefore = Tick(rxSlot.fRemaining);
        rxSlot.fRemaining -= fFrameTime;
        const s32 iAfter = Tick(rxSlot.fRemaining);
        if (rxSlot.fRemaining <= 0.0f)
        {
            if (rxSlot.uKind != 0)
            {
                const Tevra_Vector_3 xDown(0.0f, -1.0f, 0.0f);
                if (s_xSmokeTrailHooks.pfnPlayExplosionEffects)
                    s_xSmokeTrailHooks.pfnPlayExplosionEffects(rxSlot.xImpact, xDown, rxSlot.uKind);
                else
                    GLYNT_Explosion_System::PlayReceivedExplosionEffects(rxSlot.xImpact, xDown, rxSlot.uKind);
            }
            rxSlot = Slot();
            continue;
        }
        if (iBefore != iAfter && rxSlot.fRemaining <= EMISSION_WINDOW)
            EmitPuffs(rxSlot.xImpact, rxSlot.fRemaining);
    }
}

void GLYNT_PFX_SmokeTrail::EmitPuffs(const Tevra_Vector_3& xImpact, f32 fTimeLeft)
{
    const Tevra_Vector_3 xVelocity = FlightVelocity();
    f32 fTime = fTimeLeft;
    Tevra_Vector_3 xPoint = GetFlightPosition(xImpact, fTime);
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    const f32 fStep = (fFrameTime > MINIMUM_STEP ? fFrameTime : MINIMUM_STEP) / static_cast<f32>(PUFFS_PER_EMISSION);
    for (u32 uPuff = 0; uPuff < PUFFS_PER_EMISSION; ++uPuff)
    {
        // A full effect table simply makes no puff.
        Tevra_PFX_Entity_Effect::CreateEffect(xPoint, Tevra_Matrix::Identity, PUFF_EFFECT, nullptr,
                                              Tevra_PFX_Effect::FLAG_CAMERA_MASK);
        xPoint += xVelocity * fStep + ACCELERATION_VECTOR * ((2.0f * fTime + fStep) * fStep);
        fTime += fStep;
    }
}

Tevra_Vector_3 GLYNT_PFX_SmokeTrail::GetFlightPosition(const Tevra_Vector_3& xImpact, f32 fTimeLeft)
{
    return xImpact + FlightVelocity() * fTimeLeft + ACCELERATION_VECTOR * (fTimeLeft * fTimeLeft);
}

void GLYNT_PFX_SmokeTrail::Reset()
{
    for (Slot& rxSlot : s_axSlots)
        rxSlot = Slot();
}

u32 GLYNT_PFX_SmokeTrail::GetNumTrails()
{
    u32 uCount = 0;
    for (const Slot& rxSlot : s_axSlots)
        uCount += rxSlot.fRemaining != 0.0f ? 1 : 0;
    return uCount;
}

f32 GLYNT_PFX_SmokeTrail::GetRemainingTime(u32 uSlot)
{
    return uSlot < uGLYNT_NUM_SMOKE_TRAILS ? s_axSlots[uSlot].fRemaining : 0.0f;
}

void GLYNT_PFX_SmokeTrail::RenderScreenFlash(const u32* puAlphas, u32 uCount)
{
    if (!puAlphas)
        return;
    const u32 uRemembered = Tevra_Camera::GetCurrentCameraIndex();
    const f32 fWidth = static_cast<f32>(Tevra_Direct3D::GetBackBufferWidth());
    const f32 fHeight = static_cast<f32>(Tevra_Direct3D::GetBackBufferHeight());
    const u32 uPlayers = uCount < Tevra_Camera::GetNumberOfCameras() ? uCount : Tevra_Camera::GetNumberOfCameras();
    for (u32 uPlayer = 0; uPlayer < uPlayers; ++uPlayer)
    {
        if (puAlphas[uPlayer] == 0)
            continue;
        Tevra_Camera::SetCurrentCamera(uPlayer);
        Tevra_Direct3D::SetCameraViewport();
        Tevra_Direct3D::FlushPrimitiveBatches();
        const Tevra_Camera::Viewport& rxView = Tevra_Camera::GetCurrent().m_xViewport;
        const u32 uAlpha = puAlphas[uPlayer] < 255 ? puAlphas[uPlayer] : 255;
        const u32 uColour = (uAlpha << 24) | 0xFFFFFFu;
        Tevra_Quad2D xQuad = {};
        xQuad.SetRectangle(rxView.fLeft * fWidth, rxView.fTop * fHeight, rxView.fWidth * fWidth,
                           rxView.fHeight * fHeight);
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.SetColours(uColour, uColour, uColour, uColour);
        xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
        xQuad.m_iBlend = 1;
        xQuad.Render(true);
        Tevra_Direct3D::FlushPrimitiveBatches();
    }
    if (uRemembered < Tevra_Camera::GetNumberOfCameras())
    {
        Tevra_Camera::SetCurrentCamera(uRemembered);
        Tevra_Direct3D::SetCameraViewport();
    }
    if (s_xSmokeTrailHooks.pfnAfterScreenFlash)
        s_xSmokeTrailHooks.pfnAfterScreenFlash();
}
