#pragma once
// Entity classifications: the kind of an entity, a 16-bit number shared by its server and client halves. The
// engine's kinds are below 0x8000; the game numbers its own kinds from 0x8000 up. The gaps are numbers the engine
// no longer uses. Level records carry the classification (ENTI chunks), so the values never change.

#include "Independent/Core/Tevra_Types.h"

enum eTevra_EntityClass : u16
{
    TevraEntityClass_NotSet = 0,                 // no classification yet
    TevraEntityClass_TimeTrigger = 1,
    TevraEntityClass_VolumeTrigger = 2,          // the old volume trigger: its level records are refused
    TevraEntityClass_CutsceneController = 3,
    TevraEntityClass_Glass = 6,                  // its server half may exist on a client machine
    TevraEntityClass_StaticObject = 7,
    TevraEntityClass_PickupObject = 8,
    TevraEntityClass_DestructibleLight = 9,
    TevraEntityClass_SplitterBlock = 11,
    TevraEntityClass_CountedTrigger = 13,
    TevraEntityClass_SoundController = 14,
    TevraEntityClass_DirectionalWindSource = 15,
    TevraEntityClass_PointWindSource = 16,
    TevraEntityClass_AdvancedLight = 17,
    TevraEntityClass_Door = 19,
    TevraEntityClass_AdvancedVolumeTrigger = 20,
    TevraEntityClass_Lift = 21,
    TevraEntityClass_DamageVolume = 22,
    TevraEntityClass_SwitchObject = 23,
    TevraEntityClass_MusicTrigger = 24,
    TevraEntityClass_DirectionalWindVolume = 27,
    TevraEntityClass_FMVTrigger = 28,
    TevraEntityClass_DebugObject = 29,
    TevraEntityClass_MessageSniffer = 30,
    TevraEntityClass_MetaMusicTrigger = 31,
    TevraEntityClass_MultiDamageVolume = 32,
    TevraEntityClass_PFX_Effect = 33,
    TevraEntityClass_Template = 34,
    TevraEntityClass_LookAtTrigger = 35,
    TevraEntityClass_ClockTrigger = 36,
    TevraEntityClass_Ragdoll = 37,               // client only
    TevraEntityClass_LogicTrigger = 38,
    TevraEntityClass_ClientVolumeTrigger = 40,
    TevraEntityClass_StartPoint = 41,
    TevraEntityClass_TimelineTrigger = 42,
    TevraEntityClass_EnvTextureAnimControl = 43,
    TevraEntityClass_CountedVolumeTrigger = 44,

    TevraEntityClass_FirstGameClass = 0x8000,
};
