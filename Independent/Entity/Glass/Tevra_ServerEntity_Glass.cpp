/*
 * Runs the server half of a glass pane: m_xRecord holds the pane, and Update and SetRecord bring
 * the collision panel and the dynamics block into line with it. A break comes from a smash
 * message, from OnDestroyed or from a direct call. Smash and BreakWithImpulse send the client
 * halves a guaranteed message and then destroy the glass, while BreakAt only reports a point and
 * leaves it standing. All three first check for a pending destroy, so a glass on its way out sends
 * no further break.
 */
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Glass/Tevra_GlassMessages.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_Glass, Tevra_ServerEntity_Glass::LIST_LOG2_BUCKETS> s_xServerGlass;
} // namespace

// The panel and the cached sizes are built from m_xRecord, which must stay declared before them:
// members are initialised in the order of declaration, whatever the order written here.
Tevra_ServerEntity_Glass::Tevra_ServerEntity_Glass(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_Glass), Tevra_ServerEntity_StaticObject(false, uGuid),
      m_xCollisionPanel(m_xRecord.m_xPane.m_fWidth, m_xRecord.m_xPane.m_fHeight),
      m_fPanelWidth(m_xRecord.m_xPane.m_fWidth), m_fPanelHeight(m_xRecord.m_xPane.m_fHeight)
{
    SetClassification(TevraEntityClass_Glass);
    SetDamageable(true);
    if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_STATIC))
        GetDynamicsBlock()->SetCollisionObject(&m_xCollisionPanel);
    // A second glass with a GUID already in the list is reported and left out. Its m_bListed stays
    // false, so its destructor does not ask the list to remove it.
    if (Tevra_InputRefusal::Verify(!s_xServerGlass.GetList().FindObject(GetGuid()), "glass %u already exists in list",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xServerGlass.Add(this);
        m_bListed = true;
    }
}

Tevra_ServerEntity_Glass::~Tevra_ServerEntity_Glass()
{
    if (m_bListed)
        s_xServerGlass.Remove(this);
}

Tevra_ServerEntity_Glass* Tevra_ServerEntity_Glass::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerGlass.GetList().FindObject(uGuid, bSkipDestroyPending);
}

void Tevra_ServerEntity_Glass::SetPanePosition(const Tevra_Vector_3& xPoint)
{
    // The record has to change along with the block, because Update puts the block back at the
    // record's origin.
    m_xRecord.m_xPane.m_xOrigin = xPoint;
    SetPosition(xPoint);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Glass::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_Glass::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    if (pxMessage->GetMessageId() != TEVRA_MSG_GLASS_SMASH)
        return Tevra_ServerEntity_StaticObject::HandleMessage(pxMessage);
    // Breaking the host's glass is the host's own decision.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    Tevra_GlassSmash xSmash;
    if (pxMessage->GetDataSize() != Tevra_GlassSmash::SIZE || !Tevra_ReadMessageData(*pxMessage, xSmash))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "glass smash of the wrong size"), true;
    Smash(xSmash.m_fStrength, xSmash.IsAlongNormal());
    return true;
}

bool Tevra_ServerEntity_Glass::SizePanel()
{
    const f32 fWidth = m_xRecord.m_xPane.m_fWidth;
    const f32 fHeight = m_xRecord.m_xPane.m_fHeight;
    // The cached sizes are plain copies of the pane's, so exact equality is enough to skip the
    // rebuild while the pane keeps its size.
    if (fWidth == m_fPanelWidth && fHeight == m_fPanelHeight)
        return false;
    m_fPanelWidth = fWidth;
    m_fPanelHeight = fHeight;
    // The new panel is assigned over the old one, so the address given to the dynamics block in
    // the constructor stays right.
    m_xCollisionPanel = Tevra_Collision_Panel(fWidth, fHeight);
    return true;
}

void Tevra_ServerEntity_Glass::Update()
{
    // The panel is sized and the block placed before the world box is recomputed, or the box would
    // be worked out from the old pane.
    const bool bResized = SizePanel();
    SetPosition(m_xRecord.m_xPane.m_xOrigin);
    if (bResized)
        SetOrientation(m_xRecord.m_xPane.m_xOrientation);
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->RecomputeWorldBox();
    Tevra_ServerEntity_StaticObject::Update();
}

void Tevra_ServerEntity_Glass::SendToClients(u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return;
    // The bytes are copied into the message before this returns, so callers can pass a buffer on
    // their stack. Message 54 comes with a null pointer and size 0 and skips the copy.
    if (uSize > 0)
        std::copy(pData, pData + uSize, static_cast<u8*>(pxMessage->GetData()));
    pxMessage->SetGuaranteed(bGuaranteed);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_ServerEntity_Glass::SendClientUpdate()
{
    if (m_bClientUpdateSent)
        return;
    // Stays set until InvalidateClientUpdate clears it; calls in between send nothing.
    m_bClientUpdateSent = true;
    SendToClients(TEVRA_MSG_GLASS_COPYFROMSERVER, nullptr, 0, false);
}

void Tevra_ServerEntity_Glass::OnDestroyed()
{
    SetHealth(0.0f);
    // When the glass is already being destroyed only the health changes, since Smash returns
    // before it sends.
    Smash(DAMAGE_SMASH_STRENGTH, true);
}

void Tevra_ServerEntity_Glass::BreakAt(const Tevra_Vector_3& xPoint)
{
    if (IsDestroyPending())
        return;
    Tevra_GlassBreakAt xRecord;
    // On a pane 2 wide and 1 high, a point 0.5 along and 0.25 up gives u 0.25, v 0.25. A point off
    // the pane is held to its edge.
    m_xRecord.m_xPane.ComputePaneCoordinates(xPoint, xRecord.m_fU, xRecord.m_fV);
    u8 aucData[Tevra_GlassBreakAt::SIZE];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xRecord.Write(xWriter);
    SendToClients(TEVRA_MSG_GLASS_BREAKAT, aucData, sizeof(aucData), false);
}

// The pane is gone on the host at once: the break must reach every client (guaranteed).
void Tevra_ServerEntity_Glass::BreakWithImpulse(const Tevra_Vector_3& xPoint, f32 fStrength,
                                                const Tevra_Vector_3& xDirection)
{
    if (IsDestroyPending())
        return;
    Tevra_GlassBreakWithImpulse xRecord;
    m_xRecord.m_xPane.ComputePaneCoordinates(xPoint, xRecord.m_fU, xRecord.m_fV);
    xRecord.m_fStrength = fStrength;
    // The direction goes out as the caller gave it, not turned into pane space, unlike the point.
    xRecord.m_xDirection = xDirection;
    u8 aucData[Tevra_GlassBreakWithImpulse::SIZE];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xRecord.Write(xWriter);
    // Sent before Destroy, since the message takes its sender and class from this glass.
    SendToClients(TEVRA_MSG_GLASS_BREAKWITHIMPULSE, aucData, sizeof(aucData), true);
    Destroy();
}

void Tevra_ServerEntity_Glass::Smash(f32 fStrength, bool bAlongNormal)
{
    if (IsDestroyPending())
        return;
    Tevra_GlassSmash xRecord;
    xRecord.m_fStrength = fStrength;
    xRecord.m_uSide = bAlongNormal ? 1u : 0u;
    u8 aucData[Tevra_GlassSmash::SIZE];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xRecord.Write(xWriter);
    SendToClients(TEVRA_MSG_GLASS_SMASH, aucData, sizeof(aucData), true);
    Destroy();
}

void Tevra_ServerEntity_Glass::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // After a failed read the record is unchanged, so the panel still fits it and needs no sizing.
    if (!m_xRecord.Read(rxCursor))
        return;
    SizePanel();
}

void Tevra_ServerEntity_Glass::SetRecord(const Tevra_GlassRecord& xRecord)
{
    m_xRecord = xRecord;
    SizePanel();
    SetPosition(m_xRecord.m_xPane.m_xOrigin);
    SetOrientation(m_xRecord.m_xPane.m_xOrientation);
    // Comes last so that the box takes in the new size, place and orientation. There is no block
    // if the constructor could not allocate one.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->RecomputeWorldBox();
}

bool Tevra_ServerEntity_Glass::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const
{
    // Both checks come before the pane test, so a glass that is passed over leaves rxResult as it
    // was.
    if (xQuery.m_uEntityToIgnore == GetGuid() || (GetObjectFlags() & OBJECT_FLAG_REMOVED))
        return false;
    return m_xRecord.m_xPane.TestLine(xQuery, rxResult, GetGuid());
}
