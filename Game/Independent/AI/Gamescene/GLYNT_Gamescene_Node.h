#pragma once
// GLYNT_Gamescene_Node (classification 0x8002): a standing place of a scripted scene. An actor walks node links
// from node to node, stops here, faces the node's yaw, looks where the node says, waits for the node's condition
// and may take cover. At most one actor stands at a node at a time; the node sends its arrive and leave message
// blocks as actors come and go.
//
// Node part (versions 0 to 6), after the navigation-widget part: version, flags, message blocks (low 16 bits
// arrive, high 16 bits leave), versions 0 and 1 the wait time (overriding the navigation widget's), then the
// orientation (from version 4 pitch, yaw, roll; before it the yaw alone), the current actor, from version 1 the
// look mode, pitch and yaw (else 0, 0.0, 0.0), from version 5 the two cover arcs (else pi/8 each). Versions below
// 3 clear flag bit 1 and versions below 6 clear flag bit 2.
//
// Messages (the host's own only: peers' are refused by the sender check): 0x8001 continue (the actor standing
// here is triggered), 0x8002 release (flag bit 5, then as 0x8001), 0x8007 forwarded to the actor standing here.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NavWidget.h"
#include "Independent/Core/Tevra_Euler_3.h"

class GLYNT_Gamescene_Node : public GLYNT_Gamescene_NavWidget
{
public:
    static constexpr s32 NODE_VERSION = 6;
    static constexpr u32 NODE_PART_BYTES = 48;
    static constexpr f32 DEFAULT_ARC = 0.3926991f; // pi/8

    enum : u32
    {
        FLAG_STOP_HERE = 1u << 0,
        FLAG_1 = 1u << 1,
        FLAG_KEEP_ALIGNMENT = 1u << 2,
        FLAG_RESERVED = 1u << 4,
        FLAG_RELEASED = 1u << 5,
        FLAG_STAND_COVER_0 = 1u << 6,
        FLAG_STAND_COVER_1 = 1u << 7,
        FLAG_CROUCH_COVER_0 = 1u << 8,
        FLAG_CROUCH_COVER_1 = 1u << 9,
        FLAG_CROUCH_COVER_2 = 1u << 10,
    };

    explicit GLYNT_Gamescene_Node(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_Node() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // An actor arrives (the arrive block is sent) and leaves (the leave block is sent).
    void SetCurrentActor(Tevra_Guid uGuid);
    void ClearCurrentActor();
    Tevra_Guid GetCurrentActor() const { return m_uCurrentActorGuid; }
    // The unit vector the actor looks along while it stands here.
    void GetLookDirection(Tevra_Vector_3& rxDirection) const;

    u32 GetNodeFlags() const { return m_uNodeFlags; }
    void SetNodeFlags(u32 uFlags) { m_uNodeFlags = uFlags; }
    bool IsReserved() const { return (m_uNodeFlags & FLAG_RESERVED) != 0; }
    bool IsReleased() const { return (m_uNodeFlags & FLAG_RELEASED) != 0; }
    u16 GetArriveMessageBlock() const { return m_usArriveMessageBlock; }
    u16 GetLeaveMessageBlock() const { return m_usLeaveMessageBlock; }
    const Tevra_Euler_3& GetOrientation() const { return m_xOrientation; }
    s32 GetLookMode() const { return m_eLookMode; }
    f32 GetLookPitch() const { return m_fLookPitch; }
    f32 GetLookYaw() const { return m_fLookYaw; }
    f32 GetArcPositive() const { return m_fArcPositive; }
    f32 GetArcNegative() const { return m_fArcNegative; }

    // The live node (or start point or attractor) with the GUID, or none.
    static GLYNT_Gamescene_Node* FindEntity(Tevra_Guid uGuid);
    // Whether the navigation widget is a node of any kind.
    static bool IsNode(const GLYNT_Gamescene_NavWidget& rxWidget);

protected:
    // The node's readers in order: widget, navigation widget, node.
    bool ReadNodeParts(Tevra_Chunk_Stream& rxRecord);
    bool ReadNodePart(Tevra_Chunk_Stream& rxRecord);
    // Sends a message with no data To the actor standing here (or another) From 999, when it exists.
    void TriggerCurrentActor();

    u32 m_uNodeFlags = 0;
    u16 m_usArriveMessageBlock = 0xFFFF;
    u16 m_usLeaveMessageBlock = 0xFFFF;
    Tevra_Euler_3 m_xOrientation;
    Tevra_Guid m_uCurrentActorGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_eLookMode = 0;
    f32 m_fLookPitch = 0.0f;
    f32 m_fLookYaw = 0.0f;
    f32 m_fArcPositive = DEFAULT_ARC;
    f32 m_fArcNegative = DEFAULT_ARC;
};
