#pragma once
// The host's check of a medic's notices from another machine. A medic's syringe tells his patient's machine that
// treatment starts and stops (MEDIC_START / MEDIC_STOP, To the patient's machine, From the patient, the medic's GUID
// as data), so the message names a player the sending machine does not own. The host passes it on only when the
// medic is the sender's own player and, for a start, holds the syringe and stands by the patient (2.5 m of reach
// and half a metre for the two bodies); a stop passes only for the patient that medic's accepted start named.
// Anything else is refused with the rate-limited report of remote input.
//
// One static state: the patient each medic treats, cleared at each level reset.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_MedicNotice
{
public:
    static constexpr f32 TREAT_REACH = 2.5f;
    static constexpr f32 BODY_ALLOWANCE = 0.5f;
    static constexpr u32 MAX_MEDICS = 32;

    // The network front's question for another machine's message (Tevra_Network_ProjectHooks::pfnVouchForSender):
    // 1 vouched, 0 refused and reported, -1 not a medic's notice.
    static s32 Vouch(const Tevra_Message* pxMessage);
    static void Reset();
    // The patient a medic is treating as the host accepted it; 999 none.
    static Tevra_Guid GetPatient(Tevra_Guid uMedic);
};
