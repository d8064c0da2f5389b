#pragma once
// Tevra_ClientEntity_PFX_Effect: the client half of a placed particle effect (classification 33), made from the
// level's record on every machine with a local client. It owns the running effect (an ID of Tevra_PFX_System):
// it starts it while the entity is active, lets it run out when the entity is switched off (paused), and starts
// it again from its beginning when the entity is switched on once more.
//
// Messages from the server half: TEVRA_MSG_ACTIVATE (start from the beginning), TEVRA_MSG_DEACTIVATE, message 82
// (TEVRA_MSG_PFX_STARTATAGE, f32 age: start that far into the effect's life; without data, an activation) and
// TEVRA_MSG_DESTRUCT (the effect ends at once). A looping effect takes the age modulo its life; a one-shot effect
// older than its life does not start, and the entity goes inactive.
//
// On a machine that does not host, the record only says how the level began: the half waits for the host's word
// on the effect's phase, asking its server half (TEVRA_MSG_REQUESTCREATE) when it is made and every second until
// the answer comes, so that a machine that joins late shows the effect in the host's phase.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/ParticleGenerator/Tevra_PFX_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_ClientEntity_PFX_Effect : public Tevra_Entity_Renderable
{
public:
    static constexpr f32 REQUEST_SECONDS = 1.0f;
    static constexpr u32 LIST_LOG2_BUCKETS = 3;

    enum eFlags : u32
    {
        FLAG_ACTIVE = 0x1,
        FLAG_PAUSED = 0x2,         // switched off while its effect still ran: the effect runs out
        FLAG_ACTIVE_AT_START = 0x4,
        FLAG_OPTION_A = 0x8,       // the effect is never culled
        FLAG_OPTION_B = 0x10,      // particles bounce off the plane of the two vectors
        FLAG_AWAITING_HOST = 0x20, // not started until the host says how far the effect has run
    };

    // Takes the pending client GUID; the record is read from the stream (a record given up leaves the stream's
    // error state, and the caller destroys the half).
    explicit Tevra_ClientEntity_PFX_Effect(Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ClientEntity_PFX_Effect() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    // The effects draw themselves in the particle pass.
    void Render() override {}
    // Moves the entity and its running effect.
    void SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) override;

    void SetActive(bool bOn);
    // Switched off: with bAtOnce the effect ends now, else it runs out.
    void Stop(bool bAtOnce);
    void SetOptionA(bool bOn);
    void SetOptionB(bool bOn);

    // How far the running effect is into its life, in seconds; 0 without one.
    f32 GetEffectAge() const;
    u32 GetFlags() const { return m_uFlags; }
    u32 GetEffectID() const { return m_uEffectID; }
    f32 GetStartAge() const { return m_fStartAge; }

    // Every placed effect's client half on this machine, by GUID.
    static Tevra_ClientEntity_PFX_Effect* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<Tevra_ClientEntity_PFX_Effect>& GetList();

private:
    void Start();
    // Switched off: a running effect is left to run out.
    void Pause();
    void StopEffectAtOnce();
    bool IsEffectLive() const;
    void ApplyOptions();
    void RequestState();

    Tevra_PFX_EntityRecord m_xRecord;
    f32 m_fStartAge = 0.0f;
    u32 m_uEffectID = 0;
    u32 m_uFlags = 0;
    f32 m_fRequestTimer = REQUEST_SECONDS;
    bool m_bListed = false;
};
