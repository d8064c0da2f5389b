#pragma once
// Tevra_ServerEntity_StartPoint: a place where a player (or another spawned thing) may start, placed in the
// level's entity file and enabled or disabled by the level logic: TEVRA_MSG_ACTIVATE sets the enabled bit,
// TEVRA_MSG_DEACTIVATE clears it, both handled; every other message, DESTRUCT included, is not handled and changes
// nothing (a start point stays until the level ends). Server only, no client updates. Every start point is in
// the start-point list, which the game walks (Tevra_StartPositions).
//
// Record and saved state (the same 56 bytes):
//   0   s32 version, 0          4   3 x f32 position
//   16  9 x f32 orientation, row by row                       52  u32 flags, bit 0 enabled
// A record of another version is reported and nothing more is read: the start point keeps its defaults
// (enabled, at the origin, unturned). Saved through the stream form, which writes the same four items.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Chunk_Stream;
class Tevra_Message;

class Tevra_ServerEntity_StartPoint : public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 FLAG_ENABLED = 1u << 0;
    static constexpr u32 CHUNK_BUFFER_BYTES = 56;
    static constexpr s32 CHUNK_VERSION = 0;

    explicit Tevra_ServerEntity_StartPoint(Tevra_Guid uGuid);
    // Constructs with the GUID, then reads the record through ReadChunkBuffer.
    Tevra_ServerEntity_StartPoint(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_StartPoint() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    bool UsesChunkBuffer() const override { return false; }
    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    bool IsEnabled() const { return (m_uFlags & FLAG_ENABLED) != 0; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    u32 GetFlags() const { return m_uFlags; }

    // Every start point, in list order.
    static const Tevra_HashedList<Tevra_ServerEntity_StartPoint>& GetList();

private:
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    u32 m_uFlags = FLAG_ENABLED;
};
