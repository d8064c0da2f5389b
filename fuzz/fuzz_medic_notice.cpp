// A medic's notices to his patient's machine as the host's network front meets them from another machine, from any
// bytes: each piece [selector][size][data], a start or a stop (selector bit 0), From the host's player as patient
// or From machine 1's own player (bit 1), which is that machine's own word and passes as any; bit 2 puts the syringe away or back in the medic's hand, bit 3 moves him 3.5 m away
// or back beside the patient. No assertion may be raised (another machine must not be able to raise one), a notice
// passes only for a 4-byte record naming machine 1's medic, and the host's record of whom he treats names only the
// patient of a start that passed.
//
// Seeds (fuzz/corpus/medic_notice): a treatment started and stopped, a start out of reach, a short record.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "tests/Support/FakeServerPlayer.h"
#include "tests/Support/NullNetworkTransport.h"

#include <cstdlib>

namespace
{
constexpr u16 s_auMedicMessages[] = {GLYNT_MSG_INVENTORY_MEDIC_START, GLYNT_MSG_INVENTORY_MEDIC_STOP};
constexpr Tevra_Guid MEDIC = 1001;   // machine 1's player
constexpr Tevra_Guid PATIENT = 1000; // the host's

FakeServerActor* s_pxMedic = nullptr;
GLYNT_ServerInventory_System* s_pxMedicInventory = nullptr;
using FuzzSupport::Check;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    s_pxMedic = new FakeServerActor(MEDIC, 4, GLYNTEntityClass_Player, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    new FakeServerActor(PATIENT, 4, GLYNTEntityClass_Player, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    s_pxMedicInventory = new GLYNT_ServerInventory_System(MEDIC);
    s_pxMedic->SetServerInventory(s_pxMedicInventory);
    Tevra_Network_ProjectHooks xHooks = Tevra_Network::GetProjectHooks();
    xHooks.pfnVouchForSender = &GLYNT_MedicNotice::Vouch;
    Tevra_Network::SetProjectHooks(xHooks);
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
    if (uSize > 4096)
        return 0;
    GLYNT_MedicNotice::Reset();
    s_pxMedicInventory->SetCurrentWeapon(GLYNT_WEAPON_SYRINGE);
    s_pxMedic->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    bool bAway = false;
    bool bHolstered = false;
    FuzzSupport::ForEachMessage(puData, uSize, s_auMedicMessages, TEVRA_GUID_PLAYER, [&](Tevra_Message& rxMessage, u8 uSelector) {
        if (uSelector & 0x4)
            s_pxMedicInventory->SetCurrentWeapon((bHolstered = !bHolstered) ? GLYNT_WEAPON_M16 : GLYNT_WEAPON_SYRINGE);
        if (uSelector & 0x8)
            s_pxMedic->SetPosition(Tevra_Vector_3((bAway = !bAway) ? -1.5f : 0.0f, 0.0f, 0.0f));
        rxMessage.SetFrom(uSelector & 0x2 ? MEDIC : PATIENT);
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 1);
        const Tevra_Guid uBefore = GLYNT_MedicNotice::GetPatient(MEDIC);
        const bool bPassed = Tevra_Network_SenderCheck::MayRoute(rxMessage);
        const Tevra_Guid uAfter = GLYNT_MedicNotice::GetPatient(MEDIC);
        // From the medic himself it is his own machine's notice to itself, which the sender check passes as any.
        if (rxMessage.GetFrom() == MEDIC)
            Check(bPassed && uAfter == uBefore);
        else if (bPassed)
        {
            const u8* pucData = static_cast<const u8*>(rxMessage.GetConstData());
            Check(rxMessage.GetDataSize() == 4 && pucData &&
                  (pucData[0] | pucData[1] << 8 | pucData[2] << 16 | static_cast<u32>(pucData[3]) << 24) == MEDIC);
            // A start passes only from the syringe beside a patient who is not the medic himself.
            if (rxMessage.GetMessageId() == GLYNT_MSG_INVENTORY_MEDIC_START)
                Check(!bAway && !bHolstered && uAfter == PATIENT);
            else
                Check(uBefore == rxMessage.GetFrom() && uAfter == TEVRA_GUID_UNREGISTERED);
        }
        else
            Check(uAfter == uBefore);
    });
    return 0;
}
