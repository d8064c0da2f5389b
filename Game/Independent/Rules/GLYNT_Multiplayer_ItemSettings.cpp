/*
 * Stores the multiplayer item options as process-wide values. The three lifetime setters pass
 * through ClampLifetime, so a stored lifetime stays within the limits; GetPickupLifetime then
 * picks the stored value by item number. ApplyDefaults overwrites all the options, so custom
 * values have to be set after it.
 */
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"

namespace
{
using Settings = GLYNT_Multiplayer_ItemSettings;

s32 s_iFlagPickupLifetime = Settings::DEFAULT_PICKUP_LIFETIME;
s32 s_iBallPickupLifetime = Settings::DEFAULT_PICKUP_LIFETIME;
s32 s_iTagPickupLifetime = Settings::DEFAULT_PICKUP_LIFETIME;
bool s_bReturnFlags = true;
bool s_bSeeThroughBallTags = false;

// Both limits are allowed values: 5 and -1 become 10, 900 becomes 600, and 10, 15 and 600 stay as
// they are.
s32 ClampLifetime(s32 iSeconds)
{
    return iSeconds < Settings::MIN_PICKUP_LIFETIME   ? Settings::MIN_PICKUP_LIFETIME
           : iSeconds > Settings::MAX_PICKUP_LIFETIME ? Settings::MAX_PICKUP_LIFETIME
                                                      : iSeconds;
}
} // namespace

// Repeats the start values of the variables above, so the two must change together.
void GLYNT_Multiplayer_ItemSettings::ApplyDefaults()
{
    s_iFlagPickupLifetime = DEFAULT_PICKUP_LIFETIME;
    s_iBallPickupLifetime = DEFAULT_PICKUP_LIFETIME;
    s_iTagPickupLifetime = DEFAULT_PICKUP_LIFETIME;
    s_bReturnFlags = true;
    s_bSeeThroughBallTags = false;
}

void GLYNT_Multiplayer_ItemSettings::SetFlagPickupLifetime(s32 iSeconds)
{
    s_iFlagPickupLifetime = ClampLifetime(iSeconds);
}

void GLYNT_Multiplayer_ItemSettings::SetBallPickupLifetime(s32 iSeconds)
{
    s_iBallPickupLifetime = ClampLifetime(iSeconds);
}

void GLYNT_Multiplayer_ItemSettings::SetTagPickupLifetime(s32 iSeconds)
{
    s_iTagPickupLifetime = ClampLifetime(iSeconds);
}

s32 GLYNT_Multiplayer_ItemSettings::GetFlagPickupLifetime()
{
    return s_iFlagPickupLifetime;
}

s32 GLYNT_Multiplayer_ItemSettings::GetBallPickupLifetime()
{
    return s_iBallPickupLifetime;
}

s32 GLYNT_Multiplayer_ItemSettings::GetTagPickupLifetime()
{
    return s_iTagPickupLifetime;
}

// Both flags share one lifetime. A number outside 2 to 5 takes the default of 15 seconds, whatever
// the setters stored.
s32 GLYNT_Multiplayer_ItemSettings::GetPickupLifetime(s32 iItem)
{
    switch (iItem)
    {
    case ITEM_FLAG_ALPHA:
    case ITEM_FLAG_BRAVO:
        return s_iFlagPickupLifetime;
    case ITEM_BALL:
        return s_iBallPickupLifetime;
    case ITEM_TAG:
        return s_iTagPickupLifetime;
    default:
        return DEFAULT_PICKUP_LIFETIME;
    }
}

void GLYNT_Multiplayer_ItemSettings::SetReturnFlags(bool bOn)
{
    s_bReturnFlags = bOn;
}

bool GLYNT_Multiplayer_ItemSettings::GetReturnFlags()
{
    return s_bReturnFlags;
}

void GLYNT_Multiplayer_ItemSettings::SetSeeThroughBallTags(bool bOn)
{
    s_bSeeThroughBallTags = bOn;
}

bool GLYNT_Multiplayer_ItemSettings::GetSeeThroughBallTags()
{
    return s_bSeeThroughBallTags;
}
