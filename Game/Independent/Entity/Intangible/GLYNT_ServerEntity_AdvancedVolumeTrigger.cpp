/*
 * Decides whether a trigger's volume is occupied by testing the positions of the game's physical
 * objects against it. IsVolumeOccupied hands the trigger's mask to IsOccupiedFor, which asks
 * TestListType about one set bit after another until one of them decides. What this code cannot
 * tell by itself, such as whether a player is placed or holds a key, it asks through hooks shared
 * by all triggers. The rest reads and writes the one word that follows the engine trigger's
 * record.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
// One set for all triggers, replaced as a whole by SetHooks. A null pointer means something
// different at each use: every player is placed, no NPC is in a squad, and the keycard bit is left
// undecided.
GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks s_xHooks;

using ObjectList = Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>;

bool IsPlacedPlayer(const GLYNT_ServerEntity_PhysicalObject& xObject)
{
    return xObject.GetClassification() == GLYNTEntityClass_Player &&
           (!s_xHooks.pfnIsPlayerPlaced || s_xHooks.pfnIsPlayerPlaced(xObject.GetGuid()));
}

// The NPC's team, or -1 for an object that is no NPC.
s32 GetNpcTeam(const GLYNT_ServerEntity_PhysicalObject& xObject)
{
    // The -1 matches none of the team tests below, and it also fails the test for 0 or more that
    // stands for any NPC.
    if (xObject.GetClassification() != GLYNTEntityClass_NPC)
        return -1;
    const GLYNT_ServerEntity_Actor* pxActor = dynamic_cast<const GLYNT_ServerEntity_Actor*>(&xObject);
    return pxActor ? pxActor->GetTeam() : -1;
}

// Whether any listed object that passes the test stands inside.
template <class Test> bool AnyInside(const GLYNT_ServerEntity_AdvancedVolumeTrigger& xTrigger, Test xTest)
{
    for (ObjectList::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList()); !xIterator.Done();)
    {
        GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        xIterator.Next();
        // The volume is tested last, so only for objects of the wanted population. What counts is
        // the object's position, a single point: a vehicle that merely reaches into the volume
        // with its hull is not inside.
        if (!pxObject->IsDestroyPending() && xTest(*pxObject) && xTrigger.IsPointInside(pxObject->GetPosition()))
            return true;
    }
    return false;
}
} // namespace

void GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks& GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks()
{
    return s_xHooks;
}

// Tevra_Entity_Server is a virtual base, so this most derived class has to construct it, and the
// classification given here is the one that takes effect.
GLYNT_ServerEntity_AdvancedVolumeTrigger::GLYNT_ServerEntity_AdvancedVolumeTrigger(Tevra_Guid uGuid,
                                                                                   Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_AdvancedVolumeTrigger),
      Tevra_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
{
    StopClientUpdates();
    // A constructor cannot return failure, so the refusal stays on the stream, where
    // CreateFromChunk looks for it. Nothing more is read from a refused record.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uGameVersion = 0;
    // The word is read only to move the stream past it; its value is dropped.
    rxRecord >> uGameVersion;
}

Tevra_Entity_Server* GLYNT_ServerEntity_AdvancedVolumeTrigger::CreateFromChunk(Tevra_Guid uGuid,
                                                                               Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger* pxTrigger = TEVRA_NEW GLYNT_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord);
    // A failed allocation also leaves here, as null and without a report.
    if (!pxTrigger || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxTrigger;
    // The report asks the trigger for its classification, so it must come before Destroy.
    Tevra_EntityRecord::ReportBadRecord(pxTrigger->GetClassification(), uGuid);
    pxTrigger->Destroy();
    return nullptr;
}

u32 GLYNT_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() const
{
    // CHUNK_BYTES stands for the single word WriteChunkBuffer adds after the engine's part; the
    // two must change together.
    return Tevra_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + CHUNK_BYTES;
}

void GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(rxCursor);
    rxCursor << static_cast<u32>(0);
}

void GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    Tevra_ServerEntity_AdvancedVolumeTrigger::WriteToStream(rxStream);
    rxStream << static_cast<u32>(0);
}

bool GLYNT_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied()
{
    return IsOccupiedFor(m_xVolumes.m_uListTypes);
}

bool GLYNT_ServerEntity_AdvancedVolumeTrigger::IsOccupiedFor(u32 uListTypes)
{
    // With mask 0x5 and no player inside, bit 0 leaves the question open and bit 2 answers it.
    // With mask 0x18, bit 3 always decides, so bit 4 is never asked. An empty mask gives false,
    // and bits from 13 up are ignored.
    for (u32 uType = 0; uType < NUM_LIST_TYPES; ++uType)
    {
        bool bOccupied = false;
        if ((uListTypes & (1u << uType)) && TestListType(uType, bOccupied))
            return bOccupied;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_AdvancedVolumeTrigger::TestListType
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_AdvancedVolumeTrigger::TestListType(u32 uListType, bool& rbOccupied)
{
    // Set beforehand so that the cases which only look for an occupant can return the search
    // result directly: found means decided and occupied, not found means go on to the next bit.
    rbOccupied = true;
    switch (uListType)
    {
    case LIST_PLAYERS:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) { return IsPlacedPlayer(x); });
    case LIST_NPCS:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) { return GetNpcTeam(x) >= 0; });
    case LIST_SPECIFIC:
    {
        const GLYNT_ServerEntity_PhysicalObject* pxObject =
            GLYNT_ServerEntity_PhysicalObject::FindEntity(m_xVolumes.m_uSpecificGuid);
        if (!TEVRA_VERIFY(pxObject, "GLYNT_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied - could not find "
                                    "specific guid object"))
            return false;
        // Once the object exists, a no is as final as a yes, and later bits are not tried.
        rbOccupied = IsPointInside(pxObject->GetPosition());
        return true;
    }
    case LIST_ALL_PLAYERS:
        // The loop looks for one placed player outside and stops at the first. Players who are not
        // placed cannot make the answer false.
        for (ObjectList::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList()); !xIterator.Done();)
        {
            GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
            xIterator.Next();
            if (!pxObject->IsDestroyPending() && IsPlacedPlayer(*pxObject) && !IsPointInside(pxObject->GetPosition()))
            {
                rbOccupied = false;
                break;
            }
        }
        return true;
    case LIST_NPCS_TEAM_1:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) { return GetNpcTeam(x) == 1; });
    case LIST_NPCS_TEAM_2:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) { return GetNpcTeam(x) == 2; });
    case LIST_NPCS_TEAM_0:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) { return GetNpcTeam(x) == 0; });
    case LIST_SQUAD:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) {
            // The team is tested first, so the hook is asked only about NPCs of team 1.
            return GetNpcTeam(x) == 1 && s_xHooks.pfnIsInLedSquad && s_xHooks.pfnIsInLedSquad(x.GetGuid());
        });
    case LIST_HELICOPTERS:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) {
            return x.GetClassification() == GLYNTEntityClass_Helicopter;
        });
    case LIST_WHEELED_VEHICLES:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) {
            return x.GetClassification() == GLYNTEntityClass_WheeledVehicle;
        });
    case LIST_BOATS:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) {
            return x.GetClassification() == GLYNTEntityClass_Boat;
        });
    case LIST_SATCHEL_CHARGES:
        return AnyInside(*this, [](const GLYNT_ServerEntity_PhysicalObject& x) {
            return x.GetClassification() == GLYNTEntityClass_SatchelCharge;
        });
    case LIST_KEYCARD_HOLDERS:
    {
        const Tevra_Guid uKeyed = m_xVolumes.m_uSpecificGuid;
        // No object to hold a key for is a decided no, whereas a missing key hook further down
        // returns undecided.
        if (uKeyed == TEVRA_GUID_UNREGISTERED || !GLYNT_ServerEntity_PhysicalObject::FindEntity(uKeyed))
        {
            rbOccupied = false;
            return true;
        }
        if (!s_xHooks.pfnHoldsKeyFor)
            return false;
        for (ObjectList::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList()); !xIterator.Done();)
        {
            GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
            xIterator.Next();
            // The key is asked about last, only for placed players already inside. A match returns
            // with rbOccupied still true from the top.
            if (!pxObject->IsDestroyPending() && IsPlacedPlayer(*pxObject) && IsPointInside(pxObject->GetPosition()) &&
                s_xHooks.pfnHoldsKeyFor(pxObject->GetGuid(), uKeyed))
                return true;
        }
        return false;
    }
    // IsOccupiedFor stays below NUM_LIST_TYPES and each value below it has a case, so a new list
    // type needs both a case here and a higher count.
    default:
        TEVRA_FAIL("Unknown list type for advanced volume trigger");
        return false;
    }
}
