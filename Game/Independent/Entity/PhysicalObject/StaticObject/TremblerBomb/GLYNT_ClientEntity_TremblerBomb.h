#pragma once
// GLYNT_ClientEntity_TremblerBomb (classification 0x8026): the client half of a trembler bomb. It never simulates
// the bomb: it shows it where the host says it is, moving smoothly to each reported position.
//
// Messages from the host (each checked against the time stamp of its kind):
//   GLYNT_MSG_CLIENTCREATE (80 bytes)   the static object's create data (GLYNT_TremblerBombRecords.h)
//   TEVRA_MSG_CLIENTUPDATE (12 bytes)   the position: the shape is placed there unturned and the position becomes
//                                       the newest sample the bomb moves towards
// A record of another size, or a position that is not a finite point, is refused with a report. Others go to the
// static object (the destruct message of a bomb that went off among them).

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"

class GLYNT_ClientEntity_TremblerBomb : public GLYNT_ClientEntity_StaticObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 3;
    // The engine client physical object's state bit the bomb keeps set.
    static constexpr u8 STATE_FLAG = RENDER_FLAG_40;

    GLYNT_ClientEntity_TremblerBomb();
    ~GLYNT_ClientEntity_TremblerBomb() override;

    // The client creation hook's maker for classification 0x8026: the create message must be GLYNT_MSG_CLIENTCREATE
    // of a trembler bomb (else refused with a report, nothing made); the new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    static GLYNT_ClientEntity_TremblerBomb* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ClientEntity_TremblerBomb>& GetList();

private:
    bool m_bListed = false;
};
