#pragma once
// GLYNT_ServerEntity_Actor: the server half of the physical objects that act (humans and vehicles). On the game's
// physical object it adds the link to the vehicle the actor rides, the animation-template sequence that scripted
// scenes play on it (resent to the client halves every 0.2 s while it is set), an active flag, and the routing of
// the messages meant for its AI and its inventories (GLYNT_ActorRecords.h says who may send which).
//
// The AI and the inventories belong to other systems; an actor holds them through the small interfaces below and
// answers a message for one it does not have as not handled.

#include "Game/Independent/Entity/PhysicalObject/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"

// What an actor hands to its AI and inventories.
class GLYNT_ActorAI
{
public:
    virtual ~GLYNT_ActorAI() = default;
    virtual void PostMessage(u32 uKind, u32 uValue) = 0;
};

class GLYNT_ActorInventory
{
public:
    virtual ~GLYNT_ActorInventory() = default;
    // True when the inventory handled the message.
    virtual bool HandleMessage(Tevra_Message* pxMessage) = 0;
};

class GLYNT_ServerEntity_Actor : public GLYNT_ServerEntity_PhysicalObject
{
public:
    static constexpr f32 SEQUENCE_RESEND_SECONDS = 0.2f;
    static constexpr u32 FLAG_ACTIVE = 1u;

    explicit GLYNT_ServerEntity_Actor(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                      u16 uClassification = TevraEntityClass_NotSet);
    ~GLYNT_ServerEntity_Actor() override;

    virtual s32 GetTeam() const = 0;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    Tevra_Guid GetVehicleAttachedTo() const { return m_uVehicle; }
    virtual void SetVehicleAttachedTo(Tevra_Guid uVehicle);

    void SetAnimationSequence(const GLYNT_AnimSequenceRecord& xRecord);
    const GLYNT_AnimSequenceRecord& GetAnimationSequence() const { return m_xSequence; }
    // Counts the resend countdown down by the frame time; below 0 the sequence goes to the client halves and the
    // countdown starts again. True when it was sent.
    bool SendAnimationSequence(f32 fFrameTime);

    bool IsActive() const { return (m_uFlags & FLAG_ACTIVE) != 0; }
    u32 GetUpdateBits() const { return GLYNT_ClientUpdateMessage_Actor::MakeBits(m_xSequence.HasSequence(), GetTeam()); }

    // The AI and the inventories (owned; none by default).
    void SetAI(GLYNT_ActorAI* pxAI);
    void SetAIInventory(GLYNT_ActorInventory* pxInventory);
    void SetServerInventory(GLYNT_ActorInventory* pxInventory);
    GLYNT_ActorAI* GetAISystem() const { return m_pxAI; }
    GLYNT_ActorInventory* GetAIInventory() const { return m_pxAIInventory; }
    GLYNT_ActorInventory* GetServerInventory() const { return m_pxServerInventory; }

    // The actor's 36-byte head (GLYNT_ActorChunkHead).
    GLYNT_ActorChunkHead MakeChunkHead() const;
    void ApplyChunkHead(const GLYNT_ActorChunkHead& xHead);

    static GLYNT_ServerEntity_Actor* FindActor(Tevra_Guid uGuid);

private:
    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
    GLYNT_AnimSequenceRecord m_xSequence;
    f32 m_fResendCountdown = 0.0f;
    u32 m_uFlags = FLAG_ACTIVE;
    GLYNT_ActorAI* m_pxAI = nullptr;
    GLYNT_ActorInventory* m_pxAIInventory = nullptr;
    GLYNT_ActorInventory* m_pxServerInventory = nullptr;
};
