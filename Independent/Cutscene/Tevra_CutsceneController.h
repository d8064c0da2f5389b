#pragma once
// The cutscene controller (classification 3): level logic starts and stops an in-engine cutscene by messages.
// Its server half holds the cutscene's name, a play state and an option mask, and tells the client halves; each
// machine's client half plays the cutscene there (Start, an update a frame, the draw call, Finish). A client half
// is made by the first message 47 or 48 for its GUID. No cutscene of this engine runs on the server machine alone:
// the server half always plays through the client halves (the host's own among them).
//
// Record and saved state (identical layouts; little-endian words):
//   +0 s32 version (0..6)   +4 cutscene name (chunk string: 0x00FFFF00 for none, else text padded to 4)
//   then u32 flags (version 1 and up)   f32 time (4 and up)   u32 option mask (5 and up; kept from version 6)
//
// Data of messages 47 and 48 (16 bytes):
//   +0 u32 hash of the cutscene's name   +4 f32 start time   +8 u32 option mask   +12 u8 flag   +13 3 bytes of 0
// Message 50: u32 option mask. Messages 19: f32 time; 22 and 23: u32 option number n (bit (n - 1) mod 32).

#include "Independent/Core/Tevra_String.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Chunk_Stream;
class Tevra_Cutscene;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_CutscenePlayData
{
    static constexpr u32 SIZE = 16;

    u32 m_uNameHash = 0;
    f32 m_fStartTime = 0.0f;
    u32 m_uOptionMask = 0xFFFFFFFFu;
    u8 m_uFlag = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

class Tevra_ServerEntity_CutsceneController : public Tevra_Entity_Server
{
public:
    static constexpr s32 VERSION = 6;
    static constexpr u32 FLAG_START_WITH_LEVEL = 0x1;
    static constexpr u32 FLAG_DISABLED = 0x2;
    static constexpr u32 FLAG_PLAYING = 0x8;
    static constexpr u32 FLAG_RESUME = 0x10;
    static constexpr u32 FLAG_OPTIONS_ONLY = 0x20;

    Tevra_ServerEntity_CutsceneController(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    bool UsesChunkBuffer() const override { return false; }
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;
    void SendClientUpdate() override {}

    const Tevra_String& GetCutsceneName() const { return m_xCutsceneName; }
    u32 GetFlags() const { return m_uFlags; }
    u32 GetOptionMask() const { return m_uOptionMask; }
    f32 GetTime() const { return m_fTime; }

private:
    void ReadRecord(Tevra_Chunk_Stream& rxRecord);
    void Play(bool bFlag, f32 fTime);
    void Stop();
    void HandOnOptions();
    void Refresh();
    Tevra_Cutscene* Find() const;
    void SendToClients(u16 uMessageId, const u8* pucData, u32 uSize) const;

    Tevra_String m_xCutsceneName;
    u32 m_uNameHash = 0;
    u32 m_uFlags = 0;
    u32 m_uOptionMask = 0xFFFFFFFFu;
    f32 m_fTime = 0.0f;
};

class Tevra_ClientEntity_CutsceneController : public Tevra_Entity_Renderable
{
public:
    Tevra_ClientEntity_CutsceneController();
    ~Tevra_ClientEntity_CutsceneController() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void Render() override;

    Tevra_Cutscene* GetCutscene() const { return m_pxCutscene; }
    bool IsPlaying() const { return m_bPlaying; }

private:
    void Play(const Tevra_CutscenePlayData& rxData, bool bFromTime);

    Tevra_Cutscene* m_pxCutscene = nullptr;
    bool m_bFound = false;
    bool m_bPlaying = false;
    u32 m_uNameHash = 0;
};

class Tevra_CutsceneController
{
public:
    // Installs (or removes) the halves in the entity factory and the routing of messages 47 and 48.
    static void RegisterEntityKind(bool bRegister);
    static void CreateServerHalf(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // Messages 47 and 48 for a client half that does not exist make it and hand it the message.
    static bool HandleUntargetedMessage(Tevra_Message* pxMessage);
};
