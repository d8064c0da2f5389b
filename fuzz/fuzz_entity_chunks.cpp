// Entity chunks: any bytes, loaded as a chunk file whose ENTI records build entities (the engine's logic kinds
// through its own factory; the volume and damage kinds, the debug object and the message sniffer, pickups and
// glass (both halves) that the game's factory
// builds, the game's physical object and a small kind of the game's, through a game factory here), whose SMSG chunks fill the message sets and whose
// STPS chunks give the start positions; the same bytes are then read as a saved game's chunk list, whose SMGM
// chunk restores delayed messages. The message blocks are sent, the entities run a few frames and are saved; then
// the level is reset. A malformed chunk must be refused without a crash, a read out of bounds, a hang, a leak or an
// assertion (the level's bytes are outside input: refusals are reports).
// NPCs are built as a saved game restores them, with their AI system: its words (top-level state, guids, the
// strategy's and the movement's data) ride in the NPC's record, and the NPC runs its AI in the frames.
// The scripted-scene widgets (nodes, start points, attractors, node links, squad managers, shot targets) are built
// by their own makers, then initialised after the load as a level's are: squads activate, start points create
// their soldiers, and these walk their links in the frames. Seeds gamescene*.tvx: the content writer's widgets in
// the newest and the old versions, with messages that activate, continue and release them.
// The placed particle effects (both halves, with the particle system running) and the texture-animation control
// come through the engine's factory; seed effects.tvx holds every version of the effect's record.

#include "FuzzSupport.h"
#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PickupObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_EntityExtension.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <vector>

namespace
{
// A classification of the game's that stands for its physical objects here.
constexpr u16 GAME_PHYSICAL_OBJECT_CLASS = 0x8030;

// A server kind whose record is a word count (at most 4), the words and a float.
class FuzzServer : public virtual Tevra_Entity_Server
{
public:
    FuzzServer(Tevra_Guid uGuid, u16 uClassification, Tevra_Chunk_Stream& rxRecord)
        : Tevra_Entity_Server(uGuid, uClassification)
    {
        u32 uCount = 0;
        rxRecord >> uCount;
        for (u32 u = 0; u < (uCount < 4 ? uCount : 4); ++u)
            rxRecord >> m_auWords[u];
        rxRecord >> m_fValue;
        StopClientUpdates();
    }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        return pxMessage && pxMessage->GetMessageId() >= 0x8000 ? true : Tevra_Entity_Server::HandleMessage(pxMessage);
    }

    u32 m_auWords[4] = {};
    f32 m_fValue = 0.0f;
};

// A client kind whose record starts with its position.
class FuzzClient : public Tevra_Entity_Renderable
{
public:
    explicit FuzzClient(Tevra_Chunk_Stream& rxRecord)
    {
        Tevra_Vector_3 xPosition;
        rxRecord >> xPosition;
        SetPosAndOri(xPosition, Tevra_Matrix());
    }
    void Render() override {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        return pxMessage && pxMessage->GetMessageId() >= 0x8000 ? true : Tevra_Entity_Renderable::HandleMessage(pxMessage);
    }
};

class FuzzExtension : public Tevra_EntityExtension
{
public:
    void WriteData(Tevra_Chunk_Stream& rxStream) const override { rxStream << m_uWord; }
    bool HandleMessage(Tevra_Message*) override { return false; }
    void Update() override {}
    u32 m_uWord = 0;
};

Tevra_EntityExtension* ExtensionFromData(u16, Tevra_Chunk_Stream& rxStream)
{
    FuzzExtension* pxExtension = TEVRA_NEW FuzzExtension();
    rxStream >> pxExtension->m_uWord;
    return pxExtension;
}

// The engine's kinds that the game's factory builds, as it builds them: refused when the record is.
template <class T> void BuildGameKind(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    T* pxEntity = TEVRA_NEW T(uGuid, rxRecord);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        pxEntity->Destroy();
}

// The game's pickups build on the engine's, which it reads its own part of the record for.
class FuzzPickup : public Tevra_ServerEntity_PickupObject
{
public:
    explicit FuzzPickup(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid), Tevra_ServerEntity_PickupObject(uGuid) {}
    void UpdateAvailable() override { Collect(TEVRA_GUID_UNREGISTERED, GetPickupValue() & 1u); }
};

template <class T> void BuildFromChunkBuffer(T* pxEntity, Tevra_Chunk_Stream& rxRecord)
{
    pxEntity->ReadChunkBuffer(rxRecord);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        pxEntity->Destroy();
}

// A client half that reads its create data from the rest of the record, as the game's factory hands it over.
template <class T> void BuildClientFromCreateData(Tevra_Chunk_Stream& rxRecord)
{
    std::vector<u8> xBytes(Tevra_EntityRecord::GetBytesLeft(rxRecord) < 0x10000 ? Tevra_EntityRecord::GetBytesLeft(rxRecord)
                                                                               : 0x10000);
    xBytes.resize(rxRecord.Read(static_cast<u32>(xBytes.size()), xBytes.data()));
    T* pxEntity = TEVRA_NEW T();
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    if (!pxEntity->ReadCreateData(xReader))
        pxEntity->Destroy();
}

// The game's physical object, which every game kind's record starts with (version, resistance, engine record).
// The game's physical object as its kinds read it. Only its kinds have client halves: a bare one sends no update.
class FuzzPhysicalObject : public GLYNT_ServerEntity_PhysicalObject
{
public:
    FuzzPhysicalObject(Tevra_Guid uGuid, u16 uClassification)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
    {
    }
    void SendClientUpdate() override {}
};

void BuildGamePhysicalObject(Tevra_Guid uGuid, u16 uClassification, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_PhysicalObject* pxObject = TEVRA_NEW FuzzPhysicalObject(uGuid, uClassification);
    pxObject->ReadChunkBuffer(rxRecord);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        pxObject->Destroy();
}

bool CreateServer(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    const Tevra_Guid uGuid = rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET);
    if (uClassification == GAME_PHYSICAL_OBJECT_CLASS)
    {
        BuildGamePhysicalObject(uGuid, uClassification, rxRecord);
        return true;
    }
    if (uClassification == GLYNTEntityClass_NPC)
    {
        GLYNT_ServerEntity_NPC::CreateFromChunk(uGuid, rxRecord);
        return true;
    }
    switch (uClassification)
    {
    case GLYNTEntityClass_GamesceneNode:
        GLYNT_Gamescene_Node::CreateFromChunk(uGuid, rxRecord);
        return true;
    case GLYNTEntityClass_GamesceneNodeLink:
        GLYNT_Gamescene_NodeLink::CreateFromChunk(uGuid, rxRecord);
        return true;
    case GLYNTEntityClass_GamesceneStartPoint:
        GLYNT_Gamescene_StartPoint::CreateFromChunk(uGuid, rxRecord);
        return true;
    case GLYNTEntityClass_GamesceneSquadManager:
        GLYNT_Gamescene_SquadManager::CreateFromChunk(uGuid, rxRecord);
        return true;
    case GLYNTEntityClass_GamesceneAttractor:
        GLYNT_Gamescene_Attractor::CreateFromChunk(uGuid, rxRecord);
        return true;
    case GLYNTEntityClass_GamesceneWidget2:
        GLYNT_Gamescene_ShotTarget::CreateFromChunk(uGuid, rxRecord);
        return true;
    case TevraEntityClass_PickupObject:
        BuildFromChunkBuffer(TEVRA_NEW FuzzPickup(uGuid), rxRecord);
        return true;
    case TevraEntityClass_Glass:
        BuildFromChunkBuffer(TEVRA_NEW Tevra_ServerEntity_Glass(uGuid), rxRecord);
        return true;
    case TevraEntityClass_AdvancedVolumeTrigger:
        BuildGameKind<Tevra_ServerEntity_AdvancedVolumeTrigger>(uGuid, rxRecord);
        return true;
    case TevraEntityClass_DamageVolume:
        BuildGameKind<Tevra_ServerEntity_DamageVolume>(uGuid, rxRecord);
        return true;
    case TevraEntityClass_MultiDamageVolume:
        BuildGameKind<Tevra_ServerEntity_MultiDamageVolume>(uGuid, rxRecord);
        return true;
    case TevraEntityClass_CountedVolumeTrigger:
        BuildGameKind<Tevra_ServerEntity_CountedVolumeTrigger>(uGuid, rxRecord);
        return true;
    case TevraEntityClass_DebugObject:
        BuildGameKind<Tevra_ServerEntity_DebugObject>(uGuid, rxRecord);
        return true;
    case TevraEntityClass_MessageSniffer:
        BuildGameKind<Tevra_ServerEntity_MessageSniffer>(uGuid, rxRecord);
        return true;
    default:
        break;
    }
    if (uClassification < TevraEntityClass_FirstGameClass)
        return false;
    TEVRA_NEW FuzzServer(uGuid, uClassification, rxRecord);
    return true;
}

void SaveEntity(Tevra_Entity_Server* pxEntity, void* pSave)
{
    if (!pxEntity->IsDestroyPending())
        Tevra_Chunk_Entity::WriteEntity(pxEntity, *static_cast<Tevra_GrowingSaveBlock*>(pSave));
}

bool CreateClient(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    if (uClassification == TevraEntityClass_Glass)
    {
        BuildClientFromCreateData<Tevra_ClientEntity_Glass>(rxRecord);
        return true;
    }
    if (uClassification == TevraEntityClass_PickupObject)
    {
        BuildClientFromCreateData<Tevra_ClientEntity_PickupObject>(rxRecord);
        return true;
    }
    if (uClassification < TevraEntityClass_FirstGameClass)
        return false;
    TEVRA_NEW FuzzClient(rxRecord);
    return true;
}

bool Handler(Tevra_Message*)
{
    return true;
}

// The input read as a chunk list after its magic: each SMGM restores delayed messages.
void ReadSavedState(const uint8_t* pucData, size_t uSize)
{
    if (uSize <= TEVRA_CHUNK_MAGIC_BYTES)
        return;
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(uSize - TEVRA_CHUNK_MAGIC_BYTES),
                                     static_cast<const void*>(pucData + TEVRA_CHUNK_MAGIC_BYTES));
    Tevra_Chunk_Header xHeader;
    for (u32 uChunks = 0; uChunks < 64 && xStream.GetNewChunkID(xHeader); ++uChunks)
    {
        if (!xStream.GetNewChunkHeader(xHeader, TEVRA_CHUNK_HEADER_BYTES))
            break;
        if (xHeader.m_uType == TEVRA_CHUNK_SMGM)
            Tevra_Chunk_Entity::ReadStaticMessageState(xHeader, xStream);
        if (!xStream.EndChunkRead(false))
            break;
    }
    xStream.Abandon();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr);
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    // Bodies take their boxes as in the game.
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(&GLYNT_BoundingBox_System::GetBoundingBoxForObject);
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_PerlinNoise_System::Initialise();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_PFX_System::Initialise();
    Tevra_EngineLinks::InstallEffectEntityLinks();
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnCreateServerExtensionFromData = ExtensionFromData;
    xHooks.pfnCreateClientExtensionFromData = ExtensionFromData;
    Tevra_Project_Entity::SetHooks(xHooks);
    Tevra_Project_Chunk_Entity::Hooks xFactory;
    xFactory.pfnCreateServerEntity = CreateServer;
    xFactory.pfnCreateClientEntity = CreateClient;
    Tevra_Project_Chunk_Entity::SetHooks(xFactory);
    // NPCs get their AI system (actors of guid 100000 and up) and their free AI, as in the game.
    GLYNT_ActorHooks xActorHooks = GLYNT_Actor_Hooks::Get();
    xActorHooks.pfnCreateAI = &GLYNT_AI_System::Create;
    xActorHooks.pfnCreateAIInventory = &GLYNT_AIInventory_System::Create;
    xActorHooks.pfnGetStartPoint = &GLYNT_Gamescene_StartPoint::GetStartPointInfo;
    xActorHooks.pfnGetSpecifiedShot = &GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf;
    xActorHooks.pfnStartPointActorDied = &GLYNT_Gamescene_StartPoint::OnStartPointActorDied;
    GLYNT_Actor_Hooks::SetHooks(xActorHooks);
    GLYNT_NPCFreeAI::SetMaker(&GLYNT_FreeAI_System::Create);
    GLYNT_AI_SensesWorld_Game::InstallGameWorld();
    GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());
    // The scripted scenes: their movement behaviour, the squads' knowledge and the path search.
    GLYNT_AI_Behaviour_Movement::InstallConstructors();
    GLYNT_AI_SquadManagerLink::SetFinder(&GLYNT_Gamescene_SquadManager::FindSquadManagerLink);
    GLYNT_AI_SenseLink::Initialise();
    GLYNT_Gamescene_AStar::Initialise();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    GLYNT_Gamescene_Widget::PostLoadInitialiseAll();
    ReadSavedState(pucData, uSize);

    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    for (u32 uSet = 0; uSet < TEVRA_STATICMESSAGE_NUMSETS; ++uSet)
    {
        const u32 uBlocks = pxMessages->GetNumberOfMessageBlocks(uSet);
        for (u32 u = 0; u < uBlocks && u < 8; ++u)
            pxMessages->SendMessageBlock(static_cast<u16>(g_ausFirstBlockID[uSet] + u), 100000);
    }
    for (u32 u = 0; u < 4; ++u)
    {
        // The halves' words to each other (a placed effect's age) arrive between the frames.
        Tevra_Network::Update();
        Tevra_Entity_System::Update();
    }
    Tevra_Entity_System::SendAllClientUpdates(true);
    Tevra_GrowingSaveBlock xSave;
    Tevra_Entity_System::ForEachServerEntity(&SaveEntity, &xSave);

    Tevra_Entity_System::ResetToolsGuids();
    Tevra_Entity_System::Reset();
    // As the game's level reset: the bodies and the static tree go with the level, the effects and their templates
    // too.
    Tevra_PFX_System::ResetLevel();
    Tevra_Dynamics_System::ResetLevel();
    GLYNT_Gamescene_AStar::Reset();
    Tevra_StaticMessage_System::Reset();
    return 0;
}
