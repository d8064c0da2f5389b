/*
 * Carries text and messages from controllers, client humans, the client and the host into the
 * message box system, and answers its question about a player's team. The adapters turn each
 * hook's arguments into the form that system takes. The client human's hooks are a shared record,
 * so Install and Remove read it, change one field and write it back.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_MessageBoxes.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

namespace
{
// A controller's line for its kind of box; the line's argument is the least time it stays.
void ShowControllerText(s32 iKind, s32 iPlayerIndex, const char16_t* pwcText, f32 fMinimumSeconds)
{
    // A negative index means no particular player and is caught before the cast, since -1 as a u32
    // would be 4294967295. Either way, when no player is found the line goes out under
    // TEVRA_GUID_CLIENT.
    const GLYNT_ControllerEntity* pxPlayer =
        iPlayerIndex >= 0 ? GLYNT_GameContext::GetLocalPlayer(static_cast<u32>(iPlayerIndex)) : nullptr;
    const u32 uPlayer = pxPlayer ? pxPlayer->GetGuid() : TEVRA_GUID_CLIENT;
    GLYNT_MessageBox_System::ShowText(pwcText, iKind, uPlayer, fMinimumSeconds);
}

void ShowHumanMessage(s32 iMessageID, Tevra_Guid uPlayer)
{
    GLYNT_MessageBox_System::ShowMessage(static_cast<u32>(iMessageID), 0, uPlayer);
}

// The host's line about a player joining or leaving, on every machine's event feed.
void AnnouncePlayer(s32 iTextID, Tevra_Guid uPlayer)
{
    // The line is dropped when there is no message box system to broadcast it.
    if (GLYNT_MessageBox_System::Exists())
        GLYNT_MessageBox_System::BroadcastMessage(static_cast<u32>(iTextID), uPlayer, true);
}

bool FindClientPlayer(u32 uPlayer, s32& riTeam)
{
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    // riTeam is written only on success, so the caller must test the result first.
    if (!pxPlayer)
        return false;
    riTeam = pxPlayer->GetTeam();
    return true;
}
} // namespace

void GLYNT_GameHooks_MessageBoxes::Install()
{
    GLYNT_Client::SetMessageBoxHandler(&GLYNT_MessageBox_System::HandleMessage);
    GLYNT_Server::SetAnnouncementHook(&AnnouncePlayer);
    GLYNT_ControllerEntity::MessageSinks xSinks;
    xSinks.pfnShowText = &ShowControllerText;
    // The same handler the client was given above, so a controller's box message and a received
    // one are treated alike.
    xSinks.pfnMessageBox = &GLYNT_MessageBox_System::HandleMessage;
    GLYNT_ControllerEntity::SetMessageSinks(xSinks);
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnShowMessage = &ShowHumanMessage;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
    GLYNT_MessageBox_NameHooks xNames;
    xNames.pfnFindPlayer = &FindClientPlayer;
    GLYNT_MessageBox_TextDynamic::SetNameHooks(xNames);
}

void GLYNT_GameHooks_MessageBoxes::Remove()
{
    GLYNT_Client::SetMessageBoxHandler(nullptr);
    GLYNT_Server::SetAnnouncementHook(nullptr);
    GLYNT_ControllerEntity::SetMessageSinks({});
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnShowMessage = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
    GLYNT_MessageBox_TextDynamic::SetNameHooks({});
}
