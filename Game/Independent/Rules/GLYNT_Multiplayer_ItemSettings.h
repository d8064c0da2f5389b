#pragma once
// The host's options for the multiplayer items: how long a dropped flag, ball or tag lies as a pickup before it
// goes back to its bay, whether players may return flags, and whether dropped tags and balls show through
// walls. Process-wide; every multiplayer game starts from the defaults,
// and the console changes them.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Multiplayer_ItemSettings
{
public:
    static constexpr s32 DEFAULT_PICKUP_LIFETIME = 15; // seconds
    static constexpr s32 MIN_PICKUP_LIFETIME = 10;
    static constexpr s32 MAX_PICKUP_LIFETIME = 600;

    // The carried items by the numbers the player states use: 2 and 3 the flags, 4 the ball, 5 the tag.
    enum eItem : s32
    {
        ITEM_FLAG_ALPHA = 2,
        ITEM_FLAG_BRAVO = 3,
        ITEM_BALL = 4,
        ITEM_TAG = 5,
    };

    // Every option back to its multiplayer default.
    static void ApplyDefaults();

    // Lifetimes in seconds, kept within 10..600.
    static void SetFlagPickupLifetime(s32 iSeconds);
    static void SetBallPickupLifetime(s32 iSeconds);
    static void SetTagPickupLifetime(s32 iSeconds);
    static s32 GetFlagPickupLifetime();
    static s32 GetBallPickupLifetime();
    static s32 GetTagPickupLifetime();
    // The lifetime of a carried item's pickup (the default for any other item).
    static s32 GetPickupLifetime(s32 iItem);

    static void SetReturnFlags(bool bOn);
    static bool GetReturnFlags();
    static void SetSeeThroughBallTags(bool bOn);
    static bool GetSeeThroughBallTags();
};
