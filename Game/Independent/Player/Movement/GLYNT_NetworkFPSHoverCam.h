#pragma once
// The hover camera's pair of movement halves: the same commands, records, messages and rules as a player's
// (GLYNT_Entity_NetworkFPSPlayer, GLYNT_ServerEntity_NetworkFPSPlayer), in classes of their own so that a hover
// camera keeps its own command state beside its operator's.
//
// A camera takes only direct commands, and only those its operator's server player passes on: a package always
// goes to the player's own server half, and no machine predicts a camera.

#include "Game/Independent/Player/Movement/GLYNT_Entity_NetworkFPSPlayer.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"

class GLYNT_Entity_NetworkFPSHoverCam : public GLYNT_Entity_NetworkFPSPlayer
{
};

class GLYNT_ServerEntity_NetworkFPSHoverCam : public GLYNT_ServerEntity_NetworkFPSPlayer
{
public:
    // The player steering the camera (999: nobody).
    void SetOperator(Tevra_Guid uOperator) { m_uOperator = uOperator; }
    Tevra_Guid GetOperator() const { return m_uOperator; }

protected:
    // A command made on this machine by the operator's server player, which passes its player's commands on.
    bool MayCommand(const Tevra_Message& xMessage) const override;
    // No machine predicts a camera: the host's replays of its packages answer nobody.
    void SendToClientHalf(u16 /*uMessageId*/, const u8* /*pucData*/, u32 /*uSize*/) override {}

private:
    Tevra_Guid m_uOperator = TEVRA_GUID_UNREGISTERED;
};
