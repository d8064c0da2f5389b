#pragma once
// The create and update records of the objectives and waymarkers (host to the client halves).
//
// Create (GLYNT_MSG_CLIENTCREATE, guaranteed, to the asking machine):
//   objective, 12 bytes                           waymarker, 24 bytes
//   0  u32 sort index                             0  u32 sort index
//   4  u32 description text (0..171)              4  u8 reached, u8 active, u8 alternate, u8 zero
//   8  u8 flag A, u8 completed, u8 active, u8 0   8  f32 height tolerance
//                                                 12 f32 x, f32 y, f32 z
// Update (TEVRA_MSG_CLIENTUPDATE), 4 bytes: u32 state, of which the low 2 bits are sent: bit 0 completed
// (objective) or reached (waymarker), bit 1 active.
//
// A sort index of 30 or more, or a text above 171, is refused: the host never sends one.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_Objective_CreateData
{
    static constexpr u32 SIZE = 12;

    u32 m_uSortIndex = 0;
    u32 m_uText = 0;
    bool m_bFlagA = true;
    bool m_bCompleted = false;
    bool m_bActive = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False for a record of another size, a sort index of 30 or more or a text above 171.
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_WayMarker_CreateData
{
    static constexpr u32 SIZE = 24;

    u32 m_uSortIndex = 0;
    bool m_bReached = false;
    bool m_bActive = false;
    bool m_bAlternate = false;
    f32 m_fHeightTolerance = 5.0f;
    Tevra_Vector_3 m_xPosition;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_Objective_UpdateData
{
    static constexpr u32 SIZE = 4;
    static constexpr u32 BIT_DONE = 1u << 0; // completed or reached
    static constexpr u32 BIT_ACTIVE = 1u << 1;

    u32 m_uState = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

namespace GLYNT_ClientUpdateMessage_Objective
{
// The 4-byte layouts of classifications 0x800B and 0x800E: one field, the low 2 bits, sent on any change.
bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
} // namespace GLYNT_ClientUpdateMessage_Objective

class Tevra_Message;

namespace GLYNT_ObjectiveRecords
{
// A record of a server half to its client halves (To the client entities, From the entity): on every machine
// (999), or on the machine of one player. Guaranteed when asked.
template <class Record>
void SendToClientHalves(Tevra_Guid uFrom, u16 uClassification, u16 uMessageId, const Record& xRecord,
                        bool bGuaranteed, Tevra_Guid uPlayer);
void Send(Tevra_Message* pxMessage, Tevra_Guid uFrom, bool bGuaranteed, Tevra_Guid uPlayer);
} // namespace GLYNT_ObjectiveRecords

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

template <class Record>
void GLYNT_ObjectiveRecords::SendToClientHalves(Tevra_Guid uFrom, u16 uClassification, u16 uMessageId,
                                                const Record& xRecord, bool bGuaranteed, Tevra_Guid uPlayer)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, Record::SIZE, uClassification);
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xRecord);
    Send(pxMessage, uFrom, bGuaranteed, uPlayer);
}
