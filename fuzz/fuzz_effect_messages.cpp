// The effect messages a client receives from its host: the relayed attack message (0x8036) in the plain and the
// compressed form, and the smoke-trail message (0x804A), from any bytes: the first byte picks the message (0 plain
// attack, 1 compressed attack, 2 smoke trail), the rest is its data. Each is handed to the firing effects or the
// smoke trails as the client dispatcher does, and a few frames of stored shots, trails and particles follow. The
// data is another machine's: it must never raise an assertion or be read past its end.
//
// Seeds (fuzz/corpus/effect_messages): a stored burst through a wall into a man, a spread of pellets, a launch,
// the same hits compressed, and smoke trails with and without an explosion.

#include "FuzzSupport.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Every firer is known, stands at the origin's side with a muzzle, and one local player (a human of another
// team) watches: every path of the effects runs.
class FuzzWorld : public GLYNT_Firing_World
{
public:
    bool IsKnownActor(Tevra_Guid) const override { return true; }
    s32 GetLocalPlayerOf(Tevra_Guid uActor) const override { return uActor == 1000 ? 0 : -1; }
    bool GetMuzzlePosition(Tevra_Guid, bool bPrimary, Tevra_Vector_3& rxPosition) const override
    {
        rxPosition = {-10.0f, -1.5f, 0.0f};
        return bPrimary;
    }
    s32 GetTeam(Tevra_Guid uActor) const override { return uActor == 1000 ? 4 : 5; }
    u32 GetNumLocalPlayers() const override { return 1; }
    Tevra_Guid GetLocalPlayerHuman(u32) const override { return 1000; }
    bool HasHUDWeapon(u32) const override { return true; }
    bool FindHuman(Tevra_Guid uHuman, Human& rxHuman) const override
    {
        if (uHuman < 1000 || uHuman > 1003)
            return false;
        rxHuman.iTeam = 4;
        rxHuman.iLocalPlayer = uHuman == 1000 ? 0 : -1;
        rxHuman.bHasPlayerState = true;
        rxHuman.uPlayerState = 4;
        return true;
    }
    void CreateTracer(u32, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, f32 fFadeRate, Tevra_Guid) override
    {
        if (!std::isfinite(xEnd.x) || !std::isfinite(fFadeRate) || fFadeRate <= 0.0f || !std::isfinite(xStart.x))
            std::abort();
    }
    void PlaySound3D(s32, const Tevra_Vector_3&, f32, f32, f32, f32) override {}
    void PlaySound2D(s32, f32) override {}
};

FuzzWorld s_xWorld;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetActive(true);
    Tevra_PerlinNoise_System::Initialise();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_PFX_System::Initialise();
    GLYNT_Firing_World::Set(&s_xWorld);
    GLYNT_PFX_SmokeTrail::Hooks xHooks;
    xHooks.pfnPlaySound3D = [](s32, const Tevra_Vector_3&, f32, f32, f32, f32) { return true; };
    GLYNT_PFX_SmokeTrail::SetHooks(xHooks);
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 0x1000)
        return 0;
    const u32 uChoice = puData[0] % 3u;
    Tevra_Message xMessage;
    xMessage.Describe(uChoice == 2 ? u16(GLYNT_MSG_SMOKETRAIL) : u16(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 0, 1,
                      1001, 1.0f, uSize > 1 ? puData + 1 : nullptr, static_cast<u32>(uSize - 1), true);
    // It came from the host, over the network.
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    if (uChoice == 2)
        GLYNT_PFX_SmokeTrail::AddSmokeTrail(xMessage);
    else
        GLYNT_Firing_Effects::HandleAttackMessageAs(xMessage, uChoice == 1);
    for (u32 uFrame = 0; uFrame < 4; ++uFrame)
    {
        Tevra_Timers::UpdateFrameTime();
        GLYNT_Firing_Effects::UpdateStoredShots();
        GLYNT_PFX_SmokeTrail::UpdateTrails();
        Tevra_PFX_System::UpdateEffects();
    }
    GLYNT_Firing_Effects::Reset();
    GLYNT_PFX_SmokeTrail::Reset();
    Tevra_PFX_System::ResetLevel();
    return 0;
}
