#pragma once
// The client twins of the logic bases. They apply the activatable's message rules on each client (the server
// half relays ACTIVATE and DEACTIVATE to them); a trigger twin also runs its own per-frame fire test, and kinds
// that evaluate on the client send that machine's blocks.
//
// Tevra_ClientEntity_Activatable: the reactions OnActivate, OnDeactivate, OnTrigger, OnUnTrigger (empty) and
// OnDestruct (the client half is destroyed). It reads the same record header as the server half: s32 version
// (at most 2), s32 active.
//
// Tevra_ClientEntity_Trigger: after the header, s32 version (exactly 4), u16 blocks 0-4, 2 bytes of padding.
// Made without a record it starts inactive with every block empty. Its reactions send their blocks only when
// MaySendMessageBlocks allows (a kind evaluated on the client says yes). Client triggers are updated each frame.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Client.h"

class Tevra_Chunk_Stream;
class Tevra_Message;

constexpr s32 TEVRA_CLIENTENTITY_ACTIVATABLE_VERSION_NUMBER = 2;
constexpr s32 TEVRA_CLIENTENTITY_TRIGGER_VERSION_NUMBER = 4;

class Tevra_ClientEntity_Activatable : public Tevra_Entity_Client
{
public:
    // Inactive, with the pending client GUID.
    Tevra_ClientEntity_Activatable();
    // Reads the record header.
    explicit Tevra_ClientEntity_Activatable(Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    bool IsActive() const { return m_bActive; }

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnTrigger() {}
    virtual void OnUnTrigger() {}
    virtual void OnDestruct() { Destroy(); }

    void SetActive(bool bActive) { m_bActive = bActive; }

private:
    bool m_bActive = false;
};

class Tevra_ClientEntity_ActivatableWithPosition : public Tevra_ClientEntity_Activatable
{
public:
    using Tevra_ClientEntity_Activatable::Tevra_ClientEntity_Activatable;

    virtual void SetPositionAndOrientation(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
    {
        m_xPosition = xPosition;
        m_xOrientation = xOrientation;
    }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }

private:
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
};

class Tevra_ClientEntity_Trigger : public Tevra_ClientEntity_Activatable
{
public:
    static constexpr u32 NUM_BLOCKS = 5;

    Tevra_ClientEntity_Trigger();
    explicit Tevra_ClientEntity_Trigger(Tevra_Chunk_Stream& rxRecord);

    // The trigger update with the client's own tests.
    void Update() override;

    u16 GetBlock(u32 uIndex) const { return uIndex < NUM_BLOCKS ? m_auBlocks[uIndex] : u16(0xFFFF); }

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTrigger() override;
    void OnUnTrigger() override;
    void OnDestruct() override;

    virtual bool ShouldFire() = 0;
    virtual bool ShouldUnFire() { return false; }
    virtual void OnActivated() {}
    virtual bool MaySendMessageBlocks() const { return false; }

    // Sends the block when this kind may send blocks; the empty block sends nothing.
    void SendBlock(u32 uIndex) const;

private:
    void Register();

    u16 m_auBlocks[NUM_BLOCKS];
};
