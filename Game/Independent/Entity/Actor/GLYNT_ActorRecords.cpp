/*
 * Writes and reads actor records field by field, packs sequence and team state into bits, and
 * decides where an actor message goes. The chunk head nests the sequence record, so the two
 * layouts change together. Routing has two steps: the message id picks a route, then the sender
 * decides whether it stands or becomes ROUTE_REFUSED.
 */
#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// Values go out bare, so their order is the format: Read must take them in the same order, or one
// float lands in another's member.
void GLYNT_AnimSequenceRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fX);
    rxWriter.WriteF32(m_fY);
    rxWriter.WriteF32(m_fZ);
    rxWriter.WriteF32(m_fYaw);
    rxWriter.WriteU32(m_uSequenceID);
    rxWriter.WriteF32(m_fStartTime);
}

void GLYNT_AnimSequenceRecord::Read(Tevra_RecordReader& rxReader)
{
    m_fX = rxReader.ReadF32();
    m_fY = rxReader.ReadF32();
    m_fZ = rxReader.ReadF32();
    m_fYaw = rxReader.ReadF32();
    m_uSequenceID = rxReader.ReadU32();
    m_fStartTime = rxReader.ReadF32();
}

void GLYNT_ActorChunkHead::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uVehicle);
    // Its six values lie between the vehicle and the countdown, so a field added to the sequence
    // record shifts everything after it.
    m_xSequence.Write(rxWriter);
    rxWriter.WriteF32(m_fResendCountdown);
    rxWriter.WriteU32(m_uFlags);
}

void GLYNT_ActorChunkHead::Read(Tevra_RecordReader& rxReader)
{
    m_uVehicle = rxReader.ReadU32();
    m_xSequence.Read(rxReader);
    m_fResendCountdown = rxReader.ReadF32();
    m_uFlags = rxReader.ReadU32();
    // One unknown bit fails the reader, but by then the members already hold what was read.
    if ((m_uFlags & ~KNOWN_FLAGS) != 0)
        rxReader.Fail();
}

void GLYNT_ClientUpdateMessage_Actor::RegisterFields(Tevra_NetMsg& rxLayout)
{
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, OFFSET, 32, 2, 1, Tevra_Threshold_AnyChange);
}

u32 GLYNT_ClientUpdateMessage_Actor::MakeBits(bool bHasSequence, s32 iTeam)
{
    // Any team but GLYNT_TEAM_MP_ALPHA leaves its bit at 0, so without a sequence the result is 0.
    return (bHasSequence ? BIT_SEQUENCE : 0u) | (iTeam == GLYNT_TEAM_MP_ALPHA ? BIT_TEAM_ALPHA : 0u);
}

// Players and NPCs share kind 2, so the result cannot tell them apart; an unlisted class gives 0.
u32 GLYNT_ActorRules::GetActorKind(u16 uClassification)
{
    switch (uClassification)
    {
    case GLYNTEntityClass_NPC:
    case GLYNTEntityClass_Player:
        return 2;
    case GLYNTEntityClass_WheeledVehicle:
        return 4;
    case GLYNTEntityClass_Helicopter:
        return 3;
    case GLYNTEntityClass_GunTurret:
        return 1;
    case GLYNTEntityClass_Boat:
        return 5;
    default:
        return 0;
    }
}

bool GLYNT_ActorRules::IsAIInventoryMessage(u16 uMessageId)
{
    return uMessageId == 0x802F || uMessageId == 0x8030 || uMessageId == 0x8032 || uMessageId == 0x8035 ||
           uMessageId == 0x808B;
}

bool GLYNT_ActorRules::IsServerInventoryMessage(u16 uMessageId)
{
    // Shares no id with the AI set: 0x8035 falls just below the range and belongs there, while
    // 0x8036 belongs here.
    return uMessageId == 0x8031 || uMessageId == 0x8033 || uMessageId == 0x8034 ||
           (uMessageId >= 0x8036 && uMessageId <= 0x8039) || uMessageId == 0x808C || uMessageId == 0x808D;
}

GLYNT_ActorRules::eRoute GLYNT_ActorRules::RouteMessage(const Tevra_Message& rxMessage, Tevra_Guid uActor)
{
    const u16 uMessageId = rxMessage.GetMessageId();
    const bool bHostsOwn = Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
    eRoute eRouteTo = ROUTE_OTHER;
    switch (uMessageId)
    {
    case GLYNT_MSG_ACTOR_AI_SIGNAL_A:
    case GLYNT_MSG_ACTOR_AI_SIGNAL_B:
        eRouteTo = ROUTE_AI_SIGNAL;
        break;
    case GLYNT_MSG_ACTOR_CLIENT_VALUE:
        eRouteTo = ROUTE_RELAY_TO_CLIENTS;
        break;
    case GLYNT_MSG_ACTOR_DEACTIVATE:
        eRouteTo = ROUTE_DEACTIVATE;
        break;
    case GLYNT_MSG_ACTOR_ACTIVATE:
        eRouteTo = ROUTE_ACTIVATE;
        break;
    default:
        if (IsAIInventoryMessage(uMessageId))
            eRouteTo = ROUTE_AI_INVENTORY;
        else if (IsServerInventoryMessage(uMessageId))
            eRouteTo = ROUTE_SERVER_INVENTORY;
        break;
    }
    // ROUTE_OTHER goes back whoever sent the message, so it says nothing about the sender. The
    // host's own messages skip the ownership test below.
    if (eRouteTo == ROUTE_OTHER || bHostsOwn)
        return eRouteTo;
    if (eRouteTo == ROUTE_AI_INVENTORY || eRouteTo == ROUTE_SERVER_INVENTORY)
    {
        // An inventory acts for the actor that holds it: only the machine that owns the actor speaks to it.
        if (Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, uActor) && uActor != TEVRA_GUID_UNREGISTERED)
            return eRouteTo;
        // An unregistered actor ends here too, even when MaySpeakFor agrees.
        Tevra_Network_SenderCheck::Refuse(rxMessage, "inventory message for an actor of another machine");
        return ROUTE_REFUSED;
    }
    Tevra_Network_SenderCheck::Refuse(rxMessage, "actor message is the host's own");
    return ROUTE_REFUSED;
}
