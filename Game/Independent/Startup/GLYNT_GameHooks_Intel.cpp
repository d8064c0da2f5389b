/*
 * Keeps an intelligence manager and a bomb-disarm manager for each player who has needed them, in
 * one list searched by GUID. A use, a search or a found document makes the entry through WorkFor;
 * the update hook then advances both managers and GetTasks copies their state out. The timed-work
 * links set here supply positions, tell a target's clients about it and raise the player's
 * notices. Saving flattens the list into 32-bit words, and loading checks a whole chunk before it
 * replaces the list.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"

#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"
#include "Game/Independent/Inventory/GLYNT_Intelligence_Manager.h"
#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"

#include <memory>
#include <vector>

namespace
{
// One player's entry. Both managers are built with the same GUID that the list is searched by, so
// uPlayer must not change after construction.
struct PlayerWork
{
    // Inside the initialiser list the bare uPlayer is the parameter, so the managers do not depend
    // on the member being set first.
    explicit PlayerWork(Tevra_Guid uPlayer) : uPlayer(uPlayer), xIntel(uPlayer), xDisarm(uPlayer) {}
    Tevra_Guid uPlayer;
    GLYNT_Intelligence_Manager xIntel;
    GLYNT_BombDisarm_Manager xDisarm;
};

// Held by pointer so that a manager keeps its address when the vector grows, since raw pointers
// into the entries are handed out. A GUID appears at most once: both places that add an entry look
// for it first.
std::vector<std::unique_ptr<PlayerWork>> s_xPlayerWork;

// Looks only and never creates, so the update and report hooks can call it for players who have
// done no timed work.
PlayerWork* FindWork(Tevra_Guid uPlayer)
{
    for (const std::unique_ptr<PlayerWork>& rpxWork : s_xPlayerWork)
        if (rpxWork->uPlayer == uPlayer)
            return rpxWork.get();
    return nullptr;
}

// Finds or makes the entry, but only for a GUID that is a server player now. If player 7 has gone
// and his entry remains, FindWork(7) still returns it while WorkFor(7) returns null.
PlayerWork* WorkFor(Tevra_Guid uPlayer)
{
    if (!GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        return nullptr;
    if (PlayerWork* pxWork = FindWork(uPlayer))
        return pxWork;
    s_xPlayerWork.push_back(std::make_unique<PlayerWork>(uPlayer));
    return s_xPlayerWork.back().get();
}

// ---- The server player's hooks ----
bool AddIntelDocument(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    // False covers two cases: there is no such player, or the manager did not take the document.
    return pxWork && pxWork->xIntel.AddDocument();
}

void UpdateTasks(Tevra_Guid uPlayer)
{
    // A player without an entry has started nothing, so there is nothing to advance and no entry
    // is made for him.
    if (PlayerWork* pxWork = FindWork(uPlayer))
    {
        pxWork->xIntel.Update();
        pxWork->xDisarm.Update();
    }
}

void GetTasks(Tevra_Guid uPlayer, GLYNT_PlayerTasks& rxTasks)
{
    const PlayerWork* pxWork = FindWork(uPlayer);
    // rxTasks is left untouched here, so the caller's starting values are what a player without an
    // entry reports.
    if (!pxWork)
        return;
    rxTasks.m_uIntelPoints = pxWork->xIntel.GetTotalPoints();
    rxTasks.m_bLeaching = pxWork->xIntel.IsLeaching();
    rxTasks.m_bScanning = pxWork->xIntel.IsScanning();
    rxTasks.m_fIntelProgress = pxWork->xIntel.GetProgress();
    rxTasks.m_bDisarming = pxWork->xDisarm.IsDisarming();
    rxTasks.m_fDisarmProgress = pxWork->xDisarm.GetProgress();
}

// ---- A use of a notebook or a bomb ----
bool UsePickup(Tevra_Guid uPlayer, Tevra_Guid uPickup, s32 iItemType)
{
    // The entry is made before the item type is looked at, so using some other item also leaves
    // one, with no work started.
    PlayerWork* pxWork = WorkFor(uPlayer);
    if (!pxWork)
        return false;
    if (iItemType == GLYNT_PICKUPITEM_NOTEBOOK)
        return pxWork->xIntel.StartLeach(uPickup);
    if (iItemType == GLYNT_PICKUPITEM_BOMB)
        return pxWork->xDisarm.StartDisarm(uPickup);
    return false;
}

// A player's search of a body starts his scan there.
bool SearchBody(Tevra_Guid uPlayer, Tevra_Guid uNPC)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork && pxWork->xIntel.StartScan(uNPC);
}

// ---- The world of the timed work ----
bool GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    // A missing player gives false and leaves rxPosition alone; the two lookups below keep the
    // same rule.
    if (!pxPlayer)
        return false;
    pxPlayer->GetPosition(rxPosition);
    return true;
}

bool GetObjectPosition(Tevra_Guid uObject, Tevra_Vector_3& rxPosition)
{
    const Tevra_ServerEntity_PhysicalObject* pxObject = Tevra_ServerEntity_PhysicalObject::FindEntity(uObject);
    if (!pxObject)
        return false;
    rxPosition = pxObject->GetPosition();
    return true;
}

bool GetNPCPosition(Tevra_Guid uNPC, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    if (!pxNPC)
        return false;
    // The qualified name picks the physical object's function, as GetObjectPosition does through
    // its pointer type. An unqualified call could choose another GetPosition from the NPC's own
    // classes.
    rxPosition = pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition();
    return true;
}

void SendToTargetClients(u16 uMessageId, Tevra_Guid uTarget)
{
    // The target can be gone by the time the work ends; then nothing is marked and nothing is
    // sent.
    Tevra_ServerEntity_PhysicalObject* pxTarget = Tevra_ServerEntity_PhysicalObject::FindEntity(uTarget);
    if (!pxTarget)
        return;
    // A notebook copied or a bomb disarmed is used up on the host too, and a body searched offers no more.
    if (GLYNT_ServerEntity_Pickup* pxPickup = GLYNT_ServerEntity_Pickup::FindEntity(uTarget))
        pxPickup->SetUsed();
    // The same GUID is tried as a pickup and as an NPC. A target that is neither gets only the
    // message.
    if (GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uTarget))
        pxNPC->ClearScanMark();
    // The host's marks are made before this, so they stand even when no message can be created.
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, pxTarget->GetClassification()))
        pxTarget->SendToClientEntities(pxMessage);
}
// A computer copied, a body scanned or a bomb disarmed: the player's notice.
void RaiseWorkEvent(Tevra_Guid uPlayer, eGLYNT_TimedWorkEvent eEvent)
{
    // There is no default case: a value other than these three raises no notice.
    switch (eEvent)
    {
    case GLYNT_TIMEDWORK_EVENT_PC_LEACHED:
        GLYNT_Multiplayer_EventSystem::ShowPCLeachedMessage(uPlayer);
        break;
    case GLYNT_TIMEDWORK_EVENT_NPC_SCANNED:
        GLYNT_Multiplayer_EventSystem::ShowNPCScannedMessage(uPlayer);
        break;
    case GLYNT_TIMEDWORK_EVENT_BOMB_DISARMED:
        GLYNT_Multiplayer_EventSystem::ShowBombDisarmedMessage(uPlayer);
        break;
    }
}
} // namespace

void GLYNT_GameHooks_Intel::Install()
{
    // Read, change three fields, write back: other modules' entries in the same record survive.
    // Starting from an empty record would wipe them.
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnAddIntelDocument = &AddIntelDocument;
    xPlayer.pfnUpdateTasks = &UpdateTasks;
    xPlayer.pfnGetTasks = &GetTasks;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    // Built fresh, unlike the player hooks above, so SetLinks replaces the links as a set.
    GLYNT_TimedWorkLinks xLinks;
    xLinks.pfnGetPlayerPosition = &GetPlayerPosition;
    xLinks.pfnGetObjectPosition = &GetObjectPosition;
    xLinks.pfnGetNPCPosition = &GetNPCPosition;
    xLinks.pfnSendToTargetClients = &SendToTargetClients;
    xLinks.pfnRaiseEvent = &RaiseWorkEvent;
    GLYNT_TimedWork_Links::SetLinks(xLinks);
    GLYNT_ServerEntity_Pickup::SetUseHandler(&UsePickup);
    GLYNT_ServerEntity_NPC::SetSearchHandler(&SearchBody);
    // The id is spelled out because INTEL_SAVE_CHUNK is defined further down. Both must stay the
    // same, or chunks would be written under an id that this reader is not registered for.
    GLYNT_LoadAndSave::SetGameChunkReader(Tevra_MakeChunkID("INTL"), &GLYNT_GameHooks_Intel::ReadSaveChunk);
    // Again only one field changes, which keeps the network hooks that were already set.
    Tevra_Network_ProjectHooks xNetwork = Tevra_Network::GetProjectHooks();
    xNetwork.pfnVouchForSender = &GLYNT_MedicNotice::Vouch;
    Tevra_Network::SetProjectHooks(xNetwork);
}

void GLYNT_GameHooks_Intel::Remove()
{
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnAddIntelDocument = nullptr;
    xPlayer.pfnUpdateTasks = nullptr;
    xPlayer.pfnGetTasks = nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    GLYNT_TimedWork_Links::SetLinks({});
    GLYNT_ServerEntity_Pickup::SetUseHandler(nullptr);
    GLYNT_ServerEntity_NPC::SetSearchHandler(nullptr);
    GLYNT_LoadAndSave::SetGameChunkReader(0, nullptr);
    Tevra_Network_ProjectHooks xNetwork = Tevra_Network::GetProjectHooks();
    xNetwork.pfnVouchForSender = nullptr;
    Tevra_Network::SetProjectHooks(xNetwork);
    // Comes after the hooks are cleared, so no hook can make a new entry once the list is empty.
    Reset();
}

void GLYNT_GameHooks_Intel::Reset()
{
    s_xPlayerWork.clear();
    // clear destroys the managers but keeps the vector's own storage; this asks for that memory
    // back too.
    s_xPlayerWork.shrink_to_fit();
    GLYNT_MedicNotice::Reset();
}

// The pointer lasts until Reset or a successful ReadSaveChunk destroys the entry, so fetch it
// again instead of storing it.
GLYNT_Intelligence_Manager* GLYNT_GameHooks_Intel::GetIntelligence(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork ? &pxWork->xIntel : nullptr;
}

GLYNT_BombDisarm_Manager* GLYNT_GameHooks_Intel::GetBombDisarm(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork ? &pxWork->xDisarm : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The players' gathered intelligence and disarmed bombs in a checkpoint
// ---------------------------------------------------------------------------------------------------------------
namespace
{
constexpr u32 INTEL_SAVE_CHUNK = Tevra_MakeChunkID("INTL");
// More players than a game holds: a count above it is a damaged chunk.
constexpr u32 INTEL_SAVE_MOST_PLAYERS = 32;

// One player's record as decoded. It holds counts, not items, because items of one kind are
// rebuilt alike.
struct SavedWork
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    u32 auCounts[GLYNT_NUM_INTEL_KINDS] = {};
    std::vector<Tevra_Guid> xDisarmed;
};

// The most items of a kind that a saved count may claim. The default stands for bodies, so a new
// kind would get the body limit unless it had its own case.
u32 IntelSaveCapacity(s32 iKind)
{
    switch (iKind)
    {
    case GLYNT_INTEL_DOCUMENT: return GLYNT_Intelligence_Manager::MAX_INTEL_DOCS;
    case GLYNT_INTEL_PC: return GLYNT_Intelligence_Manager::MAX_INTEL_PCS;
    default: return GLYNT_Intelligence_Manager::MAX_INTEL_NPCS;
    }
}

// Points are not in the chunk; they come from these constants at load. A saved count of 3
// documents returns as 3 items of DOCUMENT_VALUE each, so changing the constant changes what an
// old checkpoint is worth.
s32 IntelSaveValue(s32 iKind)
{
    switch (iKind)
    {
    case GLYNT_INTEL_DOCUMENT: return GLYNT_Intelligence_Manager::DOCUMENT_VALUE;
    case GLYNT_INTEL_PC: return GLYNT_Intelligence_Manager::PC_VALUE;
    default: return GLYNT_Intelligence_Manager::NPC_VALUE;
    }
}
} // namespace

bool GLYNT_GameHooks_Intel::IsSaveChunk(const Tevra_Chunk_Header& rxHeader)
{
    // Looks at the type alone; the size and contents are judged in ReadSaveChunk.
    return rxHeader.m_uType == INTEL_SAVE_CHUNK;
}

bool GLYNT_GameHooks_Intel::WriteSaveChunk(Tevra_SaveBlock& rxBlock)
{
    // The body is gathered first because the header needs the total size and the player count goes
    // ahead of the records.
    std::vector<u32> xWords;
    u32 uPlayers = 0;
    for (const std::unique_ptr<PlayerWork>& rpxWork : s_xPlayerWork)
    {
        // Stops at the limit the reader enforces, so a chunk written here is not refused for its
        // player count. Entries past the 32nd are left out.
        if (uPlayers == INTEL_SAVE_MOST_PLAYERS)
            break;
        ++uPlayers;
        xWords.push_back(rpxWork->uPlayer);
        for (s32 iKind = 0; iKind < GLYNT_NUM_INTEL_KINDS; ++iKind)
            xWords.push_back(rpxWork->xIntel.GetCount(iKind));
        const u32 uDisarmed = rpxWork->xDisarm.GetDisarmedCount();
        xWords.push_back(uDisarmed);
        for (u32 u = 0; u < uDisarmed; ++u)
            xWords.push_back(rpxWork->xDisarm.GetDisarmed(u));
    }
    // For one player with two disarmed bombs the words are 1 GUID, 3 counts, 1 bomb count and 2
    // GUIDs: 7 words or 28 bytes, so 16 + 4 + 28 = 48. With no players it is 20.
    const u32 uBytes = SAVE_CHUNK_HEADER_BYTES + 4 + static_cast<u32>(xWords.size()) * 4;
    std::vector<u8> xChunk(uBytes);
    Tevra_RecordWriter xWriter(xChunk.data(), uBytes);
    // This and the next three writes are the header, four fields of 4 bytes. They have to add up
    // to SAVE_CHUNK_HEADER_BYTES, and the size field counts the header too.
    xWriter.WriteU32(INTEL_SAVE_CHUNK);
    xWriter.WriteS32(static_cast<s32>(uBytes));
    xWriter.WriteS32(0);
    xWriter.WriteS32(0);
    xWriter.WriteU32(uPlayers);
    for (u32 uWord : xWords)
        xWriter.WriteU32(uWord);
    return rxBlock.Write(xChunk.data(), static_cast<s32>(uBytes));
}

bool GLYNT_GameHooks_Intel::ReadSaveChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream)
{
    // Without a header there is no body length to skip by, so this failure returns at once.
    if (!rxStream.GetNewChunkHeader(rxHeader, SAVE_CHUNK_HEADER_BYTES))
        return false;
    const u32 uBody = rxHeader.GetBodyBytes();
    const u8* pucBody = rxStream.GetCurrentPointer();
    // Read whole and checked before anything changes.
    std::vector<SavedWork> xSaved;
    bool bGood = pucBody != nullptr;
    if (bGood)
    {
        Tevra_RecordReader xReader(pucBody, uBody);
        const u32 uPlayers = xReader.ReadU32();
        // The count is bounded before the loop, so a damaged value in the billions cannot drive
        // it.
        bGood = !xReader.Failed() && uPlayers <= INTEL_SAVE_MOST_PLAYERS;
        for (u32 u = 0; bGood && u < uPlayers; ++u)
        {
            SavedWork xWork;
            xWork.uPlayer = xReader.ReadU32();
            for (s32 iKind = 0; iKind < GLYNT_NUM_INTEL_KINDS; ++iKind)
            {
                xWork.auCounts[iKind] = xReader.ReadU32();
                // The rebuild below calls AddItem this many times, so the limit also bounds that
                // loop. Once bGood is false it stays false.
                bGood = bGood && xWork.auCounts[iKind] <= IntelSaveCapacity(iKind);
            }
            const u32 uDisarmed = xReader.ReadU32();
            // Tested before the GUIDs are read, which keeps a bad count from growing the vector.
            bGood = bGood && !xReader.Failed() && uDisarmed <= GLYNT_BombDisarm_Manager::MAX_DISARMED;
            for (u32 v = 0; bGood && v < uDisarmed; ++v)
                xWork.xDisarmed.push_back(xReader.ReadU32());
            bGood = bGood && !xReader.Failed();
            xSaved.push_back(std::move(xWork));
        }
        // Bytes left over are refused as well: the 32-byte body of one player with two bombs
        // passes, but the same records in 36 bytes do not.
        bGood = bGood && xReader.IsAtEnd();
    }
    if (!bGood)
    {
        Tevra_InputRefusal::Report("Saved intelligence refused");
        // The reader worked through a pointer and did not move the stream, so the body is stepped
        // over here to leave the stream at its end.
        rxStream.Skip(uBody);
        rxStream.EndChunkRead(false);
        return false;
    }
    // The work as saved: what was gathered since goes, and nothing runs.
    s_xPlayerWork.clear();
    for (const SavedWork& rxWork : xSaved)
    {
        if (FindWork(rxWork.uPlayer))
            continue; // a player named twice keeps his first record
        // Made directly and not through WorkFor, so a record is kept even if its player is not
        // among the server players at this moment.
        s_xPlayerWork.push_back(std::make_unique<PlayerWork>(rxWork.uPlayer));
        PlayerWork& rxNew = *s_xPlayerWork.back();
        for (s32 iKind = 0; iKind < GLYNT_NUM_INTEL_KINDS; ++iKind)
        {
            // AddItem requires somewhere to put a points value; nothing here reads it.
            s32 iPoints = 0;
            for (u32 u = 0; u < rxWork.auCounts[iKind]; ++u)
                rxNew.xIntel.AddItem({iKind, IntelSaveValue(iKind)}, iPoints);
        }
        for (Tevra_Guid uBomb : rxWork.xDisarmed)
            rxNew.xDisarm.RestoreDisarmed(uBomb);
    }
    rxStream.Skip(uBody);
    return rxStream.EndChunkRead(false);
}
