#pragma once
// Tevra_ServerEntity_DestructibleLight (classification 9): a static object that carries a dynamic light, a photon
// that lights what is near it and, optionally, a corona at its place. It holds the light's parameters and sends
// them with every client update (the 112-byte light data, Tevra_LightRecords.h); the update that carries a
// health of 0 goes guaranteed, so that every client puts the light out. It answers no message of its own.
//
// Its part of the saved record: Tevra_LightParameters (60 bytes, version 5 written, 0..5 read).

#include "Independent/Entity/Light/Tevra_LightRecords.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"

class Tevra_ServerEntity_DestructibleLight : public virtual Tevra_ServerEntity_StaticObject,
                                             public virtual Tevra_ServerEntity_PhysicalObject,
                                             public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    explicit Tevra_ServerEntity_DestructibleLight(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~Tevra_ServerEntity_DestructibleLight() override;

    static Tevra_ServerEntity_DestructibleLight* FindEntity(Tevra_Guid uGuid);
    // The layout of the 112-byte update of classification 9: the physical object's ten fields and the light's
    // fourteen.
    static bool RegisterUpdateMessage();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}

    u32 GetChunkBufferSize() const override { return Tevra_LightParameters::CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override { m_xLight.WriteChunk(rxCursor); }
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override { m_xLight.ReadChunk(rxCursor); }
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { m_xLight.WriteStream(rxStream); }

    void FillLightData(Tevra_LightData& rxData) const;
    const Tevra_LightParameters& GetLight() const { return m_xLight; }
    Tevra_LightParameters& GetLight() { return m_xLight; }

private:
    Tevra_LightParameters m_xLight;
    bool m_bListed = false;
};
