#pragma once
// Test support for the game's level objects: a single-player machine (server and client halves in one process)
// with the entity system, static messages and the dynamics world, the game running, every message sent to the
// client halves written down, and client halves built from their create messages as the game's factory does.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ClientEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_LevelObjects.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ClientEntity_Lift.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ClientEntity_Glass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ClientEntity_Pickup.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ClientEntity_Switch.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct SentMessage
{
    u16 uId;
    Tevra_Guid uFrom;
    u16 uClassification;
    bool bGuaranteed;
    std::vector<u8> xData;
};

class LevelObjectTest : public ::testing::Test
{
public:
    static inline std::vector<SentMessage> s_xSent;

    // What reached this machine's client side (client halves, or none yet).
    static bool RecordMessage(const Tevra_Message* pxMessage)
    {
        const u8* pData = static_cast<const u8*>(pxMessage->GetConstData());
        s_xSent.push_back({pxMessage->GetMessageId(), pxMessage->GetFrom(), pxMessage->GetClassification(),
                           pxMessage->IsGuaranteed(),
                           std::vector<u8>(pData, pData + (pData ? pxMessage->GetDataSize() : 0))});
        return true;
    }
    static bool AcceptAll(Tevra_Message*) { return true; }

    // The game's creation of client halves from their create messages; the level objects' messages that need no
    // half are taken too.
    static bool BuildClientHalf(Tevra_Message* pxMessage)
    {
        return GLYNT_Entity_System::ClientCreate(pxMessage) ||
               GLYNT_ClientEntity_StaticObject::IsDroppedWithoutClientHalf(pxMessage->GetMessageId());
    }

protected:
    void SetUp() override
    {
        s_xSent.clear();
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, AcceptAll, AcceptAll, 1, 8, 1, nullptr));
        Tevra_Network_ProjectHooks xNetworkHooks;
        xNetworkHooks.pfnAcceptMessage = RecordMessage;
        Tevra_Network::SetProjectHooks(xNetworkHooks);
        Tevra_Project_Entity::Hooks xEntityHooks;
        xEntityHooks.pfnHandleUntargetedMessage = BuildClientHalf;
        xEntityHooks.pfnRegisterUpdateMessage = GLYNT_Entity_System::RegisterUpdateMessage;
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
        GLYNT_Game_State::Reset(true);
        GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    }

    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        Tevra_Network::SetProjectHooks(Tevra_Network_ProjectHooks());
        Tevra_Project_Entity::SetHooks(Tevra_Project_Entity::Hooks());
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        GLYNT_Game_State::Reset(false);
        Tevra_ClassifiedList_System::Shutdown();
    }

    // The clock moves on (the frame times follow).
    void Tick(u32 uMilliseconds)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
    }

    static std::vector<u16> SentIds(Tevra_Guid uFrom)
    {
        std::vector<u16> xIds;
        for (const SentMessage& rxSent : s_xSent)
            if (rxSent.uFrom == uFrom)
                xIds.push_back(rxSent.uId);
        return xIds;
    }
    static u32 CountSent(u16 uId, Tevra_Guid uFrom)
    {
        u32 uCount = 0;
        for (const SentMessage& rxSent : s_xSent)
            uCount += rxSent.uId == uId && rxSent.uFrom == uFrom ? 1u : 0u;
        return uCount;
    }

    // Hands a message made here to an entity, stamped with a server time.
    static void Deliver(Tevra_Entity& rxEntity, u16 uMessageId, const std::vector<u8>& xData, f32 fTime = 0.0f,
                        u16 uClassification = 0)
    {
        Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), uClassification);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        pxMessage->SetTo(rxEntity.GetGuid());
        pxMessage->SetFrom(rxEntity.GetGuid());
        pxMessage->SetSentTime(fTime);
        rxEntity.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }

    // A record as the level hands it to a kind's maker; true when the maker took it.
    template <class Maker> static Tevra_Entity_Server* Make(Maker pfnMaker, Tevra_Guid uGuid, std::vector<u8> xRecord)
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
        return pfnMaker(uGuid, xStream);
    }

    // The bytes an object saves, at the size it announces (checked).
    template <class T> static std::vector<u8> Save(const T& rxObject)
    {
        std::vector<u8> xSaved(rxObject.GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
        rxObject.WriteChunkBuffer(xOut);
        EXPECT_EQ(static_cast<u32>(xOut.Tell()), xSaved.size());
        return xSaved;
    }

    CoreDataGuard m_xCoreData; // the tests choose the game type
    TestClock m_xClock;
};
