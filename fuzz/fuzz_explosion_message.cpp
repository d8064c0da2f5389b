// The explosion message (0x8047) a client receives from its host: any bytes as its data, handed to the explosion
// system as the client dispatcher does. It checks the size, the numbers and the type before the table is read;
// a good one shows its effects for one local player close by (shakes and flash) and throws its debris. The data
// is another machine's: it must never raise an assertion or be read past its end.
//
// Seeds (fuzz/corpus/explosion_message): one record of each type 0..19 beside the local player, a flash grenade in
// front of him, and one far away.

#include "FuzzSupport.h"

#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Damage/GLYNT_Explosion_World.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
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
// One local player at the origin looking along +z; every fragment must start at a finite point.
class FuzzWorld : public GLYNT_Explosion_World
{
public:
    u32 GetNumLocalPlayers() const override { return 1; }
    bool GetLocalPlayerView(u32, LocalPlayerView& rxView) override
    {
        rxView.m_xCameraPosition = {0.0f, -1.7f, 0.0f};
        rxView.m_xViewAxis = {0.0f, 0.0f, 1.0f};
        rxView.m_pxShakes = &m_xShakes;
        rxView.m_bMayBeFlashed = true;
        return true;
    }
    void SetLocalPlayerFlash(u32, f32 fFlash) override
    {
        if (!(fFlash > 0.0f && fFlash <= 1.0f))
            std::abort();
    }
    u32 GetClientPlayerPositions(Tevra_Vector_3* pxPositions, u32 uMax) const override
    {
        if (uMax == 0)
            return 0;
        pxPositions[0] = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    void SpawnFragment(const Tevra_Vector_3& xPosition, f32, f32, f32, f32, u32) override
    {
        if (!std::isfinite(xPosition.x) || !std::isfinite(xPosition.y) || !std::isfinite(xPosition.z))
            std::abort();
    }

    GLYNT_Camera_Shake_System m_xShakes{false};
};

FuzzWorld* s_pxWorld = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_PerlinNoise_System::Initialise();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_PFX_System::Initialise();
    s_pxWorld = new FuzzWorld();
    GLYNT_Explosion_World::Install(s_pxWorld);
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 0x1000)
        return 0;
    Tevra_Message xMessage;
    xMessage.Describe(GLYNT_MSG_EXPLOSION, 0, TEVRA_GUID_ALLCLIENTS, TEVRA_GUID_SERVER, 1.0f,
                      uSize > 0 ? puData : nullptr, static_cast<u32>(uSize), false);
    // It came from the host, over the network.
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    GLYNT_Explosion_System::HandleClientMessage(&xMessage);
    Tevra_Timers::UpdateFrameTime();
    s_pxWorld->m_xShakes.Update(0.05f, 10.0f);
    Tevra_PFX_System::UpdateEffects();
    if (s_pxWorld->m_xShakes.GetNumShakes() > 64)
        s_pxWorld->m_xShakes.DropNonPersistent();
    Tevra_PFX_System::ResetLevel();
    return 0;
}
