/*
 * Runs a human's speech, one line at a time: UpdateSpeech takes up a waiting request, then polls
 * the playing line through the hooks. Every ending goes through EndSpeech, which also reports to
 * the partner of a kind 6 request, with 0 for a line that failed to start, 2 for one that ran out
 * and 3 for one cut off by a new request.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

// ---------------------------------------------------------------------------------------------------------------
// Speech
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::UpdateSpeech()
{
    // While game time stands still the request stays waiting, but a line already playing is still
    // polled.
    if (Tevra_Timers::GetGameTimeScale() > 0.0f && m_xSpeechRequest.m_uKind != GLYNT_SignalRecord::KIND_NONE)
        StartSpeechRequest();
    if (m_iSpeechHandle < 0)
        return;
    const auto pfnPlaying = GLYNT_ClientHuman_Hooks::Get().pfnIsSpeechPlaying;
    if (!pfnPlaying || !pfnPlaying(m_iSpeechHandle))
    {
        // Cleared first so that EndSpeech does not stop a line that has already ended.
        m_iSpeechHandle = -1;
        EndSpeech(2);
    }
}

void GLYNT_ClientEntity_Human::StartSpeechRequest()
{
    // Must come before the new partner is stored, or he would be told of the old line's end.
    if (m_iSpeechHandle >= 0)
        EndSpeech(3);
    const GLYNT_SignalRecord xRequest = m_xSpeechRequest;
    // Cleared before the early return, so each request is acted on once.
    m_xSpeechRequest.m_uKind = GLYNT_SignalRecord::KIND_NONE;
    // These two kinds start nothing; their whole effect is to have cut off the current line above.
    if (xRequest.m_uKind == 4 || xRequest.m_uKind == 5)
        return;
    if (xRequest.m_uKind == 6)
        m_uSpeechPartner = xRequest.m_uRequester;
    const auto pfnStart = GLYNT_ClientHuman_Hooks::Get().pfnStartSpeech;
    m_iSpeechHandle = pfnStart ? pfnStart(xRequest.m_uKind, xRequest.m_uDialogueID, m_iSkin, GetPosition(),
                                          xRequest.m_uOption)
                               : -1;
    if (m_iSpeechHandle < 0 && xRequest.m_uKind == 6)
        EndSpeech(0);
}

// Stops a playing line and tells the scripted partner how it ended (only the machine that runs the server).
void GLYNT_ClientEntity_Human::EndSpeech(u32 uStatus)
{
    if (m_iSpeechHandle >= 0)
    {
        if (GLYNT_ClientHuman_Hooks::Get().pfnStopSpeech)
            GLYNT_ClientHuman_Hooks::Get().pfnStopSpeech(m_iSpeechHandle);
        m_iSpeechHandle = -1;
    }
    if (m_uSpeechPartner == TEVRA_GUID_UNREGISTERED)
        return;
    const Tevra_Guid uPartner = m_uSpeechPartner;
    // Forgotten before the checks below, so a partner is told at most once, even if no message can
    // be made.
    m_uSpeechPartner = TEVRA_GUID_UNREGISTERED;
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsServer())
        return;
    // The 8 bytes hold the two 32-bit values written below: the status, then the partner.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_HUMAN_SIGNAL_ENDED, 8, GetClassification());
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 8);
    xWriter.WriteU32(uStatus);
    xWriter.WriteU32(uPartner);
    pxMessage->SetTo(uPartner);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}
