#pragma once
// The wind kinds' server halves: level data's wind, which effects and physics sample at a point. Each is an
// activatable (its active flag means that it blows) that sends its parameters to its client halves continuously
// (Tevra_WindRecords.h):
//   Tevra_ServerEntity_DirectionalWindSource (15)   blows everywhere along its direction
//   Tevra_ServerEntity_DirectionalWindVolume (27)   the same inside its box (faces included)
//   Tevra_ServerEntity_PointWindSource (16)         blows outward within its radius, strongest at the centre
// The directional kinds vary their direction and strength at random each frame while active; the directional
// source most recently updated is the global directional wind. The level's factories make none of them.
//
// Level records (after the activatable's header), 32-bit little-endian words:
//   wind source part     s32 version 0 or 1; strength; version 1: position x, y, z
//   directional source   the wind source part; s32 version 0 or 1; direction x, y, z; version 1: direction
//                        variation, strength variation, minimum strength, maximum strength
//   directional volume   the directional source's record; s32 version 0; box (min x, max x, min y, max y, min z,
//                        max z)
//   point source         made with radius 0 (SetRadius gives it another); its saved state is the wind source part
// Another version, or a value that is not a number, is refused whole. Saved as the highest versions.
//
// A point source keeps its squared radius at 1e-5 or more, as its client halves do, so that a radius never set
// divides by nothing.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

struct Tevra_WindUpdate;

class Tevra_ServerEntity_WindSource : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr u32 LIST_LOG2_BUCKETS = 2;
    static constexpr f32 MIN_RADIUS_SQUARED = 1e-5f;

    ~Tevra_ServerEntity_WindSource() override;

    // The sum of the wind of every source of this machine that is not destroy-pending; zero with none.
    static Tevra_Vector_3 GetWindAt(const Tevra_Vector_3& xPosition);
    // The wind of the global directional source while it is active, else zero.
    static Tevra_Vector_3 GetGlobalDirectionalWind();

    virtual Tevra_Vector_3 GetWind(const Tevra_Vector_3& xPosition) const = 0;

    void SendClientUpdate() override;
    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 20; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    f32 GetStrength() const { return m_fStrength; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    void SetStrength(f32 fStrength) { m_fStrength = fStrength; }

protected:
    // Joins the machine's wind sources and sends its client halves continuous updates.
    Tevra_ServerEntity_WindSource();
    bool ReadWindPart(Tevra_Chunk_Stream& rxCursor);
    void WriteWindPart(Tevra_Chunk_Stream& rxCursor) const;
    virtual void FillUpdate(Tevra_WindUpdate& rxUpdate) const;

    f32 m_fStrength = 0.0f;
    Tevra_Vector_3 m_xPosition;
    bool m_bListed = false;
};

class Tevra_ServerEntity_DirectionalWindSource : public Tevra_ServerEntity_WindSource
{
public:
    static constexpr s32 DIRECTIONAL_VERSION = 1;

    // From its level record (a record given up leaves the stream's error state).
    Tevra_ServerEntity_DirectionalWindSource(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_DirectionalWindSource() override;

    Tevra_Vector_3 GetWind(const Tevra_Vector_3& xPosition) const override;
    // While active: the random change of direction and strength.
    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 52; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    const Tevra_Vector_3& GetDirection() const { return m_xDirection; }

protected:
    Tevra_ServerEntity_DirectionalWindSource(Tevra_Guid uGuid, u16 uClassification);
    bool ReadDirectionalPart(Tevra_Chunk_Stream& rxCursor);
    void WriteDirectionalPart(Tevra_Chunk_Stream& rxCursor) const;
    void FillUpdate(Tevra_WindUpdate& rxUpdate) const override;
    void Vary();

    Tevra_Vector_3 m_xDirection{1.0f, 0.0f, 0.0f};
    f32 m_fDirectionVariation = 0.0f;
    f32 m_fStrengthVariation = 0.0f;
    f32 m_fMinStrength = 0.0f;
    f32 m_fMaxStrength = 0.0f;
};

class Tevra_ServerEntity_DirectionalWindVolume : public Tevra_ServerEntity_DirectionalWindSource
{
public:
    static constexpr s32 VOLUME_VERSION = 0;

    Tevra_ServerEntity_DirectionalWindVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    Tevra_Vector_3 GetWind(const Tevra_Vector_3& xPosition) const override;
    // Varies as the directional source, without becoming the global wind.
    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 80; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

private:
    void FillUpdate(Tevra_WindUpdate& rxUpdate) const override;

    Tevra_BoundingBox m_xBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

class Tevra_ServerEntity_PointWindSource : public Tevra_ServerEntity_WindSource
{
public:
    explicit Tevra_ServerEntity_PointWindSource(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    Tevra_Vector_3 GetWind(const Tevra_Vector_3& xPosition) const override;
    void SetRadius(f32 fRadius) { m_fRadius = fRadius; }
    void SetPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }
    f32 GetRadius() const { return m_fRadius; }

private:
    void FillUpdate(Tevra_WindUpdate& rxUpdate) const override;

    f32 m_fRadius = 0.0f;
};
