#pragma once
// Game controllers: the list of attached joysticks, one active joystick read every frame (8 axes with a 30% dead
// zone, 16 buttons, the first point-of-view hat), and activity detection for choosing a controller by pressing on
// it. Joysticks are SDL's; their axes are read on DirectInput's scale (-1000..1000) and the hat in hundredths of a
// degree clockwise from up, -1 when centred.
//
// A joystick's controls have name slots: 0 X axis, 1 Y, 2 Z, 3 Rx, 4 Ry, 5 Rz, 6 and 7 sliders 0 and 1 (SDL's
// axes 0..7 in that order), 8..23 buttons 0..15, 24 the first hat. Buttons from 16 on have no slot.

#include "Independent/Core/Tevra_Types.h"

// Names one attached device for as long as it stays attached (SDL's instance id).
struct Tevra_JoystickGuid
{
    s32 iInstanceID = -1;
};

class Tevra_PC_Input_Joystick
{
public:
    static constexpr u32 NUM_OBJECT_SLOTS = 25;
    static constexpr u32 NUM_AXES = 8;
    static constexpr u32 NUM_BUTTONS = 16;
    static constexpr s32 AXIS_RANGE = 1000;
    static constexpr s32 DEAD_ZONE = 300;
    static constexpr s32 HAT_CENTRED = -1;

    // The axis values in the order the device reports them.
    enum eAxis : u32
    {
        AXIS_X,
        AXIS_SLIDER_0,
        AXIS_Y,
        AXIS_SLIDER_1,
        AXIS_Z,
        AXIS_RX,
        AXIS_RY,
        AXIS_RZ,
    };

    enum eObjectSlot : u32
    {
        OBJECT_X_AXIS = 0,
        OBJECT_Y_AXIS = 1,
        OBJECT_Z_AXIS = 2,
        OBJECT_RX_AXIS = 3,
        OBJECT_RY_AXIS = 4,
        OBJECT_RZ_AXIS = 5,
        OBJECT_SLIDER_0 = 6,
        OBJECT_SLIDER_1 = 7,
        OBJECT_BUTTON_0 = 8,
        OBJECT_HAT = 24,
        OBJECT_HAT_UP = 26, // the four hat directions, named by the hat
        OBJECT_HAT_RIGHT_LAST = 29,
    };

    // One record of the joystick list.
    struct ListEntry
    {
        char* pcName;            // the product name (owned copy)
        Tevra_JoystickGuid xGuid;
        void* pDevice;           // the open device during activity detection, else null
        ListEntry* pxNext;
    };

    // The list, made once at input start-up; index 0 is the device the system reported last.
    static bool CreateList();
    static void DestroyList();
    static u32 GetCount();
    static const ListEntry* GetJoystick(u32 uIndex);
    static const char* GetJoystickName(u32 uIndex); // "" when there is none
    static bool GetJoystickGuid(u32 uIndex, Tevra_JoystickGuid& rxGuid);
    static bool FindJoystickByName(const char* pcName, Tevra_JoystickGuid& rxGuid);

    // Activity detection: opens every listed device, sets a flag for each one with a button down or its hat off
    // centre, and closes them again.
    static bool OpenAll();
    static void PollAll();
    static void CloseAll();
    static const u8* GetActivityFlags(); // one byte per list record, null when not open

    // The active joystick.
    static bool Select(const Tevra_JoystickGuid& xGuid);
    static void Release();
    static bool IsSelected();
    // Reads the active joystick; without one, or when the read fails, every value is neutral.
    static void Update();

    static const char* GetObjectName(u32 uSlot);
    static const char* GetProductName();
    static u8 GetButton(u32 uButton);  // 0 or 255
    static f32 GetAxis(eAxis eWhich);  // -1..1 after the dead zone
    static f32 GetZ();
    static f32 GetRx();
    static s32 GetHat();               // hundredths of a degree, -1 when centred

    // An axis reading of -1000..1000 on the engine's scale: 0 within 300 of the centre, full range -1..1 beyond.
    static f32 ApplyDeadZone(s32 iValue);
    // The hat value of SDL's hat bits.
    static s32 HatFromSdl(u8 uHat);
    // A hat value that points nowhere: -1 (read as above 36000) or, as the transfer has always read it, 1.
    static bool IsHatCentred(s32 iHat);
};
