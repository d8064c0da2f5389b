/*
 * Runs an NPC on the server, from creation by spawn, restore or chunk record to the pickups it
 * leaves. Damage, explosions and messages do not animate it directly: they set flags, timers and
 * an action request, and Update counts the timers down and returns the NPC to its idle action.
 * FillUpdate packs the result for the clients, both for the regular update and for the create
 * message. The saved state goes through GLYNT_NPCSavedState, which checks ranges before a member
 * is touched. Inventories, start points and pickups are reached through GLYNT_Actor_Hooks, and an
 * unset hook turns its feature off.
 */
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_NPC_FreeAILink.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// NPCs enter in Construct and leave in the destructor; FindEntity searches here.
Tevra_EntityKindList<GLYNT_ServerEntity_NPC, 5> s_xServerNPCs;

// HandleScriptMessage tests these ids by range, so 0x8010 to 0x8011, 0x8014 to 0x8015 and 0x8019
// to 0x8022 must hold scripted messages only.
constexpr u16 MSG_SCRIPTED_LINE = 0x800A;
constexpr u16 MSG_SILENCE_ON = 0x8010;
constexpr u16 MSG_SILENCE_OFF = 0x8011;
constexpr u16 MSG_GAIT_ON = 0x8014;
constexpr u16 MSG_GAIT_OFF = 0x8015;
constexpr u16 MSG_SCRIPT_FLAG = 0x8019;
// Grades 0 to 2 must stay consecutive, because the grade is the id minus this one: 0x801C - 0x801A
// = 2. Grade 3 lies apart at 0x8022 and is handled by name.
constexpr u16 MSG_SPEED_GRADE_0 = 0x801A;
constexpr u16 MSG_SPEED_GRADE_1 = 0x801B;
constexpr u16 MSG_SPEED_GRADE_2 = 0x801C;
constexpr u16 MSG_FLAG_3_ON = 0x801D;
constexpr u16 MSG_FLAG_3_OFF = 0x801E;
constexpr u16 MSG_HOLD_OFF = 0x801F;
constexpr u16 MSG_HOLD_FOREVER = 0x8020;
constexpr u16 MSG_HOLD_FOR = 0x8021;
constexpr u16 MSG_SPEED_GRADE_3 = 0x8022;
constexpr u16 MSG_FLAG_4_ON = 0x8092;
// This id and MSG_CLEAR_SCAN_MARK are sent by this code to the client entities;
// HandleScriptMessage does not take them.
constexpr u16 MSG_SHELLSHOCK = 0x8057;
constexpr u16 MSG_CLEAR_SCAN_MARK = 0x8091;

constexpr u32 COMMAND_GESTURE_B = 14;
constexpr u32 COMMAND_GESTURE_A = 15;
constexpr u32 REFUSAL_LINE = 18;
constexpr f32 GESTURE_SECONDS = 5.0f;
constexpr f32 STILL_SPEED = 0.01f;
// GetNextSpecifiedShot raises its count on calls that yield no shot as well; this stops the
// growth.
constexpr u32 HELD_SHOT_COUNT_LIMIT = 100;

// The forward axis is the third column of the matrix. The sign of its dot product with an offset
// tells front from behind.
Tevra_Vector_3 ForwardOf(const Tevra_Matrix& rxOrientation)
{
    return Tevra_Vector_3(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
}

// Sends a message that is all id and no data. When no message can be created the notice is dropped
// silently.
void SendNoData(Tevra_Guid uFrom, u16 uClassification, u16 uMessageId)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, uClassification);
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(uFrom);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The saved state
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_NPCSavedState::Write(Tevra_RecordWriter& rxWriter) const
{
    // The order and widths here must match Read exactly, since the record carries no tags.
    rxWriter.WriteS32(m_iSpecifiedShots);
    rxWriter.WriteS32(m_iCivilianBehaviour);
    rxWriter.WriteF32(m_fPanicTimer);
    rxWriter.WriteF32(m_fHoldTimer);
    rxWriter.WriteS32(m_iSpeedGrade);
    rxWriter.WriteS32(m_iAIValueA);
    rxWriter.WriteS32(m_iAIValueB);
    rxWriter.WriteU32(m_uFlags);
}

void GLYNT_NPCSavedState::Read(Tevra_RecordReader& rxReader)
{
    m_iSpecifiedShots = rxReader.ReadS32();
    m_iCivilianBehaviour = rxReader.ReadS32();
    m_fPanicTimer = rxReader.ReadF32();
    m_fHoldTimer = rxReader.ReadF32();
    m_iSpeedGrade = rxReader.ReadS32();
    m_iAIValueA = rxReader.ReadS32();
    m_iAIValueB = rxReader.ReadS32();
    m_uFlags = rxReader.ReadU32();
    // Values outside the ranges fail the reader, and ReadSavedState then drops the whole record. A
    // NaN panic timer would fail the > 0 test in Update, so the panic would not wear off. Widening
    // a range in play means widening it here too, or the game's own saves are refused.
    if (m_iSpecifiedShots < 0 || m_iSpecifiedShots > GLYNT_ServerEntity_NPC::MAX_SPECIFIED_SHOTS ||
        m_iCivilianBehaviour < 0 || m_iCivilianBehaviour > 2 || std::isnan(m_fPanicTimer) || std::isnan(m_fHoldTimer) ||
        m_iSpeedGrade < 0 || m_iSpeedGrade > 3 || m_uFlags > 0x3Fu)
        rxReader.Fail();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_NPC::GLYNT_ServerEntity_NPC(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_NPC),
      m_xInventoryOwner(*this)
{
    Construct();
}

// Tevra_Entity_Server is named in the initialiser list because a virtual base is built by the most
// derived class. m_xInventoryOwner gets a reference to an NPC still under construction, so it may
// store it but not use it yet.
GLYNT_ServerEntity_NPC::GLYNT_ServerEntity_NPC(Tevra_Guid uGuid, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC),
      GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_NPC, uSquadManager, uStartPoint), m_xInventoryOwner(*this)
{
    Construct();
}

// The shared tail of both constructors. The free AI's maker runs here, before the NPC has
// inventories, a position or saved values, so it must not depend on them.
void GLYNT_ServerEntity_NPC::Construct()
{
    // Two records of a level or a save may name the same GUID: the second NPC stays off the list.
    if (Tevra_InputRefusal::Verify(!s_xServerNPCs.Find(GetGuid()), "NPC with Guid %u is already listed",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xServerNPCs.Add(this);
        m_bListed = true;
    }
    if (const GLYNT_NPCFreeAI::Maker pfnMaker = GLYNT_NPCFreeAI::GetMaker())
        m_pxFreeAI = pfnMaker(*this);
}

GLYNT_ServerEntity_NPC::~GLYNT_ServerEntity_NPC()
{
    // The AI inventory and the free AI ask this NPC about itself: they go while the NPC is whole.
    SetAIInventory(nullptr);
    delete m_pxFreeAI;
    m_pxFreeAI = nullptr;
    // An NPC that was refused as a duplicate never entered the list and has nothing to take out.
    if (m_bListed)
        s_xServerNPCs.Remove(this);
}

// Null for a GUID that no listed NPC holds; ApplyDamage relies on this to tell NPC attackers from
// others.
GLYNT_ServerEntity_NPC* GLYNT_ServerEntity_NPC::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerNPCs.Find(uGuid);
}

// Creates the NPC, sets it up from the parameters and only then sends the first client update, so
// that update already carries the final position, flags and behaviour. The caller gets the pointer
// back.
GLYNT_ServerEntity_NPC* GLYNT_ServerEntity_NPC::SpawnNPC(const SpawnParameters& rxParameters)
{
    GLYNT_ServerEntity_NPC* pxNPC =
        TEVRA_NEW GLYNT_ServerEntity_NPC(rxParameters.uGuid, rxParameters.uSquadManager, rxParameters.uStartPoint);
    // Only neutral civilians can be made calm; for anyone else the request is ignored.
    if (rxParameters.bMakeCalm && pxNPC->GetTeam() == GLYNT_TEAM_NEUTRAL && pxNPC->IsCivilian() &&
        pxNPC->m_iCivilianBehaviour != CIVILIAN_CALM)
        pxNPC->m_iCivilianBehaviour = CIVILIAN_CALM;
    // A negative weapon means no server inventory at all, so such an NPC also drops no weapon in
    // OnDestroyed.
    pxNPC->CreateInventories(rxParameters.iWeapon >= 0, rxParameters.iWeapon);
    pxNPC->SetPosition(rxParameters.xPosition);
    pxNPC->SetCreateWord(rxParameters.uHelmet);
    // Out-of-range values are pulled in rather than refused: grade 7 becomes 3, grade -1 becomes
    // 0.
    pxNPC->m_iSpeedGrade = std::clamp(rxParameters.iSpeedGrade, 0, 3);
    pxNPC->m_iAlertedProfile = std::clamp(rxParameters.iAlertedProfile, 0, 3);
    // Clears the three spawn flags before setting them, so the parameters decide them fully while
    // the other bits keep what construction gave them.
    pxNPC->m_uFlags = (pxNPC->m_uFlags & ~(FLAG_SPAWN | FLAG_3 | FLAG_4)) | (rxParameters.bFlag2 ? FLAG_SPAWN : 0u) |
                      (rxParameters.bFlag3 ? FLAG_3 : 0u) | (rxParameters.bFlag4 ? FLAG_4 : 0u);
    // Has to follow the change of speed grade, as it does in HandleScriptMessage.
    pxNPC->UpdateSpeedFactor();
    Tevra_Matrix xOrientation;
    Tevra_Euler_3(0.0f, rxParameters.fYaw, 0.0f).ToMatrix(xOrientation);
    pxNPC->SetOrientation(xOrientation);
    // The qualified call runs the human's step alone: the NPC's own timers do not lose a frame at
    // spawn.
    pxNPC->GLYNT_ServerEntity_Human::Update();
    pxNPC->SendClientUpdate();
    pxNPC->SetActorFlagBit1(rxParameters.bActiveFlag1);
    return pxNPC;
}

// Builds an NPC from a bare saved state, without the human part that a chunk record carries. It
// starts with an AI inventory only. Returns null when the state is refused.
GLYNT_ServerEntity_NPC* GLYNT_ServerEntity_NPC::RestoreNPC(Tevra_Guid uGuid, const u8* pData, u32 uSize)
{
    GLYNT_ServerEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(uGuid);
    pxNPC->CreateInventories(false, -1);
    if (!pxNPC->ReadSavedState(pData, uSize))
    {
        // The constructor has already listed the NPC; deleting it takes it off the list and frees
        // its AI inventory and free AI.
        delete pxNPC;
        return nullptr;
    }
    return pxNPC;
}

// Builds an NPC from a level or save record. A refused record returns null and leaves no NPC in
// use.
Tevra_Entity_Server* GLYNT_ServerEntity_NPC::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // A second record of an entity's GUID (even one on its way out) would make an NPC that neither the lists nor
    // its AI can hold.
    if (Tevra_Entity_System::FindServerEntity(uGuid) || GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, false))
    {
        Tevra_InputRefusal::Report("NPC record for GUID %u, which another entity holds - refused",
                                   static_cast<unsigned>(uGuid));
        Tevra_EntityRecord::Refuse(rxRecord);
        return nullptr;
    }
    GLYNT_ServerEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(uGuid);
    pxNPC->CreateInventories(false, -1);
    pxNPC->ReadChunkBuffer(rxRecord);
    // ReadChunkBuffer returns nothing: a failure in the NPC's or the human's part is marked on the
    // stream, so it has to be asked here.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_NPC, uGuid);
        pxNPC->Destroy();
        return nullptr;
    }
    return pxNPC;
}

// The AI inventory is made for every NPC, the server inventory only with a weapon. An unset hook
// leaves the inventory null, and the weapon steps are then skipped.
void GLYNT_ServerEntity_NPC::CreateInventories(bool bWithWeapon, s32 iWeapon)
{
    if (bWithWeapon)
    {
        const auto pfnCreate = GLYNT_Actor_Hooks::Get().pfnCreateServerInventory;
        SetServerInventory(pfnCreate ? pfnCreate(GetGuid()) : nullptr);
    }
    // The actor frees its inventories with delete.
    const auto pfnCreateAI = GLYNT_Actor_Hooks::Get().pfnCreateAIInventory;
    SetAIInventory(pfnCreateAI ? pfnCreateAI(GetGuid(), &m_xInventoryOwner) : nullptr);
    if (!bWithWeapon)
        return;
    // An index outside the real weapons gives null properties. The inventories then exist but stay
    // empty.
    const GLYNT_Weapon_Properties* pxProperties =
        iWeapon >= 0 && iWeapon < GLYNT_NUM_REAL_WEAPONS
            ? GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(iWeapon))
            : nullptr;
    TEVRA_ASSERT(pxProperties, "pxWeaponProperties");
    GLYNT_ActorInventory* pxInventory = GetServerInventory();
    if (!pxInventory || !pxProperties)
        return;
    // A weapon without fire properties starts with 0 rounds.
    const u32 uRounds = pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uAmmoGiven : 0u;
    pxInventory->GiveWeapon(iWeapon, uRounds);
    // The items are handed over one at a time, STARTING_ITEM_COUNT calls of one item each.
    for (u32 u = 0; u < STARTING_ITEM_COUNT; ++u)
        pxInventory->GiveItems(STARTING_ITEM, 1);
    pxInventory->SetPrimaryWeapon(iWeapon);
    // The server inventory was filled without telling anyone: the AI inventory, which fires the weapons, starts as
    // its copy (as after a restore), so the NPC holds its weapon from its first frame.
    CopyServerInventoryToAI();
}

// ---------------------------------------------------------------------------------------------------------------
// Civilians
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_NPC::GetCurrentStartPoint(GLYNT_StartPointInfo& rxInfo, Tevra_Guid& ruStartPoint) const
{
    // Without an AI or a start point hook, ruStartPoint is left as the caller set it. Otherwise it
    // is overwritten even if the result is false, so callers use it only after true.
    const GLYNT_ActorAI* pxAI = GetAISystem();
    const auto pfnGetStartPoint = GLYNT_Actor_Hooks::Get().pfnGetStartPoint;
    if (!pxAI || !pfnGetStartPoint)
        return false;
    ruStartPoint = pxAI->GetCurrentWidget();
    return ruStartPoint != TEVRA_GUID_UNREGISTERED && pfnGetStartPoint(ruStartPoint, rxInfo);
}

// No start point means nothing forbids the panic.
bool GLYNT_ServerEntity_NPC::StartPointForbidsPanic() const
{
    GLYNT_StartPointInfo xInfo;
    Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
    return GetCurrentStartPoint(xInfo, uStartPoint) && (xInfo.m_uFlags & GLYNT_StartPointInfo::FLAG_NO_PANIC) != 0;
}

s32 GLYNT_ServerEntity_NPC::GetCivilianBehaviour() const
{
    TEVRA_ASSERT(IsCivilian(), "Should only call this for civilians.");
    return m_iCivilianBehaviour;
}

// Sets the behaviour from outside. Unlike Panic it does not test for a civilian, and it takes all
// three behaviours.
void GLYNT_ServerEntity_NPC::SetCivilianBehaviour(s32 iBehaviour)
{
    if (!TEVRA_VERIFY(iBehaviour >= CIVILIAN_CALM && iBehaviour <= CIVILIAN_PANIC, "Invalid civilian behaviour"))
        return;
    if (iBehaviour == CIVILIAN_PANIC)
    {
        // A forbidden panic changes nothing: behaviour and timer both stay as they were.
        if (StartPointForbidsPanic())
            return;
        // The random stretch makes NPCs that panic together calm down at different times. A
        // repeated panic renews the time, but the signal goes out only on the change into panic.
        m_fPanicTimer = PANIC_SECONDS * (1.0f + Tevra_Random::GetFloat());
        if (m_iCivilianBehaviour != CIVILIAN_PANIC)
            SendSignalOfKind(1, 2);
    }
    m_iCivilianBehaviour = iBehaviour;
}

// Called for every NPC that is hurt or shot at, so it quietly does nothing for those who are not
// civilians.
void GLYNT_ServerEntity_NPC::Panic()
{
    if (!IsCivilian() || StartPointForbidsPanic())
        return;
    m_fPanicTimer = PANIC_SECONDS * (1.0f + Tevra_Random::GetFloat());
    if (m_iCivilianBehaviour != CIVILIAN_PANIC)
    {
        SendSignalOfKind(1, 2);
        // Set after the test above, which needs the old behaviour to tell a new panic from a
        // renewed one.
        m_iCivilianBehaviour = CIVILIAN_PANIC;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Body and shots
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::ChangeDynamicsBlock(s32 iType)
{
    if (!TEVRA_VERIFY(GetDynamicsBlock(), "Expecting dynamics block"))
        return;
    // Both are read before the allocation, because they are put back on the NPC once it has its
    // new block. If the allocation fails, nothing is put back.
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const Tevra_Matrix xOrientation = GetOrientation();
    if (!AllocateDynamicsBlock(iType))
        return;
    SetPosition(xPosition);
    SetOrientation(xOrientation);
    SetExtentsKind(0);
}

void GLYNT_ServerEntity_NPC::SetVelocity(const Tevra_Vector_3& xVelocity)
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    // Only a dynamic block takes a velocity; a missing block or one of another type is reported
    // and left alone.
    if (!TEVRA_VERIFY(pxBlock && pxBlock->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC,
                      "Trying to set velocity to a non-dynamic dynamic object!"))
        return;
    pxBlock->SetVelocity(xVelocity);
}

// Hands out the start point's shots in order and counts one only on success. With 3 shots
// specified and a count of 2 it looks up index 2 and raises the count to 3; the next call returns
// false. ruShot is written only on true.
bool GLYNT_ServerEntity_NPC::TakeSpecifiedShot(u8& ruShot)
{
    GLYNT_StartPointInfo xInfo;
    Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
    if (!GetAIInventory() || !GetCurrentStartPoint(xInfo, uStartPoint))
        return false;
    if (m_iSpecifiedShots >= static_cast<s32>(xInfo.m_uSpecifiedShots))
        return false;
    const auto pfnGetShot = GLYNT_Actor_Hooks::Get().pfnGetSpecifiedShot;
    u8 uShot = 0;
    if (!pfnGetShot || !pfnGetShot(uStartPoint, static_cast<u32>(m_iSpecifiedShots), uShot))
        return false;
    ruShot = uShot;
    ++m_iSpecifiedShots;
    return true;
}

// Counts first and looks up afterwards, so a call without a target still uses up a shot. With 3
// shots specified the first call raises the count to 1 and reads index 0; the fourth raises it to
// 4 and returns false. It shares the count with TakeSpecifiedShot.
bool GLYNT_ServerEntity_NPC::GetNextSpecifiedShot(Tevra_Guid& ruTarget, u8& ruShot)
{
    GLYNT_StartPointInfo xInfo;
    Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
    if (!GetAIInventory() || !GetCurrentStartPoint(xInfo, uStartPoint))
        return false;
    // Past the specified shots the count still climbs, but no further than 100.
    if (m_iSpecifiedShots < static_cast<s32>(HELD_SHOT_COUNT_LIMIT))
        ++m_iSpecifiedShots;
    // Asked after the count was raised, which is why a missing target costs a shot.
    const Tevra_Guid uTarget = GetAIInventory()->GetTargetGuid();
    if (m_iSpecifiedShots > static_cast<s32>(xInfo.m_uSpecifiedShots) || uTarget == TEVRA_GUID_UNREGISTERED)
        return false;
    const auto pfnGetShot = GLYNT_Actor_Hooks::Get().pfnGetSpecifiedShot;
    u8 uShot = 0;
    if (!pfnGetShot || !pfnGetShot(uStartPoint, static_cast<u32>(m_iSpecifiedShots - 1), uShot))
        return false;
    ruTarget = uTarget;
    ruShot = uShot;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Reactions
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_ServerEntity_NPC::GetOneShotDuration(u32 uState)
{
    // The values are seconds for the busy timer, which Update counts down by the frame time. A
    // value shorter than its animation would cut the action off early.
    switch (uState)
    {
    case GLYNT_HUMAN_ACTION_HIT_REGION_0:
    case GLYNT_HUMAN_ACTION_HIT_REGION_2:
        return 2.5f;
    case GLYNT_HUMAN_ACTION_HIT_REGION_1:
    case GLYNT_HUMAN_ACTION_HIT_REGION_3:
        return 1.467f;
    case GLYNT_HUMAN_ACTION_HIT_REGION_4_FRONT:
        return 3.733f;
    case GLYNT_HUMAN_ACTION_HIT_REGION_4_BEHIND:
    case GLYNT_HUMAN_ACTION_HIT_REGION_5_BEHIND:
        return 1.0f;
    case GLYNT_HUMAN_ACTION_HIT_REGION_6:
    case GLYNT_HUMAN_ACTION_HIT_REGION_7:
        return 1.6667f;
    case GLYNT_HUMAN_ACTION_SHELL_SHOCK:
        return 8.0f;
    case GLYNT_HUMAN_ACTION_WEAPON_JAM:
        return 2.666f;
    case GLYNT_HUMAN_ACTION_BLAST_FRONT:
    case GLYNT_HUMAN_ACTION_BLAST_BEHIND:
        return 2.0f;
    case GLYNT_HUMAN_ACTION_STARTLED:
        return 2.767f;
    case GLYNT_HUMAN_ACTION_GESTURE_A:
    case GLYNT_HUMAN_ACTION_GESTURE_B:
        return 5.0f;
    default: // GLYNT_HUMAN_ACTION_HIT_REGION_5_FRONT and anything else
        return 1.567f;
    }
}

// The range test relies on the states from ACTION_HELICOPTER to ACTION_VEHICLE being consecutive;
// a state inserted between them becomes protected too.
bool GLYNT_ServerEntity_NPC::IsProtectedState(u32 uState)
{
    return (uState >= ACTION_HELICOPTER && uState <= ACTION_VEHICLE) || uState == ACTION_TURRET_1;
}

// Starts an action for a fixed time, replacing the current action and any time left on it. It does
// not ask whether the NPC is protected; that is up to the caller. Update ends the action by
// requesting ACTION_NONE.
void GLYNT_ServerEntity_NPC::SetBusyState(u32 uState, f32 fSeconds)
{
    SetActionRequest(uState);
    m_fBusyTimer = fSeconds;
}

// SetBusyState with the protection test in front and the duration looked up.
void GLYNT_ServerEntity_NPC::SetOneShotState(u32 uState)
{
    if (IsProtected())
        return;
    TEVRA_ASSERT(uState >= 13 && uState <= STATE_STARTLED, "Unhandled case");
    SetBusyState(uState, GetOneShotDuration(uState));
}

// The common gate for reactions: a living militia NPC that plays no animation sequence and is not
// reloading. States 13 to 22 and 24 to 30 still count as free to react, while 23 and those above
// 30 do not.
bool GLYNT_ServerEntity_NPC::CanReact() const
{
    if (GetTeam() != GLYNT_TEAM_MILITIA || GetHealth() <= 0.0f || GetAnimationSequence().HasSequence())
        return false;
    const GLYNT_ActorInventory* pxInventory = GetAIInventory();
    if (pxInventory && pxInventory->GetHeldWeaponState() == GLYNT_WEAPONSTATE_RELOADING)
        return false;
    const u32 uState = GetActionState();
    return uState == ACTION_NONE || (uState >= 13 && uState <= 22) || (uState >= 24 && uState <= 30);
}

// Returns true when the jam happened. A protected NPC still raises its alert level and sends its
// signal, but keeps its action.
bool GLYNT_ServerEntity_NPC::StartWeaponJam()
{
    const GLYNT_ActorInventory* pxInventory = GetAIInventory();
    if (!CanReact() || !pxInventory || pxInventory->GetHeldWeaponType() != GLYNT_WEAPON_AK47)
        return false;
    // One value in four gives level 5: a random 8 leaves 0 and gives 5, a random 9 leaves 1 and
    // gives 3.
    RaiseAlertLevel(Tevra_Random::Next() % 4 == 0 ? 5u : 3u);
    if (!IsProtected())
        SetBusyState(STATE_JAM, GetOneShotDuration(STATE_JAM));
    SendSignalOfKind(2, 1);
    return true;
}

void GLYNT_ServerEntity_NPC::ReactToExplosion(const Tevra_Vector_3& xPosition)
{
    const u32 uState = GetActionState();
    const GLYNT_ActorAI* pxAI = GetAISystem();
    // A blast reaction under way is not restarted by the next explosion, and an NPC run by the
    // free AI does not react here.
    if (!CanReact() || uState == STATE_BLAST_FRONT || uState == STATE_BLAST_BEHIND || (pxAI && pxAI->IsFreeAI()))
        return;
    const Tevra_Vector_3 xOffset = xPosition - Tevra_ServerEntity_PhysicalObject::GetPosition();
    // Height counts five times, so the zone is flat: an explosion 2 m above adds (5 x 2) squared =
    // 100, as much as one 10 m away on the level.
    const f32 fHeight = 5.0f * xOffset.y;
    // Written as a negated < so that a NaN distance also counts as out of range.
    if (!(xOffset.x * xOffset.x + xOffset.z * xOffset.z + fHeight * fHeight < BLAST_DISTANCE_SQUARED))
        return;
    if (!IsProtected())
    {
        // An explosion exactly to the side gives 0 and counts as behind.
        const bool bInFront = ForwardOf(GetOrientation()).DotProduct(xOffset) > 0.0f;
        const u32 uBlastState = bInFront ? STATE_BLAST_FRONT : STATE_BLAST_BEHIND;
        SetBusyState(uBlastState, GetOneShotDuration(uBlastState));
    }
    SendSignalOfKind(0, 1);
    // The odds are the reverse of the weapon jam's: three values in four give level 5.
    RaiseAlertLevel(Tevra_Random::Next() % 4 != 0 ? 5u : 3u);
}

// The signal goes out even when the NPC is protected; only the action is withheld.
void GLYNT_ServerEntity_NPC::StartleReaction()
{
    if (!CanReact())
        return;
    SendSignalOfKind(1, 1);
    if (!IsProtected())
        SetBusyState(STATE_STARTLED, GetOneShotDuration(STATE_STARTLED));
}

// The flag stays set until FillUpdate has put it into an update for the clients, so several shots
// between two updates are reported as one.
void GLYNT_ServerEntity_NPC::OnShotAt()
{
    m_uFlags |= FLAG_SHOT_AT;
    Panic();
    if (GLYNT_ActorAI* pxAI = GetAISystem())
        pxAI->ResetAlarm();
    RaiseAlertLevel(4);
}

// The fraction is ignored: the shock is the same at any strength. An NPC that cannot react, or is
// protected, gets no action, but one attached to a gun turret tells the clients by message.
void GLYNT_ServerEntity_NPC::ApplyExplosionShock(f32 /*fFraction*/)
{
    if (CanReact() && !IsProtected())
    {
        SetBusyState(STATE_SHELLSHOCK, GetOneShotDuration(STATE_SHELLSHOCK));
    }
    else if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        const GLYNT_ServerEntity_Actor* pxVehicle = FindActor(GetVehicleAttachedTo());
        if (pxVehicle && pxVehicle->GetClassification() == GLYNTEntityClass_GunTurret)
            SendNoData(GetGuid(), GetClassification(), MSG_SHELLSHOCK);
    }
    // Restarts the shock clock on every path, including those without a reaction. Update counts it
    // up until it reaches NO_SHOCK.
    m_fShockTime = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Answers to the AI
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_NPC::GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const
{
    // Only US Army NPCs offer a target point; for the others rxPoint is left untouched.
    if (GetTeam() != GLYNT_TEAM_USARMY)
        return false;
    GetPosition(rxPoint);
    return true;
}

// The order decides: shell shock and a gun turret give 0 before the team is looked at. After that
// a calm civilian gives 1, any other civilian 0, and everyone else 2.
s32 GLYNT_ServerEntity_NPC::GetReactionKind() const
{
    if (GetActionState() == STATE_SHELLSHOCK)
        return 0;
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        const GLYNT_ServerEntity_Actor* pxVehicle = FindActor(GetVehicleAttachedTo());
        if (pxVehicle && pxVehicle->GetClassification() == GLYNTEntityClass_GunTurret)
            return 0;
    }
    if (IsCivilian())
        return m_iCivilianBehaviour == CIVILIAN_CALM ? 1 : 0;
    return 2;
}

bool GLYNT_ServerEntity_NPC::IsReadyToAct() const
{
    // The exact comparison works because Update sets the timer to precisely 0 when a living NPC's
    // action ends.
    if (m_fBusyTimer != 0.0f)
        return false;
    const u32 uState = GetActionState();
    // In states 31 to 33 the AI system decides, and without one the NPC is ready. States 34 to 36
    // are never ready.
    if (uState >= 31 && uState <= 33)
        return !GetAISystem() || GetAISystem()->IsBehaviourReady();
    return !(uState >= 34 && uState <= 36);
}

// A running busy timer blocks the weapon, so an NPC does not fire in the middle of a hit reaction.
bool GLYNT_ServerEntity_NPC::CanUseWeapon() const
{
    const GLYNT_ActorInventory* pxInventory = GetAIInventory();
    const s32 iState = pxInventory ? pxInventory->GetHeldWeaponState() : 0;
    return !(m_fBusyTimer > 0.0f) && iState != GLYNT_WEAPONSTATE_SPECIAL_ATTACK;
}

void GLYNT_ServerEntity_NPC::UpdateAIControl()
{
    // Runs down without a floor, so it goes negative once the hold is over.
    m_fHoldTimer -= Tevra_Timers::GetGameFrameTime();
    // An NPC's AI system runs its free AI itself, in its free-AI state; without one the free AI runs here.
    if (m_pxFreeAI && !GetAISystem())
        m_pxFreeAI->Update();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NPC::ApplyDamage
//   After the human's rule: a death registers the corpse and clears the scan mark (a knife kill keeps it);
//   civilians panic; a bullet or knife hit plays a reaction by body region and side.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // Read before the human's rule changes the health. Together with the test below it makes the
    // death steps run once, on the hit that kills, and not for later hits on the body.
    const bool bWasAlive = GetHealth() > 0.0f;
    GLYNT_ServerEntity_Human::ApplyDamage(rxRecord);
    if (bWasAlive && GetHealth() <= 0.0f)
    {
        if (const auto pfnAddCorpse = GLYNT_Actor_Hooks::Get().pfnAddCorpse)
            pfnAddCorpse(GetGuid());
        const bool bKnife = rxRecord.m_uDamageType == GLYNT_DAMAGE_TYPE_KNIFE;
        // CanBeSearched reads this flag later, so the kind of the killing hit decides whether the
        // body can be searched.
        m_uFlags = bKnife ? (m_uFlags | FLAG_KNIFED) : (m_uFlags & ~FLAG_KNIFED);
        if (!bKnife)
            SendNoData(GetGuid(), GetClassification(), MSG_CLEAR_SCAN_MARK);
    }
    // Stands before the damage type test, so civilians panic from any kind of damage, not just
    // bullets and knives.
    Panic();
    // The free AI remembers when and from where it was last hurt: the attacker where it stands, else the origin the
    // damage names.
    if (m_pxFreeAI)
    {
        const GLYNT_ServerEntity_Actor* pxFrom = GLYNT_ServerEntity_Actor::FindActor(rxRecord.m_uAttacker);
        m_pxFreeAI->OnDamaged(pxFrom ? pxFrom->Tevra_ServerEntity_PhysicalObject::GetPosition() : rxRecord.m_xOrigin);
    }

    const u32 uType = rxRecord.m_uDamageType;
    if (uType != GLYNT_DAMAGE_TYPE_BULLET && uType != GLYNT_DAMAGE_TYPE_ARMOUR_BULLET && uType != GLYNT_DAMAGE_TYPE_KNIFE)
        return;
    const GLYNT_ServerEntity_NPC* pxAttacker = FindEntity(rxRecord.m_uAttacker);
    // Militia NPCs do not flinch from each other's hits. An attacker that is no listed NPC, such
    // as a player, gives null and does cause a reaction.
    if (!CanReact() || (pxAttacker && pxAttacker->GetTeam() == GLYNT_TEAM_MILITIA))
        return;
    const bool bFront =
        ForwardOf(GetOrientation()).DotProduct(rxRecord.m_xOrigin - Tevra_ServerEntity_PhysicalObject::GetPosition()) > 0.0f;
    // Each reaction replaces the current action and restarts its time. Only regions 4 and 5 have
    // separate actions for front and behind.
    switch (GLYNT_HitLocationToRegion(rxRecord.m_iHitLocation))
    {
    case 0:
        SetOneShotState(GLYNT_HUMAN_ACTION_HIT_REGION_0);
        break;
    case 1:
        SetOneShotState(GLYNT_HUMAN_ACTION_HIT_REGION_1);
        break;
    case 2:
        SetOneShotState(GLYNT_HUMAN_ACTION_HIT_REGION_2);
        break;
    case 3:
        SetBusyState(GLYNT_HUMAN_ACTION_HIT_REGION_3, GetOneShotDuration(GLYNT_HUMAN_ACTION_HIT_REGION_3));
        break;
    case 4:
    {
        const u32 uState = bFront ? GLYNT_HUMAN_ACTION_HIT_REGION_4_FRONT : GLYNT_HUMAN_ACTION_HIT_REGION_4_BEHIND;
        SetBusyState(uState, GetOneShotDuration(uState));
        break;
    }
    case 5:
    {
        const u32 uState = bFront ? GLYNT_HUMAN_ACTION_HIT_REGION_5_FRONT : GLYNT_HUMAN_ACTION_HIT_REGION_5_BEHIND;
        SetBusyState(uState, GetOneShotDuration(uState));
        break;
    }
    case 6:
        SetBusyState(GLYNT_HUMAN_ACTION_HIT_REGION_6, GetOneShotDuration(GLYNT_HUMAN_ACTION_HIT_REGION_6));
        break;
    case 7:
        SetBusyState(GLYNT_HUMAN_ACTION_HIT_REGION_7, GetOneShotDuration(GLYNT_HUMAN_ACTION_HIT_REGION_7));
        break;
    default: // the head and anything outside the skeleton: no reaction
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_NPC::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "GLYNT_ServerEntity_NPC::HandleMessage sent a NULL message"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    // True means the message was consumed, and that includes refused ones: a bad command, search
    // or script message does not travel on to the human's handler.
    if (rxMessage.GetMessageId() == GLYNT_MSG_ACTION_COMMAND)
    {
        HandleVoiceCommand(rxMessage);
        return true;
    }
    if (rxMessage.GetMessageId() == GLYNT_MSG_USE_REQUEST)
    {
        HandleSearchRequest(rxMessage);
        return true;
    }
    if (HandleScriptMessage(rxMessage))
        return true;
    return GLYNT_ServerEntity_Human::HandleMessage(pxMessage);
}

// Returns false only for an id that is not scripted, which lets the human's handler try it.
bool GLYNT_ServerEntity_NPC::HandleScriptMessage(const Tevra_Message& rxMessage)
{
    const u16 uId = rxMessage.GetMessageId();
    const bool bScripted = uId == MSG_SCRIPTED_LINE || (uId >= MSG_SILENCE_ON && uId <= MSG_SILENCE_OFF) ||
                           (uId >= MSG_GAIT_ON && uId <= MSG_GAIT_OFF) || (uId >= MSG_SCRIPT_FLAG && uId <= MSG_SPEED_GRADE_3) ||
                           uId == MSG_FLAG_4_ON;
    if (!bScripted)
        return false;
    // Mission logic runs on the host: another machine never sends these.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(rxMessage))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "scripted NPC messages are the host's own");
        return true;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    // Sizes must match exactly: a scripted line holds two words and a float (12 bytes), a timed
    // hold one float (4 bytes), the rest nothing. The reads below rely on it.
    const u32 uExpectedSize = uId == MSG_SCRIPTED_LINE ? 12u : (uId == MSG_HOLD_FOR ? 4u : 0u);
    if (rxMessage.GetDataSize() != uExpectedSize)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        return true;
    }
    switch (uId)
    {
    case MSG_SCRIPTED_LINE:
    {
        const u32 uLine = xReader.ReadU32();
        const u32 uWord = xReader.ReadU32();
        const f32 fStrength = xReader.ReadF32();
        // Checked before the signal is sent, so an infinite or NaN strength goes no further.
        if (!std::isfinite(fStrength))
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid line strength");
            return true;
        }
        // The sender becomes the partner only if it is a conversation entity; a line from any
        // other sender has none.
        const Tevra_Entity_Server* pxSender = Tevra_Entity_Server::FindEntity(rxMessage.GetFrom());
        const Tevra_Guid uPartner = pxSender && pxSender->GetClassification() == GLYNTEntityClass_Conversation
                                        ? rxMessage.GetFrom()
                                        : TEVRA_GUID_UNREGISTERED;
        // The low byte of the word is one argument and bit 8, inverted, another: 0x0103 gives 3
        // and false, 0x0003 gives 3 and true.
        SendScriptedSignal(uLine, uWord & 0xFFu, fStrength, (uWord & 0x100u) == 0, uPartner);
        break;
    }
    case MSG_SILENCE_ON:
        m_uFlags |= FLAG_SILENT;
        break;
    case MSG_SILENCE_OFF:
        m_uFlags &= ~FLAG_SILENT;
        break;
    case MSG_GAIT_ON:
        m_uFlags |= FLAG_ALTERNATE_GAIT;
        break;
    case MSG_GAIT_OFF:
        m_uFlags &= ~FLAG_ALTERNATE_GAIT;
        break;
    // This flag and FLAG_4 are only ever set by messages here; neither has an id that clears it.
    case MSG_SCRIPT_FLAG:
        m_uFlags |= FLAG_SCRIPT;
        break;
    case MSG_SPEED_GRADE_0:
    case MSG_SPEED_GRADE_1:
    case MSG_SPEED_GRADE_2:
    case MSG_SPEED_GRADE_3:
        // The grade and the alerted profile move together: a mission that makes an NPC hurry also makes it fight
        // with the matching profile.
        m_iSpeedGrade = uId == MSG_SPEED_GRADE_3 ? 3 : static_cast<s32>(uId - MSG_SPEED_GRADE_0);
        m_iAlertedProfile = m_iSpeedGrade;
        UpdateSpeedFactor();
        break;
    case MSG_FLAG_3_ON:
        m_uFlags |= FLAG_3;
        break;
    case MSG_FLAG_3_OFF:
        m_uFlags &= ~FLAG_3;
        break;
    case MSG_HOLD_OFF:
        m_fHoldTimer = 0.0f;
        break;
    case MSG_HOLD_FOREVER:
        m_fHoldTimer = HOLD_FOREVER;
        break;
    case MSG_HOLD_FOR:
    {
        const f32 fSeconds = xReader.ReadF32();
        // A bad time leaves the present hold as it was.
        if (!std::isfinite(fSeconds))
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid hold time");
        else
            m_fHoldTimer = fSeconds;
        break;
    }
    case MSG_FLAG_4_ON:
        m_uFlags |= FLAG_4;
        break;
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NPC::HandleSearchRequest
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Shared by all NPCs and null until SetSearchHandler is called; without it a valid search request
// has no effect.
GLYNT_ServerEntity_NPC::SearchHandler s_pfnNPCSearchHandler = nullptr;
} // namespace

void GLYNT_ServerEntity_NPC::SetSearchHandler(SearchHandler pfnHandler)
{
    s_pfnNPCSearchHandler = pfnHandler;
}

// The body must be dead, of the searchable team, killed by knife and not already on its way out.
// ApplyDamage keeps FLAG_KNIFED up to date at the moment of death.
bool GLYNT_ServerEntity_NPC::CanBeSearched() const
{
    return GetHealth() <= 0.0f && GetTeam() == SEARCHABLE_TEAM && (m_uFlags & FLAG_KNIFED) != 0 && !IsDestroyPending();
}

// Checks the request in full before the handler hears of it: who sent it, its size, the state of
// the body, that the user is a player, and the distance. Each failure is refused with its own
// reason and ends the request.
void GLYNT_ServerEntity_NPC::HandleSearchRequest(const Tevra_Message& rxMessage)
{
    const Tevra_Guid uUser = rxMessage.GetFrom();
    if (!Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, uUser))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "a client searches a body only as its own player");
        return;
    }
    if (rxMessage.GetDataSize() != 0)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "unexpected message size");
        return;
    }
    if (!CanBeSearched())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "search of a body that offers none");
        return;
    }
    const GLYNT_ServerEntity_PhysicalObject* pxUser = GLYNT_ServerEntity_PhysicalObject::FindEntity(uUser);
    // The lookup also supplies the user's position for the reach test, so it has to come first.
    if (!pxUser || pxUser->GetClassification() != GLYNTEntityClass_Player)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "search request from no player");
        return;
    }
    // Compares squares to save the root. A player exactly at SEARCH_REACH is already too far.
    if ((pxUser->GetPosition() - Tevra_ServerEntity_PhysicalObject::GetPosition()).MagnitudeSquared() >=
        SEARCH_REACH * SEARCH_REACH)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "search request beyond reach");
        return;
    }
    if (s_pfnNPCSearchHandler)
        s_pfnNPCSearchHandler(uUser, GetGuid());
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NPC::HandleVoiceCommand
//   A squad mate standing idle answers a player's command: a still one may gesture, anything else is the refusal
//   line.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::HandleVoiceCommand(const Tevra_Message& rxMessage)
{
    if (rxMessage.GetDataSize() == 0)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "no data");
        return;
    }
    if (rxMessage.GetDataSize() != VOICE_COMMAND_SIZE)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "unexpected message size");
        return;
    }
    // Only a player speaks to his squad: the machine that sent it must own the player it names.
    if (!Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, rxMessage.GetFrom()))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "a voice command comes from a player of the sending machine");
        return;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const u32 uCommand = xReader.ReadU32();
    // An NPC that is not on the squad's team, is dead, busy or without an AI inventory stays
    // silent: it does not even speak the refusal line.
    if (GetTeam() != GLYNT_TEAM_USARMY || GetHealth() <= 0.0f || GetActionState() != ACTION_NONE || !GetAIInventory())
        return;
    const GLYNT_ActorAI* pxAI = GetAISystem();
    if (pxAI && pxAI->AcceptsCommand(uCommand))
    {
        if (uCommand == COMMAND_GESTURE_A || uCommand == COMMAND_GESTURE_B)
        {
            const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
            // An NPC without a dynamics block counts as standing still.
            const f32 fSpeed = pxBlock ? pxBlock->GetVelocity().Magnitude() : 0.0f;
            // An accepted gesture ends here. A moving NPC, say at 0.5, fails the test and falls
            // through to the refusal line.
            if (fSpeed < STILL_SPEED && pxAI->AcceptsCommand(uCommand))
            {
                SetBusyState(uCommand == COMMAND_GESTURE_A ? ACTION_GESTURE_A : ACTION_GESTURE_B, GESTURE_SECONDS);
                SendSignalOfKind(0, 0);
                return;
            }
        }
        else
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "unhandled case");
        }
    }
    // Reached without an AI system, for a command the AI does not accept, for a gesture while
    // moving, and for an accepted command that is no gesture.
    SendSignalOfKind(REFUSAL_LINE, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::Update()
{
    // An inactive NPC's timers stand still, while the human's update below runs all the same.
    if (IsActive())
    {
        const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
        if (GLYNT_ActorInventory* pxInventory = GetServerInventory())
        {
            // Refills the first two slots once they are empty, so the NPC does not run out; a slot
            // that still has rounds is left alone.
            for (u32 uSlot = 0; uSlot < 2; ++uSlot)
            {
                u32 uRounds = 0;
                if (pxInventory->GetSlotRounds(uSlot, uRounds) && uRounds == 0)
                    pxInventory->SetSlotRounds(uSlot, UNLIMITED_ROUNDS);
            }
        }
        if (m_fPanicTimer > 0.0f)
        {
            m_fPanicTimer -= fFrameTime;
            // Panic ends in the normal behaviour, whatever the civilian was before: one spawned
            // calm does not become calm again.
            if (m_fPanicTimer < 0.0f && m_iCivilianBehaviour != CIVILIAN_NORMAL)
                m_iCivilianBehaviour = CIVILIAN_NORMAL;
        }
        // Asked every frame, so the panic time is renewed for as long as a dangerous projectile is
        // near and starts to run out only afterwards.
        if (IsCivilian())
        {
            const auto pfnDanger = GLYNT_Actor_Hooks::Get().pfnIsDangerousProjectileNear;
            if (pfnDanger && pfnDanger(Tevra_ServerEntity_PhysicalObject::GetPosition(), DANGER_DISTANCE_SQUARED))
                SetCivilianBehaviour(CIVILIAN_PANIC);
        }
        if (m_fBusyTimer > 0.0f)
        {
            m_fBusyTimer -= fFrameTime;
            // A dead NPC keeps its last action request; resetting it would ask the body for the
            // idle action.
            if (m_fBusyTimer < 0.0f && GetHealth() > 0.0f)
            {
                SetActionRequest(ACTION_NONE);
                // Set to exactly 0 because IsReadyToAct compares with 0 and the subtraction leaves
                // a small negative rest.
                m_fBusyTimer = 0.0f;
            }
        }
        if (m_fShockTime < NO_SHOCK)
            m_fShockTime += fFrameTime;
    }
    // Comes last, so the human's step already sees an action request that ended in this frame.
    GLYNT_ServerEntity_Human::Update();
}

// Writes the human's part at the start of the record and the NPC's two words behind it. Returns
// false when the buffer is too small or a part fails.
bool GLYNT_ServerEntity_NPC::FillUpdate(u8* pRecord, u32 uSize, bool bClearShotAt)
{
    if (!TEVRA_VERIFY(pRecord && uSize >= UPDATE_SIZE, "Update record too small") || !FillHumanUpdate(pRecord, uSize))
        return false;
    Tevra_RecordWriter xWriter(pRecord + GLYNT_HumanUpdateRecord::SIZE, UPDATE_SIZE - GLYNT_HumanUpdateRecord::SIZE);
    xWriter.WriteU32(static_cast<u32>(m_iCivilianBehaviour));
    // The member's flag bits are translated one by one into wire bits 0 and 1, so they can be
    // renumbered without touching the message format.
    xWriter.WriteU32(((m_uFlags & FLAG_SHOT_AT) ? 1u : 0u) | ((m_uFlags & FLAG_ALTERNATE_GAIT) ? 2u : 0u));
    // Only an update meant for all clients uses the mark up. A create message goes to one client,
    // and clearing the flag there would hide the shot from the others.
    if (bClearShotAt)
        m_uFlags &= ~FLAG_SHOT_AT;
    return !xWriter.Failed();
}

void GLYNT_ServerEntity_NPC::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, UPDATE_SIZE, GetClassification());
    if (!pxMessage)
        return;
    // Passing true clears the shot-at flag, so the shot is reported in this update and not in the
    // next.
    FillUpdate(static_cast<u8*>(pxMessage->GetData()), UPDATE_SIZE, true);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// Tells one client about the NPC: the full update record, then the human's create data, 60 + 20 =
// 80 bytes.
void GLYNT_ServerEntity_NPC::WriteCreateMessage(Tevra_Guid uReceiver)
{
    if (!TEVRA_VERIFY(uReceiver != TEVRA_GUID_UNREGISTERED, "uRequestingGuid != TEVRA_GUID_UNREGISTERED"))
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, CREATE_SIZE, GetClassification());
    if (!pxMessage)
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    // The shot-at flag is sent but kept for the next update to everyone.
    FillUpdate(pData, UPDATE_SIZE, false);
    Tevra_RecordWriter xWriter(pData + UPDATE_SIZE, CREATE_SIZE - UPDATE_SIZE);
    WriteHumanCreateData(xWriter);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToClient(pxMessage, uReceiver);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NPC::OnDestroyed
//   A soldier leaves his primary weapon a metre below where he stood; a start point's item is left where he fell.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::OnDestroyed()
{
    // The human's part goes first; team, position, server inventory and start point are still read
    // from this NPC afterwards.
    GLYNT_ServerEntity_Human::OnDestroyed();
    const auto pfnCreatePickup = GLYNT_Actor_Hooks::Get().pfnCreatePickup;
    if (!pfnCreatePickup)
        return;
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const s32 iTeam = GetTeam();
    const GLYNT_ActorInventory* pxInventory = GetServerInventory();
    // Needs a server inventory, so a soldier spawned without a weapon leaves none. A negative
    // primary weapon means there is nothing to drop.
    if ((iTeam == GLYNT_TEAM_USARMY || iTeam == GLYNT_TEAM_MILITIA) && pxInventory && pxInventory->GetPrimaryWeapon() >= 0)
        pfnCreatePickup(WEAPON_PICKUP_KIND, static_cast<u32>(pxInventory->GetPrimaryWeapon()),
                        xPosition + Tevra_Vector_3(0.0f, 1.0f, 0.0f), GetOrientation(), PICKUP_LIFETIME_FOREVER);
    GLYNT_StartPointInfo xInfo;
    Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
    if (GetCurrentStartPoint(xInfo, uStartPoint) && xInfo.m_uItemNumber != 0)
    {
        Tevra_Euler_3 xAngles;
        xAngles.SetFromMatrix(GetOrientation());
        Tevra_Matrix xYawOnly;
        // Keeps only the turn about the vertical axis, so the item does not take over a tilt of
        // the body.
        Tevra_Euler_3(0.0f, xAngles.y, 0.0f).ToMatrix(xYawOnly);
        pfnCreatePickup(ITEM_PICKUP_KIND, xInfo.m_uItemNumber, xPosition, xYawOnly, PICKUP_LIFETIME_FOREVER);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NPC::WriteSavedState(Tevra_RecordWriter& rxWriter) const
{
    GLYNT_NPCSavedState xState;
    xState.m_iSpecifiedShots = m_iSpecifiedShots;
    xState.m_iCivilianBehaviour = m_iCivilianBehaviour;
    xState.m_fPanicTimer = m_fPanicTimer;
    xState.m_fHoldTimer = m_fHoldTimer;
    xState.m_iSpeedGrade = m_iSpeedGrade;
    xState.m_iAIValueA = m_iAIValueA;
    xState.m_iAIValueB = m_iAIValueB;
    // Saved flags are stored one bit lower than they are held: a saved flag at 0x2 is written as
    // 0x1, and ReadSavedState shifts it back. Bit 0 is lost in the shift and therefore cannot be a
    // saved flag.
    xState.m_uFlags = (m_uFlags & SAVED_FLAGS) >> 1;
    xState.Write(rxWriter);
}

// Reads into a temporary and copies only after all checks have passed, so a refused state leaves
// the NPC unchanged. Data beyond the record's size is ignored.
bool GLYNT_ServerEntity_NPC::ReadSavedState(const u8* pData, u32 uSize)
{
    if (!Tevra_InputRefusal::Verify(pData && uSize >= GLYNT_NPCSavedState::SIZE, "NPC saved state too short (%u bytes)",
                                    static_cast<unsigned>(uSize)))
        return false;
    Tevra_RecordReader xReader(pData, GLYNT_NPCSavedState::SIZE);
    GLYNT_NPCSavedState xState;
    xState.Read(xReader);
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "NPC saved state refused"))
        return false;
    m_iSpecifiedShots = xState.m_iSpecifiedShots;
    m_iCivilianBehaviour = xState.m_iCivilianBehaviour;
    m_fPanicTimer = xState.m_fPanicTimer;
    m_fHoldTimer = xState.m_fHoldTimer;
    m_iSpeedGrade = xState.m_iSpeedGrade;
    m_iAIValueA = xState.m_iAIValueA;
    m_iAIValueB = xState.m_iAIValueB;
    // Bits outside SAVED_FLAGS keep their present value instead of being cleared by the load.
    m_uFlags = (m_uFlags & ~SAVED_FLAGS) | ((xState.m_uFlags << 1) & SAVED_FLAGS);
    return true;
}

u32 GLYNT_ServerEntity_NPC::GetChunkBufferSize() const
{
    // Must stay equal to what WriteChunkBuffer writes: the NPC's state plus the human's part.
    return GLYNT_NPCSavedState::SIZE + GLYNT_ServerEntity_Human::GetChunkBufferSize();
}

// The NPC's state goes before the human's part, and ReadChunkBuffer depends on that order.
void GLYNT_ServerEntity_NPC::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    u8 auState[GLYNT_NPCSavedState::SIZE];
    Tevra_RecordWriter xWriter(auState, sizeof(auState));
    WriteSavedState(xWriter);
    rxCursor.Write(sizeof(auState), auState);
    GLYNT_ServerEntity_Human::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_NPC::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u8 auState[GLYNT_NPCSavedState::SIZE];
    // A short read or a refused state marks the stream and stops before the human's part, which
    // would otherwise start from a record already known to be bad. CreateFromChunk looks for that
    // mark.
    if (rxCursor.Read(sizeof(auState), auState) != sizeof(auState) || !ReadSavedState(auState, sizeof(auState)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    GLYNT_ServerEntity_Human::ReadChunkBuffer(rxCursor);
}
