/*
 * Holds the host's authoritative table of what an armoury still offers and decides which loadouts
 * may be taken from it. A loadout message passes every test before anything changes; then the
 * taker and loadout are remembered, the table is marked and the message goes on to the clients.
 * The remembered pair lets IsLoadoutTakenHere confirm a player's weapons later. The same table
 * feeds the create message for clients and the record for levels and saved games.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Armoury, GLYNT_ServerEntity_Armoury::LIST_LOG2_BUCKETS> s_xServerArmouries;
} // namespace

// The most derived class constructs virtual bases, so the guid and classification are given to
// them here. What the intermediate classes pass to those bases is ignored when an armoury is
// built.
GLYNT_ServerEntity_Armoury::GLYNT_ServerEntity_Armoury(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Armoury), Tevra_ServerEntity_StaticObject(true, uGuid),
      GLYNT_ServerEntity_StaticObject(uGuid, GLYNTEntityClass_Armoury)
{
    SetClassification(GLYNTEntityClass_Armoury);
    // A second armoury with a listed guid stays out of the list, and m_bListed keeps its
    // destructor from removing anything.
    if (TEVRA_VERIFY(!s_xServerArmouries.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerArmouries.Add(this);
        m_bListed = true;
    }
    // A machine learns of a level object from its updates: a burst, then (with other machines) a heartbeat, each
    // the static object's update, which the client half takes without effect.
    RequestClientUpdate(false);
}

GLYNT_ServerEntity_Armoury::~GLYNT_ServerEntity_Armoury()
{
    if (m_bListed)
        s_xServerArmouries.Remove(this);
}

GLYNT_ServerEntity_Armoury* GLYNT_ServerEntity_Armoury::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerArmouries.GetList().FindObject(uGuid, bSkipDestroyPending);
}

Tevra_Entity_Server* GLYNT_ServerEntity_Armoury::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Armoury>(uGuid, rxRecord);
}

u8 GLYNT_ServerEntity_Armoury::GetWeaponFlag(s32 iWeapon) const
{
    // An invalid type gives 0, the same answer as a type still offered.
    return iWeapon >= 0 && iWeapon < static_cast<s32>(GLYNT_ArmouryTable::NUM_WEAPONS) ? m_aucWeapons[iWeapon] : 0;
}

bool GLYNT_ServerEntity_Armoury::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() != GLYNT_MSG_ARMOURY_TAKEWEAPONS)
        return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
    // A refused loadout also counts as handled, so it never falls through to the static object's
    // handler.
    TakeWeapons(*pxMessage);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Armoury::TakeWeapons
//   Only a campaign's loadouts empty an armoury, and a machine speaks only for its own player standing at it: a
//   machine cannot empty the armoury from across the map or in another player's name.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Armoury::TakeWeapons(Tevra_Message& rxMessage)
{
    GLYNT_Armoury_TakeWeaponsData xData;
    if (!Tevra_ReadMessageData(rxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "armoury loadout of the wrong size");
        return;
    }
    if (!GLYNT_GameContext::GetIsCampaign())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "armoury loadouts are taken in campaign games only");
        return;
    }
    const Tevra_Guid uPlayer = rxMessage.GetFrom();
    // The player is taken from the message's From, which the sender fills in, so it must be a
    // player guid and must also belong to the sending machine.
    if (!Tevra_IsPlayerGuid(uPlayer) || !Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, uPlayer))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "armoury loadout for a player of another machine");
        return;
    }
    if (!IsInReach(uPlayer))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "armoury loadout from a player out of its reach");
        return;
    }
    // Only what the armoury still offers can be taken from it.
    for (const s32 iWeapon : xData.m_aiWeapons)
    {
        // One marked weapon refuses the whole loadout, so nothing is taken in part. Types outside
        // 1..48 pass, since Apply ignores them. The table is not yet marked at this point, so a
        // type named twice in the same loadout does not refuse itself.
        if (iWeapon >= 1 && iWeapon < static_cast<s32>(GLYNT_ArmouryTable::NUM_WEAPONS) && m_aucWeapons[iWeapon] != 0)
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "armoury loadout of a weapon it does not offer");
            return;
        }
    }
    // Each accepted loadout overwrites the previous one, whoever took it, so the armoury vouches
    // only for its latest taker.
    m_uLastTaker = uPlayer;
    m_xLastTaken = xData;
    // The host's table is marked before the message goes on, so a create message written from now
    // on already carries these weapons as taken.
    xData.Apply(m_aucWeapons);
    Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), true);
}

bool GLYNT_ServerEntity_Armoury::IsInReach(Tevra_Guid uPlayer) const
{
    // A player without an entity on the host is out of reach, which refuses his loadout.
    const Tevra_ServerEntity_PhysicalObject* pxPlayer = Tevra_ServerEntity_PhysicalObject::FindEntity(uPlayer);
    if (!pxPlayer)
        return false;
    // Origin to feet: the aim point and the eye stand about as high above them.
    const Tevra_Vector_3 xOffset = Tevra_ServerEntity_PhysicalObject::GetPosition() - pxPlayer->GetPosition();
    // Squares are compared to spare the root: the limit is 4.5 * 4.5 = 20.25. An offset of (3, 0,
    // 3) gives 18 and is in reach; (4, 0, 3) gives 25 and is not.
    return xOffset.MagnitudeSquared() <= TAKE_REACH * TAKE_REACH;
}

bool GLYNT_ServerEntity_Armoury::IsLoadoutTakenHere(Tevra_Guid uPlayer,
                                                   const s32 (&aiWeapons)[GLYNT_Armoury_TakeWeaponsData::NUM_SLOTS])
{
    for (Tevra_HashedList<GLYNT_ServerEntity_Armoury>::Iterator xIt(&s_xServerArmouries.GetList(), true); !xIt.Done();
         xIt.Next())
    {
        const GLYNT_ServerEntity_Armoury* pxArmoury = xIt.GetCurrent();
        // The player must still be in reach at the time of the question, not only when he took the
        // loadout.
        if (pxArmoury->GetHealth() <= 0.0f || pxArmoury->m_uLastTaker != uPlayer || !pxArmoury->IsInReach(uPlayer))
            continue;
        bool bSame = true;
        // Slots are compared in order: 3, 7, 0 does not match 7, 3, 0.
        for (u32 u = 0; u < GLYNT_Armoury_TakeWeaponsData::NUM_SLOTS; ++u)
            bSame = bSame && pxArmoury->m_xLastTaken.m_aiWeapons[u] == aiWeapons[u];
        if (bSame)
            return true;
    }
    return false;
}

void GLYNT_ServerEntity_Armoury::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Armoury_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Armoury_CreateData xData;
    FillCreateData(xData.m_xStatic);
    GLYNT_ArmouryTable::ToWords(m_aucWeapons, xData.m_auWords);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED, "uRequestingClient != TEVRA_GUID_UNREGISTERED");
    // Unregistered stands here for all client entities, which is why the assert above rejects it
    // as a receiver from the caller. The replacement below comes after this send, as a client
    // needs the object before it can be given a broken shape.
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
    // A player who joins after the armoury was shot sees it broken, without the effects.
    if (GetHealth() <= 0.0f)
        ReplaceWithDestroyedShape(true);
}

u32 GLYNT_ServerEntity_Armoury::GetChunkBufferSize() const
{
    // The 12 own bytes are the version and two words of 4 bytes each. This sum must change
    // together with WriteChunkBuffer.
    return OWN_RECORD_BYTES + GetStaticRecordSize();
}

void GLYNT_ServerEntity_Armoury::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    u32 auWords[GLYNT_ArmouryTable::NUM_WORDS];
    GLYNT_ArmouryTable::ToWords(m_aucWeapons, auWords);
    rxCursor << CURRENT_VERSION << auWords[0] << auWords[1];
    WriteStaticRecord(rxCursor);
}

void GLYNT_ServerEntity_Armoury::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    // Lowest and highest accepted version are the same, so only version 0 is read.
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, CURRENT_VERSION, CURRENT_VERSION, iVersion,
                                         "Unknown Armoury chunk version"))
        return;
    // The words wait in a local array until the static object's record has been read too, so a
    // refused record leaves the weapon table as it was.
    u32 auWords[GLYNT_ArmouryTable::NUM_WORDS] = {};
    rxCursor >> auWords[0] >> auWords[1];
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !ReadStaticRecord(rxCursor))
        return;
    GLYNT_ArmouryTable::FromWords(auWords, m_aucWeapons);
}
