/*
 * Builds one hook structure on the stack and passes it to the engine as a whole. Larger modules
 * fill their own part through FillHooks, while single functions are assigned here directly. The
 * network transport is installed after that, as a step of its own.
 */
#include "Game/Independent/Core/GLYNT_GameHooks.h"

#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Game/Independent/Animation/GLYNT_Project_Hierarchy.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_ClientHuman_Factory.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Multiplayer/GLYNT_Project_Chat.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Game/Independent/Sound/GLYNT_Project_Sound.h"
#include "Game/PC/GLYNT_Platform.h"
#include "Game/PC/GLYNT_PlatformInput.h"
#include "Independent/Startup/Tevra_GameHooks.h"

namespace
{
// The project's side of the engine's date and time texts: no day or month names, the 12-hour time and the
// day/month/year date.
const char16_t* NoName(u32)
{
    return u"";
}

u32 FormatOne()
{
    return 1;
}
} // namespace

void GLYNT_GameHooks::Install()
{
    Tevra_GameHooks xHooks;
    xHooks.pfnProcessProjectChunk = &GLYNT_Chunk_ProcessProjectChunk;
    // These go by position: three name callbacks that take a number, then two format callbacks
    // that take nothing. Swapping two of the same kind would still compile, so check the order
    // against the structure when changing one.
    xHooks.xTime = {&NoName, &NoName, &NoName, &FormatOne, &FormatOne};
    xHooks.pfnSelectJoystick = &GLYNT_PlatformInput::SelectFirstJoystick;
    xHooks.pfnDeviceFailure = &GLYNT_Platform::DeviceFailureHook;
    GLYNT_Project_Network::FillHooks(xHooks.xNetwork);
    GLYNT_Project_Chat::FillHooks(xHooks.xChat);
    GLYNT_Project_Sound::FillHooks(xHooks.xSound);
    GLYNT_Project_Hierarchy::FillHooks(xHooks.xHierarchy);
    xHooks.xEntity.pfnRegisterUpdateMessage = &GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage;
    xHooks.xEntity.pfnHandleUntargetedMessage = &GLYNT_ClientHuman_Factory::HandleUntargetedMessage;
    xHooks.xAnimTable.pfnConvertState = &GLYNT_Project_AnimTable::ConvertState;
    GLYNT_Project_Font::FillHooks(xHooks.xFont);
    // The parts above must be filled before this call, since xHooks is a local that ends with this
    // function.
    Tevra_InstallGameHooks(xHooks);
    GLYNT_NetTransport_System::Install();
}
