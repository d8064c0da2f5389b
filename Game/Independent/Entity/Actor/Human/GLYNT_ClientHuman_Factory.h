#pragma once
// The game's client-create hook for people: GLYNT_MSG_CLIENTCREATE of an NPC (0x8000) or a player (0x8001) for a
// client half that does not exist yet builds it (its GUID is the message's From). The game's client-create table
// uses it for both classifications.

class Tevra_Message;

class GLYNT_ClientHuman_Factory
{
public:
    // True when the message was a create message of an NPC or a player (taken, even when its data was refused).
    static bool HandleUntargetedMessage(Tevra_Message* pxMessage);
};
