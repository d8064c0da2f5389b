#pragma once
// Tevra_ClientEntity_LookAtTrigger: the client half of a look-at trigger. It tests the local players' cameras
// and reports changes of its count of lookers to the server half (TEVRA_MSG_LOOKAT_COUNTCHANGE), which adds up the
// machines' reports and decides.
//
// Made from the GUID alone, it first asks for the setup (TEVRA_MSG_REQUESTCREATE, once when made and every second
// until the setup, message 77, arrives); TEVRA_MSG_CLIENTUPDATE carries the active flag. Every 0.2 s while active
// and while players may look, it pairs the i-th local player with camera i and counts the pairs that pass:
//   - the player is any player, or the one the setup names;
//   - the distance from the camera lies in the range (with zoom scaling, the range grows as the camera zooms in:
//     both ends are divided by the camera's level-of-detail scale, which is 1 at the reference field of view);
//   - the point lies within the view cone (A <= cos <= B), or with the screen area in the live part of the screen
//     (not behind the camera, within the edge deadzone, outside the centre deadzone);
//   - the camera stands on the point's facing side, and, when asked, sees it.

#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Triggers/Tevra_LookAtMessages.h"

class Tevra_ClientEntity_LookAtTrigger : public Tevra_Entity_Client
{
public:
    static constexpr f32 REQUEST_SECONDS = 1.0f;
    static constexpr f32 CHECK_SECONDS = 0.2f;

    // With the pending client GUID (the record's); asks for the setup at once.
    Tevra_ClientEntity_LookAtTrigger();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;

    bool HasSetup() const { return m_bSetupReceived; }
    bool IsActive() const { return m_xSetup.m_bActive; }
    s32 GetLookers() const { return m_iLookers; }
    const Tevra_LookAtSetupMessage& GetSetup() const { return m_xSetup; }

private:
    void RequestSetup();
    void Count();
    // Whether camera i, as a looker, passes the setup's tests.
    bool CameraLooks(u32 uCamera) const;
    void ReportChange(s32 iOld, s32 iNew);
    // To the server half, From this machine's first player: a trigger is nobody's, and the host routes a
    // client's message only in the name of its own players.
    void SendToServerHalf(Tevra_Message* pxMessage);

    Tevra_LookAtSetupMessage m_xSetup;
    bool m_bSetupReceived = false;
    f32 m_fRequestTimer = REQUEST_SECONDS;
    f32 m_fCheckTimer = 0.0f;
    s32 m_iLookers = 0;
};
