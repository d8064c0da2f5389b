#pragma once
// Tevra_ClientEntity_PhysicalObject: the client half of a physical object. It shows what its server half reports:
// health, shape and place, each change stamped with the server's time so that an older report never undoes a newer
// one. Every client physical object is in one list by GUID.
//
// Create data (from the server half's create message; outside input, read through the bounded reader), after the
// parts a derived kind puts in front: s32 version 12, then the first 72 bytes of the level record after its
// version (Tevra_PhysicalObjectRecord.h: position, orientation, health, shape, skin, animation and the rest).

#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_RecordReader;

class Tevra_ClientEntity_PhysicalObject : public Tevra_Entity_Renderable
{
public:
    static constexpr s32 CREATE_DATA_VERSION = 12;
    static constexpr u32 CREATE_DATA_BYTES = 4 + 72;
    static constexpr f32 CREATE_SAMPLE_TIME = 0.01f;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    Tevra_ClientEntity_PhysicalObject();
    ~Tevra_ClientEntity_PhysicalObject() override;

    // Nothing to draw until the object has a shape instance.
    void Render() override {}

    // False (nothing applied) for another version or data cut short.
    virtual bool ReadCreateData(Tevra_RecordReader& rxReader);
    // The reaction to the health reaching 0, and to any other change of it.
    virtual void OnDestroyed() {}
    virtual void OnHealthChanged(f32 /*fHealth*/) {}

    // The health at a server time, unless a newer one was applied (equal times apply): a drop from above 0 to 0 or
    // below stores 0 and runs OnDestroyed; any other change runs OnHealthChanged.
    void SetHealthAt(f32 fHealth, f32 fTime);
    f32 GetHealth() const { return m_fHealth; }
    u32 GetShapeID() const { return m_uShapeID; }

    static Tevra_ClientEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);

private:
    f32 m_fHealth = 0.0f;
    f32 m_fHealthTime = 0.0f;
    u32 m_uShapeID = 0;
    u32 m_uSkinID = 0;
    u32 m_uAnimID = 0;
    bool m_bListed = false;
};
