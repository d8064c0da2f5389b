/*
 * Keeps the client's copy of a multiplayer spawn tent in step with the host through two messages,
 * a full create record and a one-byte update. HandleMessage checks the time stamp, reads the data
 * into a local record and then sets owner, capturer and progress; the owner goes through SetOwner
 * so that the tent's shape follows it. The spawn tests and the marker read that state. A list
 * filled by the constructor and emptied by the destructor serves the lookups by GUID and by index.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZoneClientCreate.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_MPSpawnZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xClientSpawnZones;

// The state code of owner a (0 none, 1 alpha, 2 beta) and capturer i (the same): entry 3a + i.
constexpr u8 s_aucStateCodes[9] = {0, 0, 1, 2, 2, 2, 3, 3, 3};
struct DecodedState
{
    s32 eOwner;
    s32 eCapturer;
};
// The way back from s_aucStateCodes. An owned tent's capturer is implied: it is the other side.
// Code 0 covers a neutral tent both with no capturer and with alpha capturing, and decodes as the
// latter.
constexpr DecodedState s_axDecoded[4] = {{GLYNT_TEAM_NEUTRAL, GLYNT_TEAM_MP_ALPHA},
                                         {GLYNT_TEAM_NEUTRAL, GLYNT_TEAM_MP_BETA},
                                         {GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_BETA},
                                         {GLYNT_TEAM_MP_BETA, GLYNT_TEAM_MP_ALPHA}};

u32 SideCode(s32 eTeam)
{
    return eTeam == GLYNT_TEAM_MP_ALPHA ? 1u : (eTeam == GLYNT_TEAM_MP_BETA ? 2u : 0u);
}

struct IndexEntry
{
    u32 uNameText;
    const char* pcMarker;
    s32 iMapIcon;
};
constexpr IndexEntry s_axIndexEntries[] = {
    {1444, "A_psp.tga", 22}, {1445, "B_psp.tga", 23}, {1446, "C_psp.tga", 24}, {1447, "D_psp.tga", 25},
    {1448, "kzv_icon_entity_psp.tga", 26}, {1448, "kzv_icon_entity_psp.tga", 27},
};
constexpr IndexEntry OTHER_INDEX = {1448, "kzv_icon_entity_psp.tga", 28};

// Indexes 0 to 5 have entries of their own; a negative index or one from 6 up gives OTHER_INDEX,
// so callers need no range check.
const IndexEntry& EntryForIndex(s32 iIndex)
{
    return iIndex >= 0 && iIndex < static_cast<s32>(sizeof(s_axIndexEntries) / sizeof(s_axIndexEntries[0]))
               ? s_axIndexEntries[iIndex]
               : OTHER_INDEX;
}

// Cuts text that is too long and ends it with a zero: capacity 4 keeps three characters. A null
// text gives an empty name. The capacity must be at least 1, since the terminator is written in
// every case.
void CopyName(const char16_t* pwcText, char16_t* pwcOut, u32 uCapacity)
{
    u32 u = 0;
    for (; pwcText && pwcText[u] != u'\0' && u + 1 < uCapacity; ++u)
        pwcOut[u] = pwcText[u];
    pwcOut[u] = u'\0';
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_MPSpawnZone_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xZone.Write(rxWriter);
    rxWriter.WriteU32(m_eOwnerTeam);
    rxWriter.WriteU32(m_eCapturingTeam);
    rxWriter.WriteF32(m_fCaptureProgress);
    rxWriter.WriteS32(m_iZoneIndex);
}

bool GLYNT_MPSpawnZone_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xZone.ReadPart(rxReader))
        return false;
    m_eOwnerTeam = rxReader.ReadU32();
    m_eCapturingTeam = rxReader.ReadU32();
    m_fCaptureProgress = rxReader.ReadF32();
    m_iZoneIndex = rxReader.ReadS32();
    if (rxReader.Failed() || !rxReader.IsAtEnd())
        return false;
    const auto IsSide = [](u32 eTeam) {
        return eTeam == GLYNT_TEAM_NEUTRAL || eTeam == GLYNT_TEAM_MP_ALPHA || eTeam == GLYNT_TEAM_MP_BETA;
    };
    // The progress is tested here for being finite, not for its range, which HandleMessage clamps.
    // A NaN would pass through that clamp, as both of its comparisons are false.
    return IsSide(m_eOwnerTeam) && IsSide(m_eCapturingTeam) && std::isfinite(m_fCaptureProgress);
}

// Packs the state code into the low two bits and the progress, in 64ths, into the upper six. Beta
// owning with alpha capturing at 0.5: entry 3 * 2 + 1 = 7 gives code 3, 32 shifted by two is 128,
// and the byte is 131.
u8 GLYNT_MPSpawnZone_UpdateData::Encode(s32 eOwner, s32 eCapturer, f32 fProgress)
{
    const u32 uCode = s_aucStateCodes[3 * SideCode(eOwner) + SideCode(eCapturer)];
    s32 iSixtyFourths = static_cast<s32>(std::lround(fProgress * 64.0f));
    // Six bits hold at most 63, so a progress of 1.0 (64 sixty-fourths) is sent as 63 and arrives
    // as 0.984375.
    iSixtyFourths = iSixtyFourths < 0 ? 0 : (iSixtyFourths > 63 ? 63 : iSixtyFourths);
    return static_cast<u8>(uCode | (static_cast<u32>(iSixtyFourths) << 2));
}

// Undoes Encode: 131 has low bits 3, beta owning with alpha capturing, and 131 >> 2 = 32 gives
// 0.5. The mask keeps the table index in 0..3, so no byte value can read past the table.
void GLYNT_MPSpawnZone_UpdateData::Decode(u8 uPacked, s32& reOwner, s32& reCapturer, f32& rfProgress)
{
    const DecodedState& rxState = s_axDecoded[uPacked & 3u];
    reOwner = rxState.eOwner;
    reCapturer = rxState.eCapturer;
    rfProgress = static_cast<f32>(uPacked >> 2) / 64.0f;
}

bool GLYNT_MPSpawnZone_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (!TEVRA_VERIFY(uMessageId == TEVRA_MSG_CLIENTUPDATE, "invalid msg ID"))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, uClassification, 1, SIZE);
    pxLayout->RegisterField(Tevra_FieldType_char, 0, 8, 1, Tevra_Threshold_AnyChange, 0.0f);
    pxLayout->EndRegistration();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPSpawnZone
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_MPSpawnZone::GLYNT_ClientEntity_MPSpawnZone() : GLYNT_ClientEntity_MPZone(GLYNT_MPZONE_TYPE_SPAWN)
{
    SetTent(0.0f);
    // m_bListed records that this object was added. A second zone with the same GUID is not, and
    // the destructor relies on the flag to remove just what was put in.
    if (TEVRA_VERIFY(!s_xClientSpawnZones.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientSpawnZones.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_MPSpawnZone::~GLYNT_ClientEntity_MPSpawnZone()
{
    if (m_bListed)
        s_xClientSpawnZones.Remove(this);
}

const Tevra_HashedList<GLYNT_ClientEntity_MPSpawnZone>& GLYNT_ClientEntity_MPSpawnZone::GetList()
{
    return s_xClientSpawnZones.GetList();
}

GLYNT_ClientEntity_MPSpawnZone* GLYNT_ClientEntity_MPSpawnZone::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientSpawnZones.Find(uGuid);
}

// Walks the list, since it is looked up by GUID and not by index. If two zones share an index, the
// first one met is returned; null when there is none.
GLYNT_ClientEntity_MPSpawnZone* GLYNT_ClientEntity_MPSpawnZone::FindSpawnZoneByIndex(s32 iIndex)
{
    for (Tevra_HashedList<GLYNT_ClientEntity_MPSpawnZone>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent()->m_iZoneIndex == iIndex)
            return xIt.GetCurrent();
    }
    return nullptr;
}

const char16_t* GLYNT_ClientEntity_MPSpawnZone::GetSpawnZoneName(s32 iIndex)
{
    if (const GLYNT_ClientEntity_MPSpawnZone* pxZone = FindSpawnZoneByIndex(iIndex))
        return pxZone->GetDisplayName();
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(static_cast<s32>(NO_ZONE_TEXT));
    return pwcText ? pwcText : u"";
}

const char* GLYNT_ClientEntity_MPSpawnZone::GetMarkerSprite(s32 iIndex)
{
    return EntryForIndex(iIndex).pcMarker;
}

s32 GLYNT_ClientEntity_MPSpawnZone::GetMapIconForIndex(s32 iIndex)
{
    return EntryForIndex(iIndex).iMapIcon;
}

u32 GLYNT_ClientEntity_MPSpawnZone::GetNameTextForIndex(s32 iIndex)
{
    return EntryForIndex(iIndex).uNameText;
}

s32 GLYNT_ClientEntity_MPSpawnZone::GetMapIcon() const
{
    return GetMapIconForIndex(m_iZoneIndex);
}

Tevra_Entity_Client* GLYNT_ClientEntity_MPSpawnZone::CreateFromMessage(Tevra_Message* pxMessage)
{
    Tevra_Entity_Client* pxClient = GLYNT_MPZone::CreateClientHalf<GLYNT_ClientEntity_MPSpawnZone>(
        pxMessage, GLYNTEntityClass_MPSpawnZone, "not a spawn zone's create message");
    if (GLYNT_ClientEntity_MPSpawnZone* pxZone = dynamic_cast<GLYNT_ClientEntity_MPSpawnZone*>(pxClient))
        pxZone->m_xCreationPosition = pxZone->GetPosition();
    return pxClient;
}

f32* GLYNT_ClientEntity_MPSpawnZone::GetMessageTimeStamp(u16 uMessageId)
{
    if (uMessageId == TEVRA_MSG_CLIENTUPDATE)
        return &m_fUpdateTimeStamp;
    return GLYNT_ClientEntity_MPZone::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_MPSpawnZone::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_MPSpawnZone_UpdateData xData;
        // A refused message still counts as handled: the comma drops Refuse's result and returns
        // true. The zone's state is unchanged, because the data was read into a local record
        // first.
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "spawn zone update not 1 byte"), true;
        s32 eOwner = 0;
        GLYNT_MPSpawnZone_UpdateData::Decode(xData.m_uPacked, eOwner, m_eCapturingTeam, m_fCaptureProgress);
        SetOwner(eOwner, fTime);
        return true;
    }
    GLYNT_MPSpawnZone_CreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "spawn zone create data not 100 bytes of sides"), true;
    ApplyZoneCreateData(xData.m_xZone, fTime);
    SetOwner(static_cast<s32>(xData.m_eOwnerTeam), fTime);
    m_eCapturingTeam = static_cast<s32>(xData.m_eCapturingTeam);
    // GetMarker subtracts this from 1, so it must be a fraction: 1.5 becomes 1 and -0.2 becomes 0.
    m_fCaptureProgress = xData.m_fCaptureProgress < 0.0f ? 0.0f : (xData.m_fCaptureProgress > 1.0f ? 1.0f
                                                                                                   : xData.m_fCaptureProgress);
    SetIndex(xData.m_iZoneIndex);
    return true;
}

void GLYNT_ClientEntity_MPSpawnZone::SetOwner(s32 eOwner, f32 fTime)
{
    m_eOwnerTeam = eOwner;
    SetTent(fTime);
}

// m_fTentTime keeps the latest time given and does not go back. With 12 stored, a time of 0 sets
// the shape at 12, a time of 15 sets it at 15 and stores 15, and a time of 10 sets it at 10 but
// leaves 12 stored.
void GLYNT_ClientEntity_MPSpawnZone::SetTent(f32 fTime)
{
    if (fTime <= 0.0f)
        fTime = m_fTentTime;
    if (fTime > m_fTentTime)
        m_fTentTime = fTime;
    SetShapeAt(GLYNT_MPSpawnZoneTents::GetShapeID(m_eOwnerTeam), fTime);
}

void GLYNT_ClientEntity_MPSpawnZone::SetIndex(s32 iIndex)
{
    m_iZoneIndex = iIndex;
    CopyName(GLYNT_Text_Enums::GetText(static_cast<s32>(GetNameTextForIndex(iIndex))), m_awcName, NAME_SIZE);
}

// A capture at exactly SPAWN_DENIED_PROGRESS still allows spawning; it has to be above it. The
// test for owner 0 keeps a caller with team 0 from matching a tent nobody owns.
bool GLYNT_ClientEntity_MPSpawnZone::CanTeamSpawn(s32 iTeam) const
{
    // The host's threshold, so that a tent this machine offers is one the host lets the player spawn at.
    if ((m_eCapturingTeam != 0 && m_fCaptureProgress > SPAWN_DENIED_PROGRESS) || m_eOwnerTeam == 0)
        return false;
    return iTeam == m_eOwnerTeam;
}

bool GLYNT_ClientEntity_MPSpawnZone::CanPlayerSpawn(Tevra_Guid uPlayer) const
{
    GLYNT_ClientEntity_Human* pxPlayer = dynamic_cast<GLYNT_ClientEntity_Human*>(Tevra_Entity_System::FindClientEntity(uPlayer));
    return pxPlayer && CanTeamSpawn(pxPlayer->GetTeam());
}

void GLYNT_ClientEntity_MPSpawnZone::Update()
{
    GLYNT_ClientEntity_MPZone::Update();
    UpdateActive();
    if (!IsActive())
        return;
    // Puts the owner's shape on again in each active frame, at the stored time, so the time itself
    // does not advance.
    SetTent(m_fTentTime);
}

void GLYNT_ClientEntity_MPSpawnZone::Render()
{
    // The base's Render draws according to IsActive, so the flag is worked out again first.
    UpdateActive();
    GLYNT_ClientEntity_MPZone::Render();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPSpawnZone::GetMarker
//   The marker over the tent in the owner's colour, emptying in the capturer's as a capture runs.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_ClientEntity_MPSpawnZone::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                              u32& ruSecondColour, f32& rfScale, bool& /*rbRevive*/, f32& rfDamage)
{
    // The outputs are left untouched for an inactive zone, so a caller must test for 0 before
    // using them.
    if (!IsActive())
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - MARKER_RISE, xPosition.z);
    rfScale = MARKER_SCALE;
    ruColour = GLYNT_Font_System::GetTextTypeColour(m_eOwnerTeam != 0 ? m_eOwnerTeam : GLYNT_TEAM_DEATHMATCH, 1.0f);
    ruSecondColour =
        GLYNT_Font_System::GetTextTypeColour(m_eCapturingTeam != 0 ? m_eCapturingTeam : GLYNT_TEAM_DEATHMATCH, 1.0f);
    // The share still filled: a capture at 0.25 gives 0.75, and without a capturer the marker
    // stays full at 1.
    rfDamage = m_eCapturingTeam != 0 ? 1.0f - m_fCaptureProgress : 1.0f;
    return static_cast<s32>(Tevra_HashName(GetMarkerSprite(m_iZoneIndex)));
}
