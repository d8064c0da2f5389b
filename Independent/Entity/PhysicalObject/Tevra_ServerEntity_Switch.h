#pragma once
// Tevra_ServerEntity_Switch (classification 23): a static object that a player or a message uses. A push switch
// sends its use block on every use; a toggle switch turns on (its use block) and off (its off block) by turns. An
// inactive switch refuses a use: it only raises the refused flag, which makes its clients play the refusal sound
// at the next client update. The clients learn of a use from the time since use falling between two updates.
//
// Messages (the host's own; another machine's are refused): 3 activate, 4 deactivate, 5 trigger (a use), 15 switch
// on and 16 switch off (a use of an active toggle switch that is off, or on), 42 asks for the create message, which
// goes to the asking machine only. Others go to the static object.
//
// Its own part of the record (24 bytes, version 0), little-endian:
//   0  s32 version     4  f32 time since use     8  u32 sound 0 (use)     12 u32 sound 1 (refused)
//   16 u32 switch flags      20 u16 use message block     22 u16 off message block (0xFFFF: none)
//
// Client update (64 bytes): the physical object's 56, then f32 time since use and u32 switch flags. Create message
// 60 (72 bytes): the update, then sound 0 and sound 1.

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"

class Tevra_ServerEntity_Switch : public virtual Tevra_ServerEntity_StaticObject,
                                  public virtual Tevra_ServerEntity_PhysicalObject,
                                  public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BYTES = 24;
    static constexpr u32 NUM_SOUNDS = 2;
    static constexpr u32 UPDATE_BYTES = 64;
    static constexpr u32 CREATE_BYTES = 72;
    static constexpr f32 MAX_TIME_SINCE_USE = 100.0f;

    enum : u32
    {
        SWITCH_FLAG_ACTIVE = 1u << 0,
        SWITCH_FLAG_REFUSED = 1u << 1, // a use was refused since the last client update
        SWITCH_FLAG_TOGGLE = 1u << 2,
        SWITCH_FLAG_ON = 1u << 3,      // a toggle switch that is on
    };

    explicit Tevra_ServerEntity_Switch(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The layout of the switch's 64-byte update: the physical object's ten fields, the time since use (sent when it
    // changes by 0.1 or more) and the flags.
    static bool RegisterUpdateMessage();

    virtual void SendCreateMessage(Tevra_Guid uClient);
    virtual bool IsActive() const { return (m_uSwitchFlags & SWITCH_FLAG_ACTIVE) != 0; }

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    // Every period, not once as a static object; the refused flag is cleared once it has been sent.
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version or a time that is not a number: reported, given up, the switch unchanged.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { Tevra_ServerEntity_StaticObject::WriteToStream(rxStream); }

    void Use();

    void SetSoundID(u32 uIndex, u32 uSoundID);
    u32 GetSoundID(u32 uIndex) const { return uIndex < NUM_SOUNDS ? m_auSoundIDs[uIndex] : 0u; }
    void SetMessageBlocks(u16 uUseBlock, u16 uOffBlock);
    u32 GetSwitchFlags() const { return m_uSwitchFlags; }
    void SetSwitchFlags(u32 uFlags) { m_uSwitchFlags = uFlags; }
    f32 GetTimeSinceUse() const { return m_fTimeSinceUse; }

    void FillUpdate(u8* pData) const;

private:
    u32 m_auSoundIDs[NUM_SOUNDS] = {};
    f32 m_fTimeSinceUse = MAX_TIME_SINCE_USE;
    u16 m_usUseMessageBlock = 0xFFFF;
    u16 m_usOffMessageBlock = 0xFFFF;
    u32 m_uSwitchFlags = SWITCH_FLAG_ACTIVE;
};
