#pragma once
// Shared by the fuzz targets that feed a host's messages to client halves: a client's start of the systems the
// halves need, and the list of messages read from the input, each delivered through the entity system as the
// network front delivers it and followed by a frame.

#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzSupport
{
inline bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

// Starts the network front as a client and the entity system with the game's hooks: pfnBuild makes the client
// halves from their create messages, pfnRegister registers their update records. Every body gets the default
// collision object as its extents.
inline void StartClientHalves(bool (*pfnBuild)(Tevra_Message*), bool (*pfnRegister)(u16, u16))
{
    Tevra_Timers::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, IgnoreMessage, IgnoreMessage, 1, 8, 1, nullptr);
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = pfnBuild;
    xHooks.pfnRegisterUpdateMessage = pfnRegister;
    Tevra_Project_Entity::SetHooks(xHooks);
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
}

// What one message of the list is.
struct ClientMessage
{
    u16 uId = 0;
    u16 uClassification = 0;
    Tevra_Guid uFrom = 0;
};

// Reads up to 64 messages (u16 choice, u16 data size, then the data; a size past the end is cut to what is left)
// and delivers each to the client halves, followed by a frame; fnChoose(uChoice, uIndex) turns the choice into the
// message's ID, classification and sender. The halves are removed at the end.
template <typename Choose>
void FeedClientMessages(const uint8_t* pucData, size_t uSize, Choose&& fnChoose)
{
    Tevra_RecordReader xReader(pucData, static_cast<u32>(uSize));
    for (u32 uMessages = 0; uMessages < 64 && xReader.GetRemaining() >= 4; ++uMessages)
    {
        const ClientMessage xChosen = fnChoose(xReader.ReadU16(), uMessages);
        u32 uDataSize = xReader.ReadU16();
        if (uDataSize > xReader.GetRemaining())
            uDataSize = xReader.GetRemaining();
        // The data in a buffer of its exact size, so that a read past it is seen.
        const u8* pucSpan = xReader.ReadSpan(uDataSize);
        std::vector<u8> xData(pucSpan, pucSpan ? pucSpan + uDataSize : pucSpan);
        Tevra_Message xMessage;
        xMessage.Describe(xChosen.uId, xChosen.uClassification, TEVRA_GUID_CLIENTENTITIES, xChosen.uFrom,
                          static_cast<f32>(uMessages) * 0.1f, xData.empty() ? nullptr : xData.data(), uDataSize, false);
        // It came from the host, over the network.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        Tevra_Entity_System::DeliverMessageToClientEntity(&xMessage);
        Tevra_Timers::UpdateFrameTime();
        Tevra_Entity_System::Update();
    }
    Tevra_Entity_System::Reset();
}
} // namespace FuzzSupport
