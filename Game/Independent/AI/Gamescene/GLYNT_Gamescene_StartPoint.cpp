/*
 * Turns start-point records of a level into nodes that each create one NPC or vehicle, and writes
 * them back when the level is saved. A record is read in two steps, node parts and then
 * start-point part. An activation leads through Activate, which finds the squad manager listing
 * the start point, to CreateActor, which picks the maker by actor type. From then on the two are
 * tied by GUID only: scripted messages and removal go out to the actor's GUID, and its death comes
 * back through OnStartPointActorDied. The flag word remembers activation and removal and is saved
 * with the record, so a restored level does not make its actors twice.
 */
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// Both ends are inclusive. Versions 0 and 1 carry no weapon, so their default is already in
// today's numbering and must not be translated; from version 7 on the record stores today's
// numbers itself.
constexpr s32 OLDEST_WEAPON_NUMBERING_VERSION = 2;
constexpr s32 NEWEST_OLD_WEAPON_NUMBERING_VERSION = 6;

// The scripted actor messages a start point passes to the actor it made.
bool IsForwardedToActor(u16 uMessageId)
{
    // The gaps matter: 0x8007, 0x800C to 0x800E, 0x8016, 0x8027 and 0x8028 are not passed on but
    // fall through to the node's own handling. For example 0x800B reaches the actor, 0x800C does
    // not.
    return (uMessageId >= 0x8003 && uMessageId <= 0x8006) || (uMessageId >= 0x8008 && uMessageId <= 0x800B) ||
           (uMessageId >= 0x800F && uMessageId <= 0x8015) || (uMessageId >= 0x8017 && uMessageId <= 0x8026) ||
           (uMessageId >= 0x8029 && uMessageId <= 0x802C);
}

// The range is half open: SPAWN_GUID_END itself is already outside.
bool IsSpawnGuid(Tevra_Guid uGuid)
{
    return uGuid >= GLYNT_Gamescene_StartPoint::SPAWN_GUID_FIRST && uGuid < GLYNT_Gamescene_StartPoint::SPAWN_GUID_END;
}
} // namespace

GLYNT_Gamescene_StartPoint::GLYNT_Gamescene_StartPoint(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneStartPoint), GLYNT_Gamescene_Node(uGuid)
{
    // FindEntity casts a widget to this type on the strength of this value alone, so it has to be
    // the start point's own class.
    SetClassification(GLYNTEntityClass_GamesceneStartPoint);
}

GLYNT_Gamescene_StartPoint::~GLYNT_Gamescene_StartPoint() = default;

// The GUID is checked before anything is allocated. The start-point part follows the node parts in
// the stream, so it is read only when those were taken. The result of the second read can be
// ignored because a refusal is marked on the record, which FinishMaking receives.
Tevra_Entity_Server* GLYNT_Gamescene_StartPoint::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_StartPoint* pxStartPoint = TEVRA_NEW GLYNT_Gamescene_StartPoint(uGuid);
    if (pxStartPoint->ReadNodeParts(rxRecord))
        pxStartPoint->ReadStartPointPart(rxRecord);
    return FinishMaking(pxStartPoint, rxRecord);
}

// Maps a weapon number of record versions 2 to 6 to today's numbering. Numbers 0 and 1 are the
// same in both; a number without a case returns false and leaves riNew as it was, which makes the
// caller refuse the record.
bool GLYNT_Gamescene_StartPoint::TranslateOldWeapon(s32 iOld, s32& riNew)
{
    switch (iOld)
    {
    case 0:
    case 1:
        riNew = iOld;
        return true;
    case 4:
        riNew = GLYNT_WEAPON_BINOCULARS;
        return true;
    case 8:
        riNew = GLYNT_WEAPON_AK47;
        return true;
    case 9:
        riNew = GLYNT_WEAPON_RPG;
        return true;
    case 12:
        riNew = GLYNT_WEAPON_DETONATOR;
        return true;
    case 13:
        riNew = GLYNT_WEAPON_CLAYMORE;
        return true;
    case 14:
        riNew = GLYNT_WEAPON_M21;
        return true;
    case 15:
        riNew = GLYNT_WEAPON_M60;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_StartPoint::ReadStartPointPart
//   Versions 0 to 9; the fields a version lacks keep their defaults. The record is refused (reported) for a
//   newer version, an old weapon number without a translation, a weapon outside the weapon table, and a spawned
//   GUID that is out of range or already taken: the actor is made under the start point's GUID plus 1, which must
//   lie in the spawn range and, unless the actor was made already (a restored save), name no entity yet.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_StartPoint::ReadStartPointPart(Tevra_Chunk_Stream& rxRecord)
{
    // Everything is read into locals and copied to the members only after the last check, so a
    // refused record leaves the start point with its defaults. The order of the reads must match
    // WriteChunkBuffer.
    s32 iVersion = 0;
    s32 eActorType = 0;
    u32 uSkin = 0;
    u32 uFlags = 0;
    rxRecord >> iVersion >> eActorType >> uSkin >> uFlags;
    // The version decides which fields follow, so it is looked at only if the fixed head of the
    // part could be read.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    const unsigned uGuid = static_cast<unsigned>(GetGuid());
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= STARTPOINT_VERSION,
                                    "Gamescene start point %u: start-point part version %d is not known", uGuid,
                                    static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    u16 usKilledBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    u16 usShots = 0;
    if (iVersion >= 1)
    {
        // The low half is the killed block, the high half the specified shots, which count from
        // version 5 only. The word 0x00500007 gives block 7 and shots 0x0050 in version 5, but
        // block 7 and no shots in version 4.
        u32 uBlockWord = 0;
        rxRecord >> uBlockWord;
        usKilledBlock = static_cast<u16>(uBlockWord & 0xFFFFu);
        if (iVersion >= 5)
            usShots = static_cast<u16>(uBlockWord >> 16);
    }
    // Present in every version, but only checked for its range: the actor's GUID is derived from
    // the start point's own further down, whatever the file says.
    Tevra_Guid uFileSpawnGuid = TEVRA_GUID_UNREGISTERED;
    rxRecord >> uFileSpawnGuid;
    s32 eWeapon = DEFAULT_WEAPON;
    if (iVersion >= 2)
        rxRecord >> eWeapon;
    s32 iParameterA = 0;
    if (iVersion >= 3)
        rxRecord >> iParameterA;
    // Versions before 4 get these limits. Later ones pack them into one word, the first in the
    // lowest byte: 0x2D2DB4B4 unpacks to 180, 180, 45, 45, the same values as the defaults.
    u8 aucLimits[4] = {180, 180, 45, 45};
    if (iVersion >= 4)
    {
        u32 uLimits = 0;
        rxRecord >> uLimits;
        for (u32 u = 0; u < 4; ++u)
            aucLimits[u] = static_cast<u8>(uLimits >> (8 * u));
    }
    Tevra_Guid uPrivateLink = TEVRA_GUID_UNREGISTERED;
    if (iVersion >= 6)
        rxRecord >> uPrivateLink;
    s32 iParameterB = 0;
    if (iVersion >= 8)
        rxRecord >> iParameterB;
    u16 usPickup = 0;
    if (iVersion >= 9)
    {
        // A full word is read to keep the stream in step, though only its low 16 bits are used.
        u32 uPickupWord = 0;
        rxRecord >> uPickupWord;
        usPickup = static_cast<u16>(uPickupWord & 0xFFFFu);
    }
    // One test covers all the optional reads above; the values are not judged when the record
    // ended up refused.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;

    // The checks are chained through bSound, so the first failure skips the rest and a bad record
    // gives one report, not several.
    bool bSound = true;
    if (iVersion >= OLDEST_WEAPON_NUMBERING_VERSION && iVersion <= NEWEST_OLD_WEAPON_NUMBERING_VERSION)
    {
        // The translation writes its result into eWeapon, so the old number is kept apart for the
        // report.
        const s32 eOld = eWeapon;
        bSound = Tevra_InputRefusal::Verify(TranslateOldWeapon(eOld, eWeapon),
                                            "Gamescene start point %u: got an old weapon (%d) - can't translate",
                                            uGuid, static_cast<int>(eOld));
    }
    // Runs on the translated number, so old and new records pass the same bound.
    bSound = bSound && Tevra_InputRefusal::Verify(eWeapon >= 0 && eWeapon < GLYNT_NUM_REAL_WEAPONS,
                                                  "Gamescene start point %u: weapon %d is not a weapon", uGuid,
                                                  static_cast<int>(eWeapon));
    const Tevra_Guid uSpawnGuid = GetGuid() + 1;
    // Taken from the record's flags, not from the member, which is not set yet. A start point
    // saved after its activation may find its actor already restored under the spawn GUID, so the
    // check for a free GUID is waived for it.
    const bool bActivated = (uFlags & FLAG_ACTIVATED) != 0;
    bSound = bSound && Tevra_InputRefusal::Verify(IsSpawnGuid(uFileSpawnGuid) && IsSpawnGuid(uSpawnGuid),
                                                  "Gamescene start point %u: invalid spawned actor guid %u", uGuid,
                                                  static_cast<unsigned>(uFileSpawnGuid));
    bSound = bSound && Tevra_InputRefusal::Verify(bActivated || !Tevra_Entity_Server::FindEntity(uSpawnGuid),
                                                  "Gamescene start point %u: spawn guid %u already used", uGuid,
                                                  static_cast<unsigned>(uSpawnGuid));
    if (!bSound)
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }

    m_eActorType = eActorType;
    m_uSkinOrVehicleType = uSkin;
    m_uStartPointFlags = uFlags;
    m_usKilledMessageBlock = usKilledBlock;
    m_usSpecifiedShots = usShots;
    m_uSpawnedActorGuid = uSpawnGuid;
    m_eWeaponType = eWeapon;
    m_iSpawnParameterA = iParameterA;
    for (u32 u = 0; u < 4; ++u)
        m_aucTurretLimits[u] = aucLimits[u];
    m_uPrivateLinkGuid = uPrivateLink;
    m_iSpawnParameterB = iParameterB;
    m_usDeathPickupValue = usPickup;
    // Run-time GUIDs never take the actor's: the entity system's tools counter moves past it (the cutscene
    // files' range ends below the spawn range's end).
    if (uSpawnGuid <= TEVRA_GUID_LAST_CUTSCENE_FILE)
        Tevra_Entity_System::RegisterToolsGuid(uSpawnGuid);
    return true;
}

u32 GLYNT_Gamescene_StartPoint::GetChunkBufferSize() const
{
    // The part has a fixed size because WriteChunkBuffer writes the same twelve values whatever
    // version was read. A field added there needs its bytes counted in STARTPOINT_PART_BYTES too.
    return GLYNT_Gamescene_Node::GetChunkBufferSize() + STARTPOINT_PART_BYTES;
}

void GLYNT_Gamescene_StartPoint::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The node's part comes first because CreateFromChunk reads it first.
    GLYNT_Gamescene_Node::WriteChunkBuffer(rxCursor);
    TEVRA_ASSERT(IsSpawnGuid(m_uSpawnedActorGuid), "Invalid guid");
    // Packs the two halves the way ReadStartPointPart splits them.
    const u32 uBlockWord = static_cast<u32>(m_usKilledMessageBlock) | (static_cast<u32>(m_usSpecifiedShots) << 16);
    u32 uLimits = 0;
    for (u32 u = 0; u < 4; ++u)
        uLimits |= static_cast<u32>(m_aucTurretLimits[u]) << (8 * u);
    // The newest version is written even for a start point read from an older record. Its weapon
    // is in today's numbering by then, so the next load must not translate it again, and the
    // version number sees to that.
    rxCursor << STARTPOINT_VERSION << m_eActorType << m_uSkinOrVehicleType << m_uStartPointFlags << uBlockWord
             << m_uSpawnedActorGuid << m_eWeaponType << m_iSpawnParameterA << uLimits << m_uPrivateLinkGuid
             << m_iSpawnParameterB << static_cast<u32>(m_usDeathPickupValue);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_StartPoint::HandleMessage
//   The level's logic speaks to a start point; no other machine has anything to say to one.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_StartPoint::HandleMessage(Tevra_Message* pxMessage)
{
    TEVRA_ASSERT(pxMessage, "pxMessage");
    if (!pxMessage)
        return false;
    if (IsPeerMessage(*pxMessage))
        return true;
    const u16 uMessageId = pxMessage->GetMessageId();
    // Both messages are meant for the actor; the start point itself stays in the level, so neither
    // is passed on to the node. The removed flag is set even when there is no actor to remove, and
    // Activate consults it when the rules allow an actor to be made again.
    if (uMessageId == TEVRA_MSG_DESTRUCT || uMessageId == TEVRA_MSG_DEACTIVATE)
    {
        m_uStartPointFlags |= FLAG_ACTOR_REMOVED;
        RemoveActor();
        return true;
    }
    if (uMessageId == TEVRA_MSG_ACTIVATE)
    {
        Activate();
        return true;
    }
    if (IsForwardedToActor(uMessageId))
    {
        // Sent on without checking that the actor exists, and with the same guarantee of delivery
        // as the message that came in.
        Tevra_Network::ForwardMessage(pxMessage, m_uSpawnedActorGuid, TEVRA_GUID_UNREGISTERED,
                                      pxMessage->IsGuaranteed());
        return true;
    }
    return GLYNT_Gamescene_Node::HandleMessage(pxMessage);
}

void GLYNT_Gamescene_StartPoint::RemoveActor()
{
    // Nothing is sent for a start point that has not made its actor, or whose actor is already
    // gone.
    if (!IsActivated() || !GLYNT_ServerEntity_Actor::FindActor(m_uSpawnedActorGuid))
        return;
    // The actor is asked to go by message and not deleted here, so it can still be found for a
    // while after this returns. Activate tests for that before it uses the GUID again.
    Tevra_Message* pxDestruct = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
    if (!TEVRA_VERIFY(pxDestruct, "Failed to create message"))
        return;
    pxDestruct->SetTo(m_uSpawnedActorGuid);
    pxDestruct->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxDestruct, true, true);
}

bool GLYNT_Gamescene_StartPoint::IsBarredFromGame() const
{
    // Scripted scenes belong to the campaign: a level played in a multiplayer mode keeps its start points idle.
    const s32 eGameType = GLYNT_Core_Data::Get().GetGameType();
    // The two flags bar one campaign mode each: a start point with FLAG_NOT_SINGLE_PLAYER still
    // makes its actor in a co-operative game, and one with both flags makes it in neither.
    return !GLYNT_IsCampaignGameType(eGameType) ||
           ((m_uStartPointFlags & FLAG_NOT_SINGLE_PLAYER) && eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER) ||
           ((m_uStartPointFlags & FLAG_NOT_COOPERATIVE) && eGameType == GLYNT_GAME_TYPE_COOP);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_StartPoint::Activate
//   Byte 25 of the game rules lets a removed actor be made again; otherwise a start point makes its actor once.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_StartPoint::Activate()
{
    // Leaves before any flag changes, so a barred start point is not marked as activated.
    if (IsBarredFromGame())
        return;
    const bool bRemakeRemoved = GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules != 0;
    const bool bActivated = IsActivated();
    const bool bRemoved = (m_uStartPointFlags & FLAG_ACTOR_REMOVED) != 0;
    // With the rule set, a start point that is activated but not removed is turned away, and one
    // that is activated and removed may go again. Without it the removed flag does not count:
    // activated once means done.
    const bool bAllowed = bRemakeRemoved ? (!bActivated || bRemoved) : !bActivated;
    if (!bAllowed)
        return;
    // An actor removed this frame is still there until the frame's end: its GUID is not free for the new one yet,
    // and the start point stays as it is for a later activation.
    if (GLYNT_ServerEntity_Human::GetList().FindObject(m_uSpawnedActorGuid) ||
        Tevra_Entity_Server::FindEntity(m_uSpawnedActorGuid))
    {
        Tevra_InputRefusal::Report("Gamescene start point %u: actor %u is still there - not made again",
                                   static_cast<unsigned>(GetGuid()), static_cast<unsigned>(m_uSpawnedActorGuid));
        return;
    }
    // Marked before the squad manager is looked up and whatever CreateActor achieves. A start
    // point that no squad lists, or whose skin is refused, counts as activated all the same.
    m_uStartPointFlags |= FLAG_ACTIVATED;
    // Cleared so that the new actor has to be removed in its turn before another activation is let
    // through.
    if (bRemakeRemoved)
        m_uStartPointFlags &= ~FLAG_ACTOR_REMOVED;
    if (const GLYNT_Gamescene_SquadManager* pxSquadManager = FindSquadManager())
        CreateActor(*pxSquadManager);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_StartPoint::CreateActor
//   NPCs and every vehicle are made here; another actor type is reported (once for each known kind).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_StartPoint::CreateActor(const GLYNT_Gamescene_SquadManager& rxSquadManager)
{
    // Shared by all start points and indexed by actor type, so a level with many actors of one
    // unmade kind reports it once.
    static bool s_abReported[ACTOR_BOAT + 1] = {};
    if (m_eActorType == ACTOR_GUN_TURRET)
    {
        // The same byte order as in the saved record, first limit lowest.
        const u32 uLimits = static_cast<u32>(m_aucTurretLimits[0]) | (static_cast<u32>(m_aucTurretLimits[1]) << 8) |
                            (static_cast<u32>(m_aucTurretLimits[2]) << 16) |
                            (static_cast<u32>(m_aucTurretLimits[3]) << 24);
        // For vehicles and turrets the skin field holds the vehicle type. Of the orientation only
        // the y angle, the yaw, is handed over.
        GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(m_uSpawnedActorGuid, m_xPosition, m_xOrientation.y,
                                                         static_cast<s32>(m_uSkinOrVehicleType),
                                                         rxSquadManager.GetGuid(), GetGuid(), uLimits);
        return;
    }
    if (m_eActorType == ACTOR_WHEELED_VEHICLE)
    {
        GLYNT_ServerEntity_WheeledVehicle::CreateAtStartPoint(m_uSpawnedActorGuid, rxSquadManager.GetGuid(), GetGuid(),
                                                              m_xPosition, m_xOrientation.y,
                                                              static_cast<s32>(m_uSkinOrVehicleType),
                                                              (m_uStartPointFlags & FLAG_OPTION_12) != 0);
        return;
    }
    if (m_eActorType == ACTOR_HELICOPTER)
    {
        GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(m_uSpawnedActorGuid, rxSquadManager.GetGuid(), GetGuid(),
                                                          m_xPosition, m_xOrientation.y,
                                                          static_cast<s32>(m_uSkinOrVehicleType),
                                                          (m_uStartPointFlags & FLAG_OPTION_12) != 0);
        return;
    }
    if (m_eActorType == ACTOR_BOAT)
    {
        GLYNT_ServerEntity_Boat::CreateAtStartPoint(m_uSpawnedActorGuid, rxSquadManager.GetGuid(), GetGuid(), m_xPosition,
                                                    m_xOrientation.y, static_cast<s32>(m_uSkinOrVehicleType),
                                                    (m_uStartPointFlags & FLAG_OPTION_12) != 0);
        return;
    }
    if (m_eActorType != ACTOR_NPC)
    {
        // ReadStartPointPart does not check the actor type, so any number can arrive here. The
        // range test keeps it from indexing outside the array; a number such as -1 is reported at
        // every attempt instead.
        const bool bKnown = m_eActorType >= ACTOR_GUN_TURRET && m_eActorType <= ACTOR_BOAT;
        if (!bKnown || !s_abReported[m_eActorType])
            Tevra_InputRefusal::Report("Gamescene start point %u: actor type %d is not made yet",
                                       static_cast<unsigned>(GetGuid()), static_cast<int>(m_eActorType));
        if (bKnown)
            s_abReported[m_eActorType] = true;
        return;
    }
    // The record's skin names a human's skin here: one beyond the skins makes no soldier.
    if (!Tevra_InputRefusal::Verify(m_uSkinOrVehicleType < GLYNT_HumanRules::NUM_SKINS,
                                    "Gamescene start point %u: skin %u is not a skin", static_cast<unsigned>(GetGuid()),
                                    static_cast<unsigned>(m_uSkinOrVehicleType)))
        return;
    // The NPC gets the GUIDs of its squad manager and its start point. The second is how its death
    // and its scripted shots find their way back here.
    GLYNT_ServerEntity_NPC::SpawnParameters xParameters;
    xParameters.uGuid = m_uSpawnedActorGuid;
    xParameters.xPosition = m_xPosition;
    xParameters.fYaw = m_xOrientation.y;
    xParameters.uSquadManager = rxSquadManager.GetGuid();
    xParameters.uStartPoint = GetGuid();
    // A weapon the tables do not describe cannot be handed over: the NPC goes unarmed.
    xParameters.iWeapon = GLYNT_Weapon_Properties::GetProperties(m_eWeaponType) ? m_eWeaponType : -1;
    xParameters.uHelmet = static_cast<u32>(m_iSpawnParameterA);
    xParameters.iSpeedGrade = m_iSpawnParameterB;
    xParameters.bMakeCalm = (m_uStartPointFlags & FLAG_OPTION_6) != 0;
    xParameters.bFlag2 = (m_uStartPointFlags & FLAG_OPTION_9) != 0;
    xParameters.bFlag3 = (m_uStartPointFlags & FLAG_OPTION_10) != 0;
    xParameters.bFlag4 = (m_uStartPointFlags & FLAG_OPTION_11) != 0;
    xParameters.bActiveFlag1 = (m_uStartPointFlags & FLAG_OPTION_12) != 0;
    GLYNT_ServerEntity_NPC::SpawnNPC(xParameters);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_StartPoint::FindSquadManager
//   The squad managers, filtered from the widget registry: with the same bucket count as the squad managers' own
//   registry it walks them in the same order.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Gamescene_SquadManager* GLYNT_Gamescene_StartPoint::FindSquadManager() const
{
    // A linear walk over all widgets, done at each activation and each death. The classification
    // is tested before the cast because the registry holds other widgets as well.
    for (Tevra_HashedList<GLYNT_Gamescene_Widget>::Iterator xIterator(&GLYNT_Gamescene_Widget::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_Gamescene_Widget* pxWidget = xIterator.GetCurrent();
        if (pxWidget->GetClassification() != GLYNTEntityClass_GamesceneSquadManager)
            continue;
        GLYNT_Gamescene_SquadManager* pxSquadManager = static_cast<GLYNT_Gamescene_SquadManager*>(pxWidget);
        // Squads are asked about the start point's own GUID, and the first that lists it wins, so
        // the order of the walk decides if two do.
        if (pxSquadManager->FindMemberIndex(GetGuid()) != -1)
            return pxSquadManager;
    }
    return nullptr;
}

// The start point's own block goes out before the squad manager is told, so scripts see it ahead
// of the member-killed and all-dead blocks the squad sends. Without a message handler only the
// block is lost; the squad still counts its dead.
void GLYNT_Gamescene_StartPoint::OnActorKilled()
{
    if (m_usKilledMessageBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK)
    {
        if (Tevra_StaticMessage_System* pxHandler = Tevra_StaticMessage_System::GetCurrentHandler())
            pxHandler->SendMessageBlock(m_usKilledMessageBlock, GetGuid());
    }
    if (GLYNT_Gamescene_SquadManager* pxSquadManager = FindSquadManager())
        pxSquadManager->OnMemberKilled(GetGuid());
}

bool GLYNT_Gamescene_StartPoint::GetSpecifiedShot(u32 uShotIndex) const
{
    TEVRA_ASSERT(uShotIndex < GetNumberBazookaOrSniperSpecifiedShots(), "Sanity check");
    TEVRA_ASSERT(uShotIndex < MAX_SPECIFIED_SHOTS, "Sanity check");
    // Repeats the asserted limit so that an index beyond it yields false and not a shift past the
    // field's bits.
    if (uShotIndex >= MAX_SPECIFIED_SHOTS)
        return false;
    // The shots start at bit 4, so index 0 tests 0x10 and index 2 tests 0x40. With the field at
    // 0x0050, shots 0 and 2 are set and shot 1 is not.
    return (m_usSpecifiedShots & (1u << (4 + uShotIndex))) != 0;
}

s32 GLYNT_Gamescene_StartPoint::GetActorTeam() const
{
    // Gun turrets count as no team (their gunner gives them one).
    if (m_eActorType == ACTOR_NPC)
        return GLYNT_HumanRules::GetSkinTeam(m_uSkinOrVehicleType);
    if (m_eActorType == ACTOR_WHEELED_VEHICLE)
        return GLYNT_WheeledVehicleTypes::GetTeam(static_cast<s32>(m_uSkinOrVehicleType));
    if (m_eActorType == ACTOR_HELICOPTER)
        return GLYNT_ServerEntity_Helicopter::GetTeamForType(static_cast<s32>(m_uSkinOrVehicleType));
    if (m_eActorType == ACTOR_BOAT)
        return GLYNT_ServerEntity_Boat::GetTeamForType(static_cast<s32>(m_uSkinOrVehicleType));
    // Reached by gun turrets and by any type number without a case above.
    return 0;
}

Tevra_Guid GLYNT_Gamescene_StartPoint::GetPrivateLink() const
{
    // The GUID from the record counts only with its flag set. Without the flag it is kept and
    // saved again unchanged, but callers see no link.
    return (m_uStartPointFlags & FLAG_PRIVATE_LINK) ? m_uPrivateLinkGuid : TEVRA_GUID_UNREGISTERED;
}

// Searches the navigation widgets, which include other kinds too. The GUID of one of those gives
// null, as an unknown GUID does, so callers need a single test.
GLYNT_Gamescene_StartPoint* GLYNT_Gamescene_StartPoint::FindEntity(Tevra_Guid uGuid)
{
    GLYNT_Gamescene_NavWidget* pxWidget = GLYNT_Gamescene_NavWidget::FindEntity(uGuid);
    return pxWidget && pxWidget->GetClassification() == GLYNTEntityClass_GamesceneStartPoint
               ? static_cast<GLYNT_Gamescene_StartPoint*>(pxWidget)
               : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// What the actors and the shell ask
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_StartPoint::GetStartPointInfo(Tevra_Guid uStartPoint, GLYNT_StartPointInfo& rxInfo)
{
    // When the start point is not found, rxInfo is left as the caller set it.
    const GLYNT_Gamescene_StartPoint* pxStartPoint = FindEntity(uStartPoint);
    if (!pxStartPoint)
        return false;
    rxInfo.m_uSkin = pxStartPoint->m_uSkinOrVehicleType;
    rxInfo.m_uFlags = pxStartPoint->m_uStartPointFlags;
    rxInfo.m_uSpecifiedShots = pxStartPoint->GetNumberBazookaOrSniperSpecifiedShots();
    rxInfo.m_uItemNumber = pxStartPoint->m_usDeathPickupValue;
    return true;
}

bool GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf(Tevra_Guid uStartPoint, u32 uShotIndex, u8& ruShot)
{
    const GLYNT_Gamescene_StartPoint* pxStartPoint = FindEntity(uStartPoint);
    // Both limits are tested before the call, so an index from outside does not trip the asserts
    // in GetSpecifiedShot. False means there is no such shot and ruShot is untouched; a shot that
    // exists but is not set returns true with ruShot 0.
    if (!pxStartPoint || uShotIndex >= pxStartPoint->GetNumberBazookaOrSniperSpecifiedShots() ||
        uShotIndex >= MAX_SPECIFIED_SHOTS)
        return false;
    ruShot = pxStartPoint->GetSpecifiedShot(uShotIndex) ? 1 : 0;
    return true;
}

void GLYNT_Gamescene_StartPoint::OnStartPointActorDied(Tevra_Guid uStartPoint, Tevra_Guid /*uActor*/)
{
    // The actor's GUID is not needed, as a start point has one actor at a time. If the start point
    // is gone, no block is sent and no squad hears of the death.
    if (GLYNT_Gamescene_StartPoint* pxStartPoint = FindEntity(uStartPoint))
        pxStartPoint->OnActorKilled();
}

Tevra_Guid GLYNT_Gamescene_StartPoint::GetScriptedShotTarget(Tevra_Guid uNPC)
{
    // Goes from the NPC to its AI and from there to its start point; a gap anywhere in that chain
    // ends as no target.
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uNPC);
    const GLYNT_ActorAI* pxAI = pxActor ? pxActor->GetAISystem() : nullptr;
    const GLYNT_Gamescene_StartPoint* pxStartPoint = pxAI ? FindEntity(pxAI->GetStartPoint()) : nullptr;
    if (!pxStartPoint || pxStartPoint->m_eSpecialAction != SPECIAL_ACTION_BAZOOKA)
        return TEVRA_GUID_UNREGISTERED;
    // The target is looked up at each call, so one that no longer exists, or a GUID that belongs
    // to something else, is not handed to the NPC.
    return GLYNT_Gamescene_ShotTarget::FindEntity(pxStartPoint->m_uSpecialActionTargetGuid)
               ? pxStartPoint->m_uSpecialActionTargetGuid
               : TEVRA_GUID_UNREGISTERED;
}
