#pragma once
// Test support for the placed objects: the entity fixture with the real dynamics world (the entity system's default
// box standing in for the game's collision shapes) and the sound system on OpenAL Soft's loopback device, with
// sound IDs registered so that a client half's sound handle tells which sound it plays.

#include "../EntityTestSupport.h"

#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <vector>

class ObjectTest : public EntityTest
{
protected:
    static constexpr s32 FIRST_SOUND_ID = 11; // the sounds of a kind are FIRST_SOUND_ID + index

    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
        Tevra_Sound_System::Initialise();
        for (s32 i = 0; i < 9; ++i)
            Tevra_Sound_System::RegisterSound(FIRST_SOUND_ID + i);
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        Tevra_Sound_System::Shutdown();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    }

    // The sound index a handle plays (its ID less FIRST_SOUND_ID), -1 for no sound.
    static s32 SoundIndexOf(s32 iHandle)
    {
        return iHandle < 0 ? -1 : Tevra_Sound_System::GetSoundID(iHandle) - FIRST_SOUND_ID;
    }

    // Hands a message made here to an entity, stamped with a server time.
    static void Deliver(Tevra_Entity& rxEntity, u16 uMessageId, const std::vector<u8>& xData, f32 fTime = 0.0f,
                        Tevra_Guid uTo = TEVRA_GUID_UNREGISTERED)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetTo(uTo == TEVRA_GUID_UNREGISTERED ? rxEntity.GetGuid() : uTo);
        pxMessage->SetFrom(rxEntity.GetGuid());
        pxMessage->SetSentTime(fTime);
        rxEntity.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }

    // A frame of the entities (the clock, then the entity system) and then of the dynamics world.
    void WorldFrame(u32 uMilliseconds = 100)
    {
        Frame(uMilliseconds);
        Tevra_Network::Update();
        Tevra_Dynamics_System::Update(static_cast<f32>(uMilliseconds) * 0.001f);
    }
};
