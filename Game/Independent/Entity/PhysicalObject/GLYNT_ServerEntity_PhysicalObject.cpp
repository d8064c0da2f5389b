/*
 * Holds what the game's server objects share: a list by GUID, the answers to messages, damage,
 * placing and the saved record. A message enters at HandleMessage, which judges the machine it
 * came from; a small handler then reads its data and ends in ApplyDamage, SetResistanceType or
 * PlaceAt, which other server code can call directly. The list and the remote placing switch are
 * file-wide and shared by all objects. The constructor sets working defaults, which
 * ReadChunkBuffer later replaces for an object that is loaded from a record.
 */
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_PhysicalObjectMessages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_PhysicalObject, GLYNT_ServerEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xServerPhysicalObjects;
// One switch for the whole process, read when a PLACE_AT message is handled, so a change counts
// from the next such message on.
bool s_bRemotePlaceAtAllowed = false;

// Paired by index with HEALTH_MARK_EVENTS. ApplyDamage takes its loop count from this array alone,
// so a new mark needs its event at the same index, and the falling order here is the order in
// which the events go out.
constexpr f32 HEALTH_MARKS[] = {100.0f, 50.0f, 25.0f, 10.0f};
constexpr u16 HEALTH_MARK_EVENTS[] = {GLYNT_ServerEntity_PhysicalObject::EVENT_BELOW_100,
                                      GLYNT_ServerEntity_PhysicalObject::EVENT_BELOW_50,
                                      GLYNT_ServerEntity_PhysicalObject::EVENT_BELOW_25,
                                      GLYNT_ServerEntity_PhysicalObject::EVENT_BELOW_10};

void ReportRemoteRefusal(const Tevra_Message& rxMessage, Tevra_Guid uGuid, const char* pcWhy)
{
    // The casts give the variadic call the types its format names: unsigned for %X and %u, int for
    // %d.
    Tevra_NetTransport_System::LogRemote("message 0x%04X from machine %d to %u refused: %s",
                                         static_cast<unsigned>(rxMessage.GetMessageId()),
                                         static_cast<int>(rxMessage.GetSourceMachine()), static_cast<unsigned>(uGuid),
                                         pcWhy);
}

// The message's record: a wrong size from this machine is a fault of its sender (reported as one); from another
// machine it is refused with a limited report.
template <class Record> bool ReadMessageRecord(const Tevra_Message& rxMessage, Record& rxRecord, Tevra_Guid uGuid)
{
    // On failure some fields of rxRecord may already have been filled, so callers leave without
    // using it.
    if (Tevra_ReadMessageData(rxMessage, rxRecord))
        return true;
    if (Tevra_Network_SenderCheck::IsTrustedSource(rxMessage))
        TEVRA_FAIL("Invalid message size.");
    else
        ReportRemoteRefusal(rxMessage, uGuid, "invalid message size");
    return false;
}
} // namespace

// Tevra_Entity_Server is a virtual base, so this initialiser runs only when the object is exactly
// this class; otherwise the most derived constructor chooses the GUID. That is why the body asks
// GetGuid() and does not use uGuid.
GLYNT_ServerEntity_PhysicalObject::GLYNT_ServerEntity_PhysicalObject(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification)
{
    // A second object of one GUID (two records, or a record and a spawned actor) is reported and left out: the
    // first stays the one found.
    if (Tevra_InputRefusal::Verify(!s_xServerPhysicalObjects.GetList().FindObject(GetGuid()),
                                   "object %u already exists in list", static_cast<unsigned>(GetGuid())))
    {
        s_xServerPhysicalObjects.Add(this);
        // Remembers that Add took place, so the destructor of a left-out duplicate does not try to
        // remove something that was never in the list.
        m_bListed = true;
    }
    // A duplicate that was left out gets these defaults too: it is a complete object, but
    // FindEntity and the create message walks do not reach it.
    SetHealth(INITIAL_HEALTH);
    SetDamageable(true);
}

GLYNT_ServerEntity_PhysicalObject::~GLYNT_ServerEntity_PhysicalObject()
{
    if (m_bListed)
        s_xServerPhysicalObjects.Remove(this);
}

GLYNT_ServerEntity_PhysicalObject* GLYNT_ServerEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

// A read-only view: entries come and go only through the constructor and the destructor.
const Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>& GLYNT_ServerEntity_PhysicalObject::GetList()
{
    return s_xServerPhysicalObjects.GetList();
}

void GLYNT_ServerEntity_PhysicalObject::SetRemotePlaceAtAllowed(bool bAllowed)
{
    s_bRemotePlaceAtAllowed = bAllowed;
}

bool GLYNT_ServerEntity_PhysicalObject::IsRemotePlaceAtAllowed()
{
    return s_bRemotePlaceAtAllowed;
}

bool GLYNT_ServerEntity_PhysicalObject::SetResistanceType(s32 iResistance)
{
    // A refused value leaves the present resistance in place, unlike loading, where a bad value
    // becomes GLYNT_RESISTANCE_NONE.
    if (!TEVRA_VERIFY(GLYNT_Damage_System::IsValidResistance(iResistance), "Invalid resistance type"))
        return false;
    m_iResistanceType = iResistance;
    return true;
}

bool GLYNT_ServerEntity_PhysicalObject::OnLevelRestart()
{
    // Reaching this default means the kind has no restart of its own; it is reported and answered
    // with false.
    TEVRA_FAIL("Need to Implement OnLevelRestart() for entity.");
    return false;
}

void GLYNT_ServerEntity_PhysicalObject::WriteCreateMessage(Tevra_Guid /*uReceiver*/)
{
    TEVRA_FAIL("This function needs to be overridden to provide create-message functionality");
}

void GLYNT_ServerEntity_PhysicalObject::SendAllCreateMessages(Tevra_Guid uReceiver)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&s_xServerPhysicalObjects.GetList());
         !xIterator.Done();)
    {
        GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        // Steps on before the object's override runs, so the walk no longer stands on that object
        // whatever the override does.
        xIterator.Next();
        if (GLYNT_Entity_System::HasGameClientHalf(pxObject->GetClassification()))
            pxObject->WriteCreateMessage(uReceiver);
    }
}

// Sends in portions that the caller resumes by passing ruLast back. With GUIDs 5, 9 and 12, ruLast
// 0 and uMax 2, the first call sends 5 and 9, leaves ruLast at 9 and returns false; the second
// sends 12, finds nothing above it and returns true. The place is kept as a GUID and not as an
// iterator, so the list may change between calls, though an object added later with a GUID below
// ruLast is passed over.
bool GLYNT_ServerEntity_PhysicalObject::SendCreateMessagesAfter(Tevra_Guid uReceiver, Tevra_Guid& ruLast, u32 uMax)
{
    for (u32 uSent = 0; uSent < uMax; ++uSent)
    {
        // Each turn scans the whole list for the lowest suitable GUID above ruLast, because the
        // walk itself is not relied on for GUID order. The cost is therefore up to uMax walks per
        // call.
        GLYNT_ServerEntity_PhysicalObject* pxNext = nullptr;
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&s_xServerPhysicalObjects.GetList());
             !xIterator.Done(); xIterator.Next())
        {
            GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
            // Objects without a game client half are never chosen, so they do not use up any of
            // uMax.
            if (pxObject->GetGuid() > ruLast && (!pxNext || pxObject->GetGuid() < pxNext->GetGuid()) &&
                GLYNT_Entity_System::HasGameClientHalf(pxObject->GetClassification()))
                pxNext = pxObject;
        }
        if (!pxNext)
            return true;
        // Moving the mark is what keeps the next turn from choosing the same object again.
        ruLast = pxNext->GetGuid();
        pxNext->WriteCreateMessage(uReceiver);
    }
    // The portion is used up, which does not prove that more is left: if the last object was just
    // sent, the next call sends nothing and returns true. With uMax 0 the answer is false every
    // time.
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_PhysicalObject::ApplyDamage
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_PhysicalObject::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // This event and the one for the damage type go out even when resistance then takes the damage
    // down to nothing.
    SendEventMessages(EVENT_DAMAGED);
    switch (rxRecord.m_uDamageType)
    {
    case GLYNT_DAMAGE_TYPE_BULLET:
    case GLYNT_DAMAGE_TYPE_ARMOUR_BULLET:
        SendEventMessages(EVENT_DAMAGED_BY_BULLET);
        break;
    case GLYNT_DAMAGE_TYPE_EXPLOSION:
        SendEventMessages(EVENT_DAMAGED_BY_EXPLOSION);
        break;
    case GLYNT_DAMAGE_TYPE_KNIFE:
        SendEventMessages(EVENT_DAMAGED_BY_KNIFE);
        break;
    default:
        break;
    }
    const f32 fAmount = GLYNT_Damage_System::GetResistedDamage(rxRecord, m_iResistanceType);
    // Written as a negated comparison so that a NaN amount stops here as well as zero and negative
    // ones.
    if (!(fAmount > 0.0f))
        return;
    const f32 fBefore = GetHealth();
    // The engine's f32 overload, brought in by the using declaration, does the work on the health.
    // The events below go by the health read before and after it, not by fAmount.
    ApplyDamage(fAmount);
    const f32 fAfter = GetHealth();
    if (!(fAfter < fBefore))
        return;
    SendEventMessages(EVENT_HEALTH_DOWN);
    for (u32 u = 0; u < sizeof(HEALTH_MARKS) / sizeof(HEALTH_MARKS[0]); ++u)
    {
        // Both comparisons are strict, and one hit can pass several marks: from 60 to 20 it raises
        // EVENT_BELOW_50 and then EVENT_BELOW_25, while 100 is skipped because the health was not
        // above it and 10 because it is not yet below.
        if (fBefore > HEALTH_MARKS[u] && fAfter < HEALTH_MARKS[u])
            SendEventMessages(HEALTH_MARK_EVENTS[u]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_PhysicalObject::HandleMessage
//   The front hands another machine's message to an entity only From a player of that machine or something its
//   players own: what the message claims beyond that is judged here by the machine it came from.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_PhysicalObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "GLYNT_ServerEntity_PhysicalObject::HandleMessage sent a NULL message"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    // Taken from the message's source once and used by the damage, resistance, health and placing
    // cases. Those cases return true even for a refused message, so it counts as handled and does
    // not go on to the engine's handler.
    const bool bHostsOwn = Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
    switch (rxMessage.GetMessageId())
    {
    case TEVRA_MSG_REQUESTCREATE:
    {
        // The create message goes to the asking machine alone: never to every machine, never to a GUID the
        // request names for someone else.
        Tevra_Guid uReceiver = TEVRA_GUID_UNREGISTERED;
        // Without a recipient there is nobody to answer, so the request ends here as handled.
        if (!Tevra_Network_SenderCheck::GetAnswerRecipient(rxMessage, uReceiver))
            return true;
        if (Tevra_IsPlayerGuid(uReceiver))
            WriteCreateMessage(uReceiver);
        else
            Tevra_Network_SenderCheck::Refuse(rxMessage, "create request names no player to answer");
        return true;
    }
    case GLYNT_MSG_DAMAGE:
        if (bHostsOwn)
            HandleDamageMessage(rxMessage);
        else
            ReportRemoteRefusal(rxMessage, GetGuid(), "damage is the host's to deal");
        return true;
    case GLYNT_MSG_SET_RESISTANCE:
        if (bHostsOwn)
            HandleResistanceMessage(rxMessage);
        else
            ReportRemoteRefusal(rxMessage, GetGuid(), "resistance is the host's to set");
        return true;
    case GLYNT_MSG_SET_HEALTH_PERCENT:
        if (bHostsOwn)
            HandleHealthPercentMessage(rxMessage);
        else
            ReportRemoteRefusal(rxMessage, GetGuid(), "health is the host's to set");
        return true;
    case GLYNT_MSG_USE_REQUEST:
        // The default does nothing; a kind that can be used overrides it and gets the whole
        // message, so it can read the sender and the data itself.
        HandleUseRequest(pxMessage);
        return true;
    case GLYNT_MSG_PLACE_AT:
        // For another machine both conditions must hold: the switch is on, and this object is the
        // sender's own player. The refusal text below tells which of the two failed.
        if (bHostsOwn || (s_bRemotePlaceAtAllowed && Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, GetGuid())))
            HandlePlaceAtMessage(rxMessage);
        else
            ReportRemoteRefusal(rxMessage, GetGuid(),
                                s_bRemotePlaceAtAllowed ? "a client places only its own player"
                                                        : "the host does not allow remote placing");
        return true;
    default:
        return Tevra_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    }
}

void GLYNT_ServerEntity_PhysicalObject::HandleDamageMessage(const Tevra_Message& rxMessage)
{
    GLYNT_PhysicalObject_AmountData xData;
    if (!ReadMessageRecord(rxMessage, xData, GetGuid()))
        return;
    // The message carries only an amount, so the remaining fields say that there was no hit
    // location, attacker or weapon, and the origin is the object's own position. The scripted type
    // matches no case in ApplyDamage's switch, so of the events for being hit only EVENT_DAMAGED
    // goes out.
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = xData.m_fAmount;
    xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
    xRecord.m_iHitDetail = -1;
    xRecord.m_xOrigin = GetPosition();
    xRecord.m_uAttacker = TEVRA_GUID_UNREGISTERED;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_SCRIPTED;
    xRecord.m_uSubType = 0;
    xRecord.m_uWeaponType = GLYNT_NUM_WEAPONS;
    ApplyDamage(xRecord);
}

void GLYNT_ServerEntity_PhysicalObject::HandleResistanceMessage(const Tevra_Message& rxMessage)
{
    GLYNT_PhysicalObject_ResistanceData xData;
    if (ReadMessageRecord(rxMessage, xData, GetGuid()))
        SetResistanceType(xData.m_iResistance);
}

// ---------------------------------------------------------------------------------------------------------------
// HandleHealthPercentMessage
//   The object keeps p % of its health: more than 100 % would heal it and a negative share would take more than it
//   has, so the share is held to 0..100.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_PhysicalObject::HandleHealthPercentMessage(const Tevra_Message& rxMessage)
{
    GLYNT_PhysicalObject_AmountData xData;
    if (!ReadMessageRecord(rxMessage, xData, GetGuid()))
        return;
    f32 fPercent = xData.m_fAmount;
    if (!TEVRA_VERIFY(fPercent >= 0.0f && fPercent <= 100.0f, "health percentage outside 0..100"))
    {
        // NaN fails both comparisons above and would come out of the clamp below as 100, so it is
        // dropped first.
        if (std::isnan(fPercent))
            return;
        // Only values outside the range get here: -5 becomes 0 and takes all the health, 150
        // becomes 100 and takes practically none.
        fPercent = fPercent < 0.0f ? 0.0f : 100.0f;
    }
    const f32 fHealth = GetHealth();
    // Turns the share to keep into an amount to take: health 80 at 25 % gives 80 - 20 = 60, to
    // leave 20. This is the f32 overload, so the resistance and the damage events of the record
    // overload play no part.
    ApplyDamage(fHealth - fHealth * fPercent * 0.01f);
}

void GLYNT_ServerEntity_PhysicalObject::HandlePlaceAtMessage(const Tevra_Message& rxMessage)
{
    GLYNT_PhysicalObject_PlaceAtData xData;
    // Sets the heading and is not forced, so an object that finds no room stays where it was and
    // keeps its old heading.
    if (ReadMessageRecord(rxMessage, xData, GetGuid()))
        PlaceAt(xData.m_xPosition, xData.m_fHeading, true, false);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_PhysicalObject::PlaceAt
//   y grows downward: the search rises from the point in steps of 0.1 while it has risen less than 2 m.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_PhysicalObject::PlaceAt(const Tevra_Vector_3& xPosition, f32 fHeading, bool bSetHeading,
                                                bool bForce)
{
    // Adding 0.5 before the cast rounds to the nearest count: 2.0 / 0.1 may land just under 20 in
    // floating point, and plain truncation would then lose a step.
    const u32 uSteps = static_cast<u32>(PLACE_AT_MAX_RISE / PLACE_AT_STEP + 0.5f);
    for (u32 u = 0; u < uSteps; ++u)
    {
        // Each try is worked out from the starting point, so rounding does not add up over the
        // steps. From y 5.0, step 3 tries 4.7 and the last, step 19, tries 3.1.
        const Tevra_Vector_3 xTry(xPosition.x, xPosition.y - static_cast<f32>(u) * PLACE_AT_STEP, xPosition.z);
        // A forced placing skips the test, so it always succeeds on the first turn, at the point
        // itself.
        if (!bForce && !CanBePlacedAt(xTry))
            continue;
        SetPosition(xTry);
        if (bSetHeading)
        {
            Tevra_Matrix xOrientation;
            // The new orientation is a turn about the vertical axis alone, so any tilt the object
            // had is replaced too. Without bSetHeading the old orientation stays.
            Tevra_Quat::FromEuler(0.0f, fHeading, 0.0f).ToMatrix(xOrientation);
            SetOrientation(xOrientation);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // These two words are the HEADER_BYTES that GetChunkBufferSize adds to the engine's record. A
    // further field needs that size raised, a new version number and a matching branch in
    // ReadChunkBuffer.
    rxCursor << CURRENT_VERSION << m_iResistanceType;
    WriteRecord(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer
//   A version this reader does not know has a layout it cannot guess: the record is refused whole rather than read
//   as another version's. Nothing is taken until the whole record has been read.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    // Checked before the version is judged, because after a failed read iVersion says nothing
    // about the record.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= CURRENT_VERSION,
                                    "Incompatible version for project physical object chunk (%d)",
                                    static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    s32 iResistance = GLYNT_RESISTANCE_NONE;
    // Version 0 has no resistance word: the engine's record follows the version directly, and
    // reading one here would swallow its first four bytes.
    if (iVersion >= 1)
        rxCursor >> iResistance;
    // The order matters: the engine's part is read only if the words before it came through.
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !ReadRecord(rxCursor))
        return;
    // A bad resistance does not refuse the record, since the layout is still known; only this
    // value falls back to none.
    if (!Tevra_InputRefusal::Verify(GLYNT_Damage_System::IsValidResistance(iResistance), "Invalid resistance type (%d)",
                                    static_cast<int>(iResistance)))
        iResistance = GLYNT_RESISTANCE_NONE;
    m_iResistanceType = iResistance;
    // Comes after ReadRecord so that nothing that call sets can undo it. A version 2 object keeps
    // whatever state ReadRecord left.
    if (iVersion <= 1)
        SetDamageable(true);
}
