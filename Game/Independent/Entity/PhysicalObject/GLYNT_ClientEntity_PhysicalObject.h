#pragma once
// GLYNT_ClientEntity_PhysicalObject: the client half every game physical object is built on. It keeps the send
// time of the last update it accepted, so that an update overtaken by a newer one is refused
// (GLYNT_Entity_System::CheckMessageTimeStamp), and answers the HUD's questions (interaction, marker, map icon)
// with "none" until a kind says otherwise.
//
// Create data, read by ReadCreateData (outside input: read whole through the bounded reader): s32 version 0, then
// the engine physical object's create data.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"

class GLYNT_ClientEntity_PhysicalObject : public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 5;
    static constexpr s32 CREATE_DATA_VERSION = 0;

    // What a client object can be used for; 0 is nothing.
    using eInteraction = s32;

    // In the list unless its GUID is listed already.
    GLYNT_ClientEntity_PhysicalObject();
    ~GLYNT_ClientEntity_PhysicalObject() override;

    // ---- The game's own interface ---------------------------------------------------------------------------
    // What the viewer could do with this object from the eye point along the view direction, closer than the best
    // distance so far (which the answer may lower).
    virtual eInteraction GetInteraction(const Tevra_Vector_3& /*xEye*/, const Tevra_Vector_3& /*xView*/,
                                        f32& /*rfBestDistance*/)
    {
        return 0;
    }
    // The HUD marker of the object for the viewer: an icon, or 0 for none (the outputs are then left alone).
    virtual s32 GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& /*rxPosition*/, u32& /*ruColour*/,
                          u32& /*ruSecondColour*/, f32& /*rfScale*/, bool& /*rbRevive*/, f32& /*rfDamage*/)
    {
        return 0;
    }
    // The map icon, -1 for none.
    virtual s32 GetMapIcon() const { return -1; }
    // The time stamp of the last accepted message of the ID, or none for messages that are always accepted.
    // Another ID has no stamp ("No timestamp assiociated with that message type.").
    virtual f32* GetMessageTimeStamp(u16 uMessageId);
    virtual bool IsActor() const { return false; }
    virtual bool IsHuman() const { return false; }

    bool ReadCreateData(Tevra_RecordReader& rxReader) override;

    static GLYNT_ClientEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ClientEntity_PhysicalObject>& GetList();

private:
    f32 m_fUpdateTimeStamp = 0.0f;
    bool m_bListed = false;
};
