#pragma once
// GLYNT_SkinNames: the skin (by name hash) that each human skin index and each vehicle type uses. An index out of
// range is reported and gives 0.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_SkinNames
{
public:
    static u32 GetHumanSkin(s32 iIndex);
    static u32 GetWheeledVehicleSkin(s32 iIndex);
    static u32 GetHelicopterSkin(s32 iIndex);
    static u32 GetGunTurretSkin(s32 iIndex);
    static u32 GetBoatSkin(s32 iIndex);
};
