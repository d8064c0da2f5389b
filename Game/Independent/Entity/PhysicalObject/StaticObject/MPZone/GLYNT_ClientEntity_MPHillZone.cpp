/*
 * Handles a hill on a client, together with the layout of the records that describe it. The create
 * message brings the zone, the players of each team on the hill, the hill's index and its boxes;
 * later updates bring only the two counts. Both paths end in SetCounts, which changes the flag's
 * model when the lead changes, and the controlling team is derived from the counts whenever it is
 * needed. GetMarker turns the same counts into a two-colour marker. IsPlayerInHillZone asks all
 * listed hills whether a living player stands in one.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZoneClientCreate.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Searched by IsPlayerInHillZone; hills enter it in the constructor and leave it in the
// destructor.
Tevra_EntityKindList<GLYNT_ClientEntity_MPHillZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xClientHills;
constexpr const char* HILL_MARKER = "kzv_icon_entity_base.tga";
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_MPHillZone_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    // The order has to match Read. After the zone come 12 bytes: two counts, two zeros, the index
    // and the number of boxes. That makes 96 with the zone's part, and each box adds 40, so a hill
    // of two boxes takes 176.
    m_xZone.Write(rxWriter);
    rxWriter.WriteU8(m_uAlpha);
    rxWriter.WriteU8(m_uBeta);
    rxWriter.WriteZeros(2);
    rxWriter.WriteS32(m_iHillIndex);
    rxWriter.WriteU32(static_cast<u32>(m_xBoxes.size()));
    for (const GLYNT_MPZoneBox& rxBox : m_xBoxes)
        rxBox.Write(rxWriter);
}

bool GLYNT_MPHillZone_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xZone.ReadPart(rxReader))
        return false;
    m_uAlpha = rxReader.ReadU8();
    m_uBeta = rxReader.ReadU8();
    // Steps over the two zero bytes Write puts in; their value is not checked.
    rxReader.ReadU16();
    m_iHillIndex = rxReader.ReadS32();
    // With 40 bytes to a box, a count of 2 is taken only if exactly 80 bytes remain. The limit is
    // tested before the product is formed.
    const u32 uCount = rxReader.ReadU32();
    // The count must say exactly what the message holds: nothing is made for boxes that are not there.
    if (rxReader.Failed() || uCount > MAX_BOXES || rxReader.GetRemaining() != uCount * GLYNT_MPZoneBox::SIZE)
        return false;
    m_xBoxes.resize(uCount);
    for (GLYNT_MPZoneBox& rxBox : m_xBoxes)
        rxBox.Read(rxReader);
    // Catches a failed box read and ensures that the boxes end where the message does.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

bool GLYNT_MPHillZone_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    // Only the state update has a field layout; for another message the answer is false and
    // nothing is registered.
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    // SIZE is the whole update record, covered by the one field below. A count added to the record
    // would need registering here too. As alpha's and beta's counts share the field, a change in
    // either sends both.
    pxLayout->BeginRegistration(uMessageId, uClassification, 1, SIZE);
    // Both counts in one 16-bit field.
    pxLayout->RegisterField(Tevra_FieldType_short, 0, 16, 1, Tevra_Threshold_AnyChange, 0.0f);
    pxLayout->EndRegistration();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPHillZone
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_MPHillZone::GLYNT_ClientEntity_MPHillZone() : GLYNT_ClientEntity_MPZone(GLYNT_MPZONE_TYPE_HILL)
{
    // Needed here because SetCounts sets a model only when the lead changes: a hill created with
    // level counts might otherwise get none.
    SetModel(0.0f);
    // A guid already in the list keeps this hill out of it, and m_bListed then stops the
    // destructor from removing the other hill.
    if (TEVRA_VERIFY(!s_xClientHills.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientHills.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_MPHillZone::~GLYNT_ClientEntity_MPHillZone()
{
    if (m_bListed)
        s_xClientHills.Remove(this);
}

const Tevra_HashedList<GLYNT_ClientEntity_MPHillZone>& GLYNT_ClientEntity_MPHillZone::GetList()
{
    return s_xClientHills.GetList();
}

bool GLYNT_ClientEntity_MPHillZone::IsPlayerInHillZone(Tevra_Guid uPlayer)
{
    GLYNT_ClientEntity_PhysicalObject* pxPlayer = GLYNT_ClientEntity_PhysicalObject::FindEntity(uPlayer);
    // A player unknown to this client, or one without health, is on no hill.
    if (!pxPlayer || pxPlayer->GetHealth() <= 0.0f)
        return false;
    const Tevra_Vector_3 xPosition = pxPlayer->GetPosition();
    // Stops at the first hill that contains the point, so overlapping hills make no difference to
    // the answer.
    for (Tevra_HashedList<GLYNT_ClientEntity_MPHillZone>::Iterator xIt(&s_xClientHills.GetList(), true); !xIt.Done();
         xIt.Next())
        if (GLYNT_ClientEntity_MPHillZone* pxHill = xIt.GetCurrent(); pxHill && pxHill->IsPointInZone(xPosition))
            return true;
    return false;
}

Tevra_Entity_Client* GLYNT_ClientEntity_MPHillZone::CreateFromMessage(Tevra_Message* pxMessage)
{
    return GLYNT_MPZone::CreateClientHalf<GLYNT_ClientEntity_MPHillZone>(pxMessage, GLYNTEntityClass_MPHillZone,
                                                                         "not a hill's create message");
}

// Gives the hill's updates a time stamp of their own, so that they are ordered apart from the
// messages the base keeps stamps for. HandleMessage passes it to CheckMessageTimeStamp.
f32* GLYNT_ClientEntity_MPHillZone::GetMessageTimeStamp(u16 uMessageId)
{
    if (uMessageId == TEVRA_MSG_CLIENTUPDATE)
        return &m_fUpdateTimeStamp;
    return GLYNT_ClientEntity_MPZone::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_MPHillZone::HandleMessage(Tevra_Message* pxMessage)
{
    // A null message has no id to read, so the base gets it first.
    if (!pxMessage)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    // A message that fails the check is left before its data is read, so the counts stay as they
    // are.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_MPHillZone_UpdateData xData;
        // An update of the wrong size is reported and dropped: the old counts stand, and true says
        // the message was handled.
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "hill update of the wrong size"), true;
        SetCounts(xData.m_uAlpha, xData.m_uBeta, fTime);
        return true;
    }
    GLYNT_MPHillZone_CreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "hill create data not 96 + 40 n bytes"), true;
    ApplyZoneCreateData(xData.m_xZone, fTime);
    // Takes the same path as an update, so a create message also changes the model if it brings
    // another lead.
    SetCounts(xData.m_uAlpha, xData.m_uBeta, fTime);
    m_iHillIndex = xData.m_iHillIndex;
    SetBoxes(xData.m_xBoxes);
    return true;
}

void GLYNT_ClientEntity_MPHillZone::SetCounts(s32 iAlpha, s32 iBeta, f32 fTime)
{
    // Compares the lead, not the counts: 3 to 1 becoming 4 to 2 keeps a lead of 2, and an equal
    // lead means the same controlling team, so the model can stay. 3 to 1 becoming 2 to 1 sets it
    // again although alpha still leads. The old counts must be read before they are overwritten.
    const bool bLeadChanged = iAlpha - iBeta != m_iNumAlphaPlayers - m_iNumBetaPlayers;
    m_iNumAlphaPlayers = iAlpha;
    m_iNumBetaPlayers = iBeta;
    // Follows the assignments because SetModel finds the team from the new counts.
    if (bLeadChanged)
        SetModel(fTime);
}

s32 GLYNT_ClientEntity_MPHillZone::GetControllingTeam() const
{
    // Both tests are strict, so equal numbers, an empty hill included, leave it neutral.
    if (m_iNumAlphaPlayers > m_iNumBetaPlayers)
        return GLYNT_TEAM_MP_ALPHA;
    if (m_iNumBetaPlayers > m_iNumAlphaPlayers)
        return GLYNT_TEAM_MP_BETA;
    return GLYNT_TEAM_NEUTRAL;
}

void GLYNT_ClientEntity_MPHillZone::SetModel(f32 fTime)
{
    // Counts each call, even one that gives the hill the skin it already has.
    ++m_uModelChanges;
    SetSkinAndAnimationAt(GLYNT_FlagBayModels::GetSkinID(GetControllingTeam()), GLYNT_FlagBayModels::GetAnimationID(), 0,
                          0.0f, fTime);
}

void GLYNT_ClientEntity_MPHillZone::Render()
{
    // The active state is brought up to date before the zone draws itself.
    UpdateActive();
    GLYNT_ClientEntity_MPZone::Render();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPHillZone::GetMarker
//   The marker fills with alpha's share of the players on the hill, in the two teams' colours.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_ClientEntity_MPHillZone::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                             u32& ruSecondColour, f32& rfScale, bool& /*rbRevive*/, f32& rfDamage)
{
    // No marker for a hill that is not active; the outputs keep the caller's values.
    if (!IsActive())
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - MARKER_RISE, xPosition.z);
    rfScale = MARKER_SCALE;
    const s32 iTotal = m_iNumAlphaPlayers + m_iNumBetaPlayers;
    // An empty hill is handled apart, which also keeps the division below from dividing by zero.
    if (iTotal < 1)
    {
        ruColour = ruSecondColour = GLYNT_Font_System::GetColour(NEUTRAL_FONT_COLOUR, 1.0f);
        rfDamage = 0.0f;
    }
    else
    {
        ruColour = GLYNT_Font_System::GetTextTypeColour(GLYNT_TEAM_MP_ALPHA, 1.0f);
        ruSecondColour = GLYNT_Font_System::GetTextTypeColour(GLYNT_TEAM_MP_BETA, 1.0f);
        // Alpha's share, from 0 to 1: with 3 of alpha and 1 of beta it is 1 - 1/4 = 0.75, with
        // beta alone 0. Both counts are made floats first, as an integer division would lose the
        // fraction.
        rfDamage = 1.0f - static_cast<f32>(m_iNumBetaPlayers) / static_cast<f32>(iTotal);
    }
    return static_cast<s32>(Tevra_HashName(HILL_MARKER));
}
