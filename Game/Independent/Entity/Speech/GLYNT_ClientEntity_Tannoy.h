#pragma once
// GLYNT_ClientEntity_Tannoy (classification 0x800A): the loudspeaker on each machine, made from the host's create
// message and switched by its updates (records in GLYNT_TannoyRecords.h). It plays one loudspeaker line through
// the dialogue controller:
//
//   switched on     a repeating loudspeaker speaks at once and then again after a random wait (between its
//                   minimum and maximum delay) from each start; a new start stops the line still speaking. A
//                   single one speaks once, or retries every second while its line will not start. A machine that
//                   joins while a single one is on does not hear it.
//   speaking        it may pause the music while it speaks. The mission failing stops the line (the music stays
//                   paused) and no line starts any more.
//   switched off    a line still speaking stops and paused music resumes; switched on again it speaks at once.
//
// When a conversation switched it on, the machine that runs the host tells the conversation, once, how its line
// ended (GLYNT_DialogueStatusData codes), through the loudspeaker's server half.

#include "Game/Independent/Entity/Speech/GLYNT_TannoyRecords.h"
#include "Independent/Entity/Tevra_Entity_Client.h"

class GLYNT_ClientEntity_Tannoy : public Tevra_Entity_Client
{
public:
    static constexpr f32 RETRY_SECONDS = 1.0f;

    GLYNT_ClientEntity_Tannoy();
    ~GLYNT_ClientEntity_Tannoy() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;

    void ApplyCreateData(const GLYNT_Tannoy_CreateData& xData);
    void SetActive(bool bOn, Tevra_Guid uConversation);

    bool IsOn() const { return m_bOn; }
    bool IsSpeaking() const { return m_iDialogueHandle >= 0; }
    bool HasPlayed() const { return m_bPlayed; }
    bool HasPausedMusic() const { return m_bMusicPaused; }
    f32 GetCountdown() const { return m_fCountdown; }
    f32 GetInnerRadius() const { return m_fInnerRadius; }
    f32 GetOuterRadius() const { return m_fOuterRadius; }
    s32 GetDialogueHandle() const { return m_iDialogueHandle; }
    Tevra_Guid GetConversation() const { return m_uConversation; }

    static GLYNT_ClientEntity_Tannoy* FindEntity(Tevra_Guid uGuid);

    // Every listed one in turn (reports and diagnostics).
    using Visitor = void (*)(const GLYNT_ClientEntity_Tannoy& rxEntity, void* pUser);
    static void VisitAll(Visitor pfnVisit, void* pUser);

private:
    void Play();
    // Stops the held line, unless the dialogue controller has already let it go (all dialogue stopped).
    void StopLine();
    void SendStatus(s32 iCode);
    void ResumeMusicIfPaused();
    f32* GetMessageTimeStamp(u16 uMessageId);

    Tevra_Guid m_uConversation = TEVRA_GUID_UNREGISTERED;
    bool m_bOn = false;
    s32 m_iDialogueHandle = -1;
    bool m_bMusicPaused = false;
    f32 m_fCountdown = 0.0f;
    bool m_bPlayed = false;
    Tevra_Vector_3 m_xPosition;
    s32 m_iLineID = 0;
    bool m_bPauseMusic = false;
    f32 m_fInnerRadius = 0.0f;
    f32 m_fOuterRadius = 0.0f;
    bool m_bRepeat = false;
    f32 m_fMinDelay = 0.0f;
    f32 m_fMaxDelay = 0.0f;
    bool m_b2D = false;
    f32 m_fVolume = 1.0f;
    f32 m_fUpdateTimeStamp = 0.0f;
};
