#pragma once
// Tevra_ServerEntity_AdvancedLight (classification 17): a destructible light that animates itself on its clients:
// it flickers, cycles its colour and its range, and can follow another entity. The server half holds the
// parameters (Tevra_AdvancedLightRecords.h), switches the light on and off, follows its entity and sends the create
// message; the clients run every animation on their own, with their own random draws.
//
// Messages: 3 activate (on), 4 deactivate (off), 42 asks for the create message (to the asking machine only).
// Others go to the destructible light.
//
// Saved record (200 bytes): the advanced light's part (version 4, 140 bytes), then the destructible light's (60).

#include "Independent/Entity/Light/Tevra_AdvancedLightRecords.h"
#include "Independent/Entity/Light/Tevra_ServerEntity_DestructibleLight.h"

class Tevra_ServerEntity_AdvancedLight : public virtual Tevra_ServerEntity_DestructibleLight,
                                         public virtual Tevra_ServerEntity_StaticObject,
                                         public virtual Tevra_ServerEntity_PhysicalObject,
                                         public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 CHUNK_BYTES = 200;

    explicit Tevra_ServerEntity_AdvancedLight(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The create message to one client (999: every client); the game's kind writes its own form.
    virtual void SendCreateMessage(Tevra_Guid uTo) = 0;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Follows the attached entity: its position plus the offset (turned by its orientation with flags bit 2).
    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    const Tevra_AdvancedLightParameters& GetAdvanced() const { return m_xAdvanced; }
    Tevra_AdvancedLightParameters& GetAdvanced() { return m_xAdvanced; }
    bool IsOn() const { return (m_xAdvanced.m_uFlags & Tevra_AdvancedLightParameters::FLAG_ON) != 0; }

private:
    Tevra_AdvancedLightParameters m_xAdvanced;
};
