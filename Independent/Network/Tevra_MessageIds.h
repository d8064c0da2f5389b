#pragma once
// Message IDs. Engine messages use 0..83, the game's 0x8000 and up; the transport's control IDs
// 0xF000..0xF00B never reach a Tevra_Message. Inside a bundle an ID travels in 8 bits (Tevra_MessageHeader), so
// engine IDs must stay below TEVRA_MSG_NUM_ENGINE_IDS and game IDs below 0x8000 + 172.

#include "Independent/Core/Tevra_Types.h"

enum eTevra_MessageId : u16
{
    TEVRA_MSG_DESTRUCT = 2,
    TEVRA_MSG_ACTIVATE = 3,
    TEVRA_MSG_DEACTIVATE = 4,
    TEVRA_MSG_TRIGGER = 5,
    TEVRA_MSG_ACTIVATEOUTPUT = 6,          // u32: the splitter output
    TEVRA_MSG_DEACTIVATEOUTPUT = 7,        // u32: the splitter output
    TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION = 8, // u32 animation, u32 value, u32 flags, f32 tween time
    TEVRA_MSG_GLASS_SMASH = 9,             // f32 strength; u32 side in bit 0
    TEVRA_MSG_UNTRIGGER = 10,
    TEVRA_MSG_LOCK = 11,
    TEVRA_MSG_UNLOCK = 12,
    TEVRA_MSG_LIFT_CALL = 13,              // u32: the stop
    TEVRA_MSG_RESET = 14,
    TEVRA_MSG_SWITCH_ON = 15,
    TEVRA_MSG_SWITCH_OFF = 16,
    TEVRA_MSG_TEMPLATE_KEY_A = 17,         // u32: the key
    TEVRA_MSG_TEMPLATE_KEY_B = 18,         // u32: the key
    TEVRA_MSG_CUTSCENE_PLAYATTIME = 19,    // f32: the time to play from
    TEVRA_MSG_LOGICINPUT_TRUE = 20,        // u32: the input's GUID
    TEVRA_MSG_LOGICINPUT_FALSE = 21,       // u32: the input's GUID
    TEVRA_MSG_CUTSCENE_SETOPTION = 22,     // u32 n: option bit (n - 1) mod 32 set
    TEVRA_MSG_CUTSCENE_CLEAROPTION = 23,   // u32 n: option bit (n - 1) mod 32 cleared
    TEVRA_MSG_ACTIVATEEVENT = 24,          // u32: the timeline event's ID
    TEVRA_MSG_DEACTIVATEEVENT = 25,        // u32: the timeline event's ID
    TEVRA_MSG_TEXTUREANIMATION = 26,       // u32 mask (bit 0 sequence, bit 1 speed), u32 sequence, f32 speed
    TEVRA_MSG_HIDE = 27,
    TEVRA_MSG_SHOW = 28,
    TEVRA_MSG_COLLISION_ON = 29,
    TEVRA_MSG_COLLISION_OFF = 30,
    TEVRA_MSG_FULLSCREENEFFECT = 33,       // u32: the full-screen effect, 0 none
    TEVRA_MSG_CLIENTUPDATE = 39,
    TEVRA_MSG_BUNDLE = 40,                 // several messages packed by Tevra_MessageBuffer
    TEVRA_MSG_CLIENTUPDATE_PACKAGE = 41,   // an entity update package
    TEVRA_MSG_REQUESTCREATE = 42,
    TEVRA_MSG_CLIENTGUID = 43,             // u32: the first player GUID of the receiving machine (Tevra_NetworkMessages.h)
    TEVRA_MSG_PLAYERCONNECTED = 44,        // u32: the player GUID (Tevra_NetworkMessages.h)
    TEVRA_MSG_PLAYERDISCONNECTED = 45,     // u32: the player GUID; u32: TEVRA_NDR_* reason (Tevra_NetworkMessages.h)
    TEVRA_MSG_CUTSCENE_REQUESTSTATE = 46,
    TEVRA_MSG_CUTSCENE_PLAY = 47,          // Tevra_CutscenePlayData (Tevra_CutsceneController.h)
    TEVRA_MSG_CUTSCENE_PLAYFROMTIME = 48,  // Tevra_CutscenePlayData
    TEVRA_MSG_CUTSCENE_NOTFOUND = 49,
    TEVRA_MSG_CUTSCENE_SETOPTIONS = 50,    // u32: the option mask
    TEVRA_MSG_HIDDENSTATE = 51,            // u8: non-zero hidden
    TEVRA_MSG_GLASS_BREAKAT = 52,          // f32 u, f32 v
    TEVRA_MSG_GLASS_BREAKWITHIMPULSE = 53, // f32 u, f32 v, f32 strength, f32 x 3 direction
    TEVRA_MSG_GLASS_COPYFROMSERVER = 54,
    TEVRA_MSG_PICKUP_CLIENTUPDATE = 55,
    TEVRA_MSG_PICKUP_COLLECT = 56,         // u32 collector, u32 collect animation, u8 destroy, 3 padding
    TEVRA_MSG_ADVANCEDLIGHT_CREATE = 57,
    TEVRA_MSG_DOOR_CREATE = 58,
    TEVRA_MSG_LIFT_CREATE = 59,
    TEVRA_MSG_SWITCH_CREATE = 60,
    TEVRA_MSG_BEAM_CREATE = 61,
    TEVRA_MSG_MUSIC_PLAY = 62,             // f32 fade time; u8 track; u8 loop flag; u8 volume in 1/128
    TEVRA_MSG_METAMUSIC_START = 63,
    TEVRA_MSG_METAMUSIC_DESTINATION = 64,
    TEVRA_MSG_METAMUSIC_RESUME = 65,
    TEVRA_MSG_REMOTECONSOLE_66 = 66,       // remote console messages, handled by the remote console
    TEVRA_MSG_PLAYER_UPDATEPACKAGE = 67,   // a player's package of movement commands, client half to server half
    TEVRA_MSG_PLAYER_POSITIONACK = 68,     // the host found the player where the package said
    TEVRA_MSG_PLAYER_POSITIONCORRECTION = 69, // the host's body state for the client to replay from
    TEVRA_MSG_REMOTECONSOLE_70 = 70,
    TEVRA_MSG_REMOTECONSOLE_71 = 71,
    TEVRA_MSG_REMOTECONSOLE_72 = 72,
    TEVRA_MSG_REMOTECONSOLE_73 = 73,
    TEVRA_MSG_MULTIPLAYERCOMMS_TALK = 74,     // u32 sender; 256 UTF-16 characters
    TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK = 75, // as 74
    TEVRA_MSG_MULTIPLAYERCOMMS_TELL = 76,     // u32 sender; 256 UTF-16 characters; u32 recipient
    TEVRA_MSG_LOOKAT_SETUP = 77,           // a look-at trigger's setup for its client halves (64 bytes)
    TEVRA_MSG_LOOKAT_COUNTCHANGE = 78,     // s32 old count, s32 new count, to the server half
    TEVRA_MSG_VOICEDATA = 79,
    TEVRA_MSG_TEXTUREANIMATION_STATE = 81,
    TEVRA_MSG_PFX_STARTATAGE = 82,         // f32 age in seconds: a placed particle effect starts that far into its life
    TEVRA_MSG_SKIPCUTSCENES = 83,          // every playing cutscene skips to its end

    TEVRA_MSG_NUM_ENGINE_IDS = 84,
    TEVRA_MSG_FIRST_GAME_ID = 0x8000,
};
