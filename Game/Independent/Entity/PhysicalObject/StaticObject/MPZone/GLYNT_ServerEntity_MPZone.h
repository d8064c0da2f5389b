#pragma once
// GLYNT_ServerEntity_MPZone: the host's half of a multiplayer zone (GLYNT_MPZone.h), the base of the flag bays,
// hills, spawn zones and bomb sites. A zone is a game static object that never collides and never stops a line of
// sight; it takes part in a game only when its game-type mask names the game's type (its kind's rules run only
// then). Every zone is on the list of all zones and on its kind's list while it lives.
//
// Messages: a trigger or untrigger wired to a zone by a level changes nothing and is reported as the level's
// fault; another machine's is refused. Others go to the static object.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ServerEntity_MPZone : public GLYNT_ServerEntity_StaticObject
{
public:
    static constexpr u32 DEFAULT_GAME_TYPE_MASK = 14; // co-operative, deathmatch, team deathmatch

    GLYNT_ServerEntity_MPZone(Tevra_Guid uGuid, u32 eZoneType);
    ~GLYNT_ServerEntity_MPZone() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool TestLineOfSight(const Tevra_LOS_Query& /*xQuery*/, Tevra_LOS_Result& /*rxResult*/) const override
    {
        return false;
    }
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // Whether the zone takes part in the current game; also keeps the body out of collision.
    void UpdateActive();
    bool IsPointInZone(const Tevra_Vector_3& xPoint) const;

    u32 GetZoneType() const { return m_eZoneType; }
    u32 GetGameTypeMask() const { return m_uGameTypeMask; }
    void SetGameTypeMask(u32 uMask) { m_uGameTypeMask = uMask; }
    f32 GetRadius() const { return m_fRadius; }
    void SetRadius(f32 fRadius) { m_fRadius = fRadius; }
    bool IsActive() const { return m_bActive; }
    const std::vector<GLYNT_MPZoneBox>& GetBoxes() const { return m_xBoxes; }
    void SetBoxes(const std::vector<GLYNT_MPZoneBox>& rxBoxes) { m_xBoxes = rxBoxes; }

    static GLYNT_ServerEntity_MPZone* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_MPZone>& GetList();

protected:
    // The zone part of the record and the static object's after it; false when the record was given up.
    bool ReadZoneRecord(Tevra_Chunk_Stream& rxCursor);
    void WriteZoneRecord(Tevra_Chunk_Stream& rxCursor) const;
    u32 GetZoneRecordSize() const;
    void FillZoneCreateData(GLYNT_MPZone_CreateData& rxData) const;
    // Sends a kind's create record to one machine, guaranteed.
    template <class Data> void SendCreateRecord(const Data& rxData, Tevra_Guid uReceiver) const;

private:
    u32 m_eZoneType;
    u32 m_uGameTypeMask = DEFAULT_GAME_TYPE_MASK;
    f32 m_fRadius = 0.0f;
    bool m_bActive = false;
    std::vector<GLYNT_MPZoneBox> m_xBoxes;
};

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

template <class Data> void GLYNT_ServerEntity_MPZone::SendCreateRecord(const Data& rxData, Tevra_Guid uReceiver) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, Data::SIZE, GetClassification());
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, rxData);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}
