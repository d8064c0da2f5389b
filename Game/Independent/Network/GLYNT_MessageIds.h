#pragma once
// The game's message IDs (0x8000 and up; inside a bundle a game ID travels as its offset from 0x8000 in 8 bits,
// so every ID stays below 0x8000 + 172).

#include "Independent/Core/Tevra_Types.h"

enum eGLYNT_MessageId : u16
{
    // Every game physical object (data in GLYNT_PhysicalObjectMessages.h).
    // Actors (data in GLYNT_ActorMessages.h).
    GLYNT_MSG_ACTOR_AI_SIGNAL_A = 0x8007,  // u32 value for the actor's AI
    GLYNT_MSG_ACTOR_AI_SIGNAL_B = 0x8008,  // u32 value for the actor's AI
    GLYNT_MSG_DAMAGE = 0x8009,             // f32 amount
    GLYNT_MSG_ACTOR_CLIENT_VALUE = 0x800B, // u32 value, relayed to the client halves
    GLYNT_MSG_CHECKPOINT_SAVE = 0x800C,    // none: the host asks for a checkpoint save
    GLYNT_MSG_SET_RESISTANCE = 0x800F,     // s32 resistance type
    GLYNT_MSG_SET_HEALTH_PERCENT = 0x8013, // f32 percentage of the health to keep
    GLYNT_MSG_ACTOR_DEACTIVATE = 0x802B,   // none
    GLYNT_MSG_ACTOR_ACTIVATE = 0x802C,     // none
    GLYNT_MSG_CLIENTCREATE = 0x802E,       // a server half's create data, To the client entities
    GLYNT_MSG_USE_REQUEST = 0x8044,        // none; From is the actor
    GLYNT_MSG_ACTION_COMMAND = 0x8045,     // u32 squad command, f32 x, y, z (the position of command 6)
    GLYNT_MSG_PLACE_AT = 0x8046,           // f32 x, y, z, heading
    GLYNT_MSG_NIGHT_VISION = 0x8051,       // u8 on
    GLYNT_MSG_PICKUP_SWAPPED = 0x8090,     // u32 the old weapon type; the host's notice to every client
    GLYNT_MSG_SMOKETRAIL = 0x804A,         // a shell on its way (GLYNT_PFX_SmokeTrail.h); host to clients
    GLYNT_MSG_EXPLOSION = 0x8047,          // the 28-byte explosion record (GLYNT_ExplosionMessage.h); host to clients
    GLYNT_MSG_HEATHAZE_ON = 0x800D,        // none: the level's heat haze rises to 1; host to clients
    GLYNT_MSG_HEATHAZE_OFF = 0x800E,       // none: it falls to 0

    // Scripted-scene nodes (no data); each the host's own: a node refuses another machine's.
    GLYNT_MSG_GAMESCENE_CONTINUE = 0x8001,     // the actor standing at the node may go on
    GLYNT_MSG_GAMESCENE_RELEASE_NODE = 0x8002, // the node lets its actors go, then as continue

    // Level objects (data in StaticObject/GLYNT_StaticObjectRecords.h); each the host's own.
    GLYNT_MSG_TARGETASSIST_ON = 0x8027,        // none: the object becomes an aim-assist zone
    GLYNT_MSG_TARGETASSIST_OFF = 0x8028,       // none
    GLYNT_MSG_DESTROY_STATICOBJECT = 0x8048,   // none: destroyed without a destroyed model
    GLYNT_MSG_REPLACE_STATICOBJECT = 0x8049,   // the 12-byte replace record
    GLYNT_MSG_PICKUP_DISABLEUSE = 0x808F,      // none: the pickup can no longer be used

    // Inventories (data in Game/Independent/Inventory/GLYNT_Inventory_Messages.h).
    GLYNT_MSG_INVENTORY_COLLECT_ITEM = 0x802F,
    GLYNT_MSG_INVENTORY_COLLECT_WEAPON = 0x8030,
    GLYNT_MSG_INVENTORY_CHANGE_WEAPON = 0x8031,
    GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK = 0x8032,
    GLYNT_MSG_INVENTORY_RELOAD_START = 0x8033,
    GLYNT_MSG_INVENTORY_RELOAD = 0x8034,
    GLYNT_MSG_INVENTORY_RELOAD_ACK = 0x8035,
    GLYNT_MSG_INVENTORY_ATTACK_MESSAGE = 0x8036,
    GLYNT_MSG_INVENTORY_SPECIAL_ATTACK = 0x8037,
    GLYNT_MSG_INVENTORY_USE_START = 0x8038,
    GLYNT_MSG_INVENTORY_USE_STOP = 0x8039,
    GLYNT_MSG_INVENTORY_RESET = 0x803A,
    GLYNT_MSG_INVENTORY_MEDIC_START = 0x8089,
    GLYNT_MSG_INVENTORY_MEDIC_STOP = 0x808A,
    GLYNT_MSG_INVENTORY_PICKUP_WEAPON = 0x808B,
    GLYNT_MSG_INVENTORY_REQUEST_ITEM = 0x808C,
    GLYNT_MSG_INVENTORY_GIVE_WEAPON = 0x808D,

    // Players (data in Game/Independent/Player).
    GLYNT_MSG_PLAYER_STATEREQ = 0x8073,          // u8 state, u8 parameter
    GLYNT_MSG_PLAYER_STATESET = 0x8074,          // u8 state [, u8 team-spawn status]
    GLYNT_MSG_PLAYER_RESPAWNACK = 0x8076,        // none
    GLYNT_MSG_PLAYER_SPAWNERRORSET = 0x8077,     // u8 spawn error
    GLYNT_MSG_PLAYER_SPAWNPARAMSSET = 0x8078,    // player info, u16 n, n-byte inventory snapshot
    GLYNT_MSG_PLAYER_SPAWNPARAMSREQ = 0x8079,    // player info
    GLYNT_MSG_PLAYER_DROPFLAGREQ = 0x8086,       // none
    GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED = 0x8088,  // u8 team-spawn status

    // Voting: u32 vote type, target GUID or mission.
    GLYNT_MSG_VOTING_CASTVOTE = 0x803E,
    GLYNT_MSG_VOTING_STARTPLAYERVOTE = 0x803F,
    GLYNT_MSG_VOTING_STARTMAPVOTE = 0x8040,
    GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE = 0x804D, // the 24-byte sequence record, or its compressed form

    // Vehicles and seats.
    GLYNT_MSG_VEHICLE_8041 = 0x8041,
    GLYNT_MSG_VEHICLE_8042 = 0x8042,
    GLYNT_MSG_VEHICLE_ATTACHACTOR = 0x8041,   // u32 actor, u32 seat: the host's word to the client halves
    GLYNT_MSG_VEHICLE_DETACHACTOR = 0x8042,   // u32 actor
    GLYNT_MSG_ATTACH_TO_VEHICLE = 0x8003,     // u32 actor, u32 seat: a level's wiring or the AI seats an actor
    GLYNT_MSG_DETACH_FROM_VEHICLE = 0x8004,   // u32 actor, u32 node to put an AI actor down at (999 none)
    GLYNT_MSG_VEHICLE_ALLOWEXIT = 0x8005,     // none: players may leave
    GLYNT_MSG_VEHICLE_DISALLOWEXIT = 0x8006,  // none
    GLYNT_MSG_VEHICLE_ALLOWENTRY = 0x8017,    // none: players may get in by using the vehicle
    GLYNT_MSG_VEHICLE_DISALLOWENTRY = 0x8018, // none
    GLYNT_MSG_WHEELEDVEHICLE_SOUNDCUE = 0x8012,      // none: a wheeled vehicle plays its sound cue
    GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_ON = 0x8025,   // none: it wrecks in poses 4..6
    GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_OFF = 0x8026,  // none: poses 1..3
    GLYNT_MSG_VEHICLE_ENGINEOFF = 0x8029,            // none
    GLYNT_MSG_VEHICLE_ENGINEON = 0x802A,             // none
    GLYNT_MSG_HELICOPTER_AIFLAGON = 0x8023,          // none: the helicopter's AI switch on
    GLYNT_MSG_HELICOPTER_AIFLAGOFF = 0x8024,         // none: and off

    // Humans (data in Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h).
    GLYNT_MSG_PLAYER_ATTACH_VEHICLE = 0x8043,  // u32 vehicle GUID (999 none), to the player's client halves
    GLYNT_MSG_HUMAN_HIT_REACTION = 0x804B,     // the shove record, or its compressed form
    GLYNT_MSG_HUMAN_DEATH_ANIMATION = 0x804C,  // u32 death animation hash
    GLYNT_MSG_HUMAN_SIGNAL = 0x804E,           // the 16-byte speech request
    GLYNT_MSG_HUMAN_REACTION_LEVEL = 0x804F,   // u32 expression 1..6
    GLYNT_MSG_HUMAN_SHELLSHOCK = 0x8057,       // none
    GLYNT_MSG_HUMAN_SIGNAL_ENDED = 0x8058,     // u32 status, u32 speech partner
    // A speaker's report to the conversation that made it speak (a human's, above, or a loudspeaker's through its
    // server half): s32 code, u32 conversation GUID. Only the host's own client halves send it.
    GLYNT_MSG_DIALOGUE_STATUS = 0x8058,
    // Makes an NPC speak a scripted line (u32 line, u32 word, f32 strength).
    GLYNT_MSG_PLAY_SCRIPTED_DIALOGUE = 0x800A,
    GLYNT_MSG_ARMOURY_TAKEWEAPONS = 0x8059,    // three s32 weapon types: the loadout a player took at an armoury
    GLYNT_MSG_PLAYER_RESPAWNREQ = 0x8075,      // the respawn request (position, orientation, posture, inventory)
    GLYNT_MSG_PLAYER_REVEALSET = 0x8087,       // f32 x, y, z: where a camper was seen
    GLYNT_MSG_HUMAN_FOOTSTEP = 0x808E,         // u8 game material type
    GLYNT_MSG_NPC_CLEAR_SCAN_MARK = 0x8091,    // none
    GLYNT_MSG_HOVERCAM_REQUEST = 0x80A0,       // none: a player's machine asks its server player to launch or recall
    GLYNT_MSG_HOVERCAM_SET = 0x80A1,           // u32 the player's hover camera (999: none), to the player's machine
    GLYNT_MSG_PLAYER_TASKS = 0x80A2,           // the player's intelligence and timed work, to the player's machine

    // The connection: the join handshake, terminations and map changes.
    GLYNT_MSG_CLIENT_TERMINATED = 0x805A,  // u32 reason [, u32 value]
    GLYNT_MSG_NEW_MISSION = 0x805B,        // u8 unused, u8 the next game mode
    GLYNT_MSG_JOINGAME_CLIENTREQ = 0x805C, // the join block of the client's local players
    GLYNT_MSG_JOINGAME_SERVERACK = 0x805D, // the core-data network chunk, then the join block
    GLYNT_MSG_JOINGAME_RETRYREQ = 0x805E,  // u8 reason (102: busy, try again)

    // The game's rule state, clock, settings and speed, kept in step by the server.
    GLYNT_MSG_GAME_RESTART = 0x8067,     // the core-data network chunk
    GLYNT_MSG_GAME_CLOCKREQ = 0x8068,    // none
    GLYNT_MSG_GAME_CLOCKSET = 0x8069,    // f32 the game time at which the game clock started
    GLYNT_MSG_GAME_STATEREQ = 0x806A,    // none
    GLYNT_MSG_GAME_STATESET = 0x806B,    // u8 rule state [, the 4-byte mission outcome in Debriefing]
    GLYNT_MSG_GAME_SETTINGSREQ = 0x806C, // none; From is the answer's recipient (a client gets it itself)
    GLYNT_MSG_GAME_SETTINGSSET = 0x806D, // the core-data network chunk
    GLYNT_MSG_GAME_SPEEDREQ = 0x806E,    // none
    GLYNT_MSG_GAME_SPEEDSET = 0x806F,    // u8 game speed in percent
    GLYNT_MSG_GAME_RESERVED_8070 = 0x8070, // sent by nothing
    GLYNT_MSG_GAME_RESERVED_8071 = 0x8071, // sent by nothing

    // The host's word to a local player's controller (data in GLYNT_ControllerEntity_Messages.h).
    GLYNT_MSG_HUD_NOTICE = 0x8016,          // u32 value shown by the HUD for 5 s
    GLYNT_MSG_VOTING_MESSAGE = 0x803C,      // a wide text, NUL-terminated
    GLYNT_MSG_PLAYER_BREATH = 0x8050,       // f32 breath, u8 swimming, 3 padding
    GLYNT_MSG_PLAYER_KILLEDBY = 0x8052,     // u32 the killer's GUID
    GLYNT_MSG_PLAYER_EXPLOSIONSHOCK = 0x8053, // none
    GLYNT_MSG_PLAYER_PUSH = 0x8054,         // f32 dx, dz, strength
    GLYNT_MSG_PLAYER_SOUND_8055 = 0x8055,   // none: sound 1522
    GLYNT_MSG_PLAYER_HEALTHRAISED = 0x8056, // none
    GLYNT_MSG_MESSAGEBOX = 0x8066,          // a message box for the player

    // The player state machine: the client's requests and the host's word (data in GLYNT_PlayerState_Client.h).

    // Voice chat state and the network-condition settings.
    GLYNT_MSG_VOICE_SYSTEMSTATE = 0x807A,
    GLYNT_MSG_VOICE_RESERVED_807B = 0x807B,
    GLYNT_MSG_VOICE_PLAYERSTATE = 0x807C,
    GLYNT_MSG_VOICE_FIRST_DATA = 0x807D, // 0x807D .. 0x8081
    GLYNT_MSG_VOICE_LAST_DATA = 0x8081,
    GLYNT_MSG_NETSIM_FIRST = 0x8082,
    GLYNT_MSG_NETSIM_LAST = 0x8083,
    GLYNT_MSG_NETSIM_REQUEST = GLYNT_MSG_NETSIM_FIRST,  // none: a client asks for the host's settings
    GLYNT_MSG_NETSIM_SETTINGS = GLYNT_MSG_NETSIM_LAST,  // u32 settings word (GLYNT_InternetSimulation)

    // The mission's outcome decided on the host (data in GLYNT_Objective_System.h).
    GLYNT_MSG_OBJECTIVE_CONDITION = 0x80A6,
    GLYNT_MSG_PROGRESS_DISPLAY = 0x80A7, // the progress display of a player's machine (GLYNT_ProgressDisplay.h)
};
