/*
 * Lists the attached joysticks and reads one selected joystick through SDL into static axis,
 * button and hat values. CreateList takes a snapshot of the devices, Select opens one of them by
 * its instance id, and Update refreshes the values that the getters then return without touching
 * the device. Activity detection is a separate path over the same list: OpenAll, then repeated
 * PollAll, then CloseAll. The handles in the list and the handle of the active joystick are opened
 * and closed independently of each other.
 */
#include "PC/Input/Tevra_PC_Input_Joystick.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_PC_Input.h"

#include <SDL.h>
#include <cmath>
#include <cstring>

namespace
{
// The joystick list.
Tevra_PC_Input_Joystick::ListEntry* s_pxList = nullptr;
// Stops a second CreateList from adding every device again; a joystick attached later is not
// listed until DestroyList has reset this.
bool s_bListCreated = false;
u32 s_uCount = 0;
u8* s_pbDevicesStatus = nullptr; // activity flags, one per record while the devices are open

// The active joystick.
SDL_Joystick* s_pxDevice = nullptr;
// The product identity taken at selection. It outlives the instance id, so FindReplugged can
// recognise the device when it returns.
SDL_JoystickGUID s_xDeviceProduct{};
// Owned: allocated by Select and freed by Release.
char* s_pcProductName = nullptr;
// Points at the constant names below, or is null for a control the device does not have.
const char* s_apcObjectNames[Tevra_PC_Input_Joystick::NUM_OBJECT_SLOTS];
f32 s_afAxes[Tevra_PC_Input_Joystick::NUM_AXES];
u8 s_auButtons[Tevra_PC_Input_Joystick::NUM_BUTTONS];
s32 s_iHat = Tevra_PC_Input_Joystick::HAT_CENTRED;

// SDL's axes 0..7 in their order: X, Y, Z, Rx, Ry, Rz, slider 0, slider 1; their name slot and their place among
// the axis values.
constexpr u32 NUM_SDL_AXES = 8;
constexpr const char* s_apcAxisNames[NUM_SDL_AXES] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                                       "Y Rotation", "Z Rotation", "Slider 0", "Slider 1"};
// Needed because eAxis is ordered differently from SDL: SDL axis 1 (Y) is stored at place 2, and
// axis 6 (slider 0) at place 1.
constexpr Tevra_PC_Input_Joystick::eAxis s_aeAxisValue[NUM_SDL_AXES] = {
    Tevra_PC_Input_Joystick::AXIS_X,  Tevra_PC_Input_Joystick::AXIS_Y,        Tevra_PC_Input_Joystick::AXIS_Z,
    Tevra_PC_Input_Joystick::AXIS_RX, Tevra_PC_Input_Joystick::AXIS_RY,       Tevra_PC_Input_Joystick::AXIS_RZ,
    Tevra_PC_Input_Joystick::AXIS_SLIDER_0, Tevra_PC_Input_Joystick::AXIS_SLIDER_1};
constexpr const char* s_apcButtonNames[Tevra_PC_Input_Joystick::NUM_BUTTONS] = {
    "Button 0", "Button 1", "Button 2",  "Button 3",  "Button 4",  "Button 5",  "Button 6",  "Button 7",
    "Button 8", "Button 9", "Button 10", "Button 11", "Button 12", "Button 13", "Button 14", "Button 15"};
constexpr const char* HAT_NAME = "Hat Switch";

// An owned copy of a name SDL hands out (null, for a device without one, becomes an empty name).
char* CopyText(const char* pcText)
{
    return Tevra_String::Duplicate(pcText ? pcText : "");
}

// The device index of an attached joystick, -1 when it is gone.
s32 FindDeviceIndex(s32 iInstanceID)
{
    // Device indices shift as joysticks come and go, so the index is looked up from the instance
    // id right before each open.
    const s32 iDevices = SDL_NumJoysticks();
    for (s32 i = 0; i < iDevices; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == iInstanceID)
            return i;
    return -1;
}

// An axis of SDL's range (-32768..32767) on the engine's scale (-1000..1000).
s32 AxisReading(s16 iValue)
{
    // A reading of 16384 gives 500, and -32768 works out at -1000.03 and rounds to -1000.
    const long lValue = std::lround(static_cast<f64>(iValue) * Tevra_PC_Input_Joystick::AXIS_RANGE / 32767.0);
    if (lValue < -Tevra_PC_Input_Joystick::AXIS_RANGE)
        return -Tevra_PC_Input_Joystick::AXIS_RANGE;
    return static_cast<s32>(lValue);
}

// The naming step: every control the device has gets its slot's name; controls without a slot stay unnamed.
void NameObjects(SDL_Joystick* pxDevice)
{
    // Cleared first so that a device with fewer controls does not keep names from the one before.
    for (const char*& rpcName : s_apcObjectNames)
        rpcName = nullptr;
    const s32 iAxes = SDL_JoystickNumAxes(pxDevice);
    for (s32 i = 0; i < iAxes && i < static_cast<s32>(NUM_SDL_AXES); ++i)
        s_apcObjectNames[i] = s_apcAxisNames[i];
    const s32 iButtons = SDL_JoystickNumButtons(pxDevice);
    // Button 15 lands in slot 23, the last one before the hat's slot 24, so the limit also
    // protects the hat's name.
    for (s32 i = 0; i < iButtons && i < static_cast<s32>(Tevra_PC_Input_Joystick::NUM_BUTTONS); ++i)
        s_apcObjectNames[Tevra_PC_Input_Joystick::OBJECT_BUTTON_0 + i] = s_apcButtonNames[i];
    if (SDL_JoystickNumHats(pxDevice) > 0)
        s_apcObjectNames[Tevra_PC_Input_Joystick::OBJECT_HAT] = HAT_NAME;
}

void SetNeutral()
{
    for (f32& rfAxis : s_afAxes)
        rfAxis = 0.0f;
    std::memset(s_auButtons, 0, sizeof(s_auButtons));
    // Zero would not do here, since a hat value of 0 means up.
    s_iHat = Tevra_PC_Input_Joystick::HAT_CENTRED;
}

// A device that was unplugged comes back under a new instance id: the active joystick takes up the first attached
// device of the same product.
SDL_Joystick* FindReplugged(s32 iOldInstanceID)
{
    const s32 iDevices = SDL_NumJoysticks();
    for (s32 i = 0; i < iDevices; ++i)
    {
        const SDL_JoystickGUID xProduct = SDL_JoystickGetDeviceGUID(i);
        // The GUID names a kind of device, not a single unit, so another joystick of the same kind
        // also matches. The id test leaves out the old device itself. The caller owns the handle
        // that is returned.
        if (std::memcmp(&xProduct, &s_xDeviceProduct, sizeof(xProduct)) == 0 &&
            SDL_JoystickGetDeviceInstanceID(i) != iOldInstanceID)
            return SDL_JoystickOpen(i);
    }
    return nullptr;
}
} // namespace

bool Tevra_PC_Input_Joystick::CreateList()
{
    if (s_bListCreated)
        return true;
    s_bListCreated = true;
    s_uCount = 0;
    const s32 iDevices = SDL_NumJoysticks();
    for (s32 i = 0; i < iDevices; ++i)
    {
        ListEntry* pxEntry = TEVRA_NEW ListEntry{};
        if (!TEVRA_VERIFY(pxEntry, "failed to create list, so no point trying to fill it!"))
            return false;
        pxEntry->pcName = CopyText(SDL_JoystickNameForIndex(i));
        // The instance id is stored instead of the loop index because the index may mean another
        // device by the time it is opened.
        pxEntry->xGuid.iInstanceID = SDL_JoystickGetDeviceInstanceID(i);
        pxEntry->pDevice = nullptr;
        // New records go to the head.
        pxEntry->pxNext = s_pxList;
        s_pxList = pxEntry;
        ++s_uCount;
    }
    return true;
}

void Tevra_PC_Input_Joystick::DestroyList()
{
    // Must run while the records still exist, since they hold the open handles. The active
    // joystick is not touched.
    CloseAll();
    while (ListEntry* pxEntry = s_pxList)
    {
        s_pxList = pxEntry->pxNext;
        TEVRA_DELETE_ARRAY(pxEntry->pcName);
        TEVRA_DELETE(pxEntry);
    }
    s_uCount = 0;
    s_bListCreated = false;
}

u32 Tevra_PC_Input_Joystick::GetCount()
{
    return s_uCount;
}

// Walks the list from its head. With three devices, index 0 is SDL's device 2 and index 2 is SDL's
// device 0. An index past the end fails the check and gives null.
const Tevra_PC_Input_Joystick::ListEntry* Tevra_PC_Input_Joystick::GetJoystick(u32 uIndex)
{
    const ListEntry* pxEntry = s_pxList;
    for (u32 u = 0; pxEntry && u < uIndex; ++u)
        pxEntry = pxEntry->pxNext;
    if (!TEVRA_VERIFY(pxEntry, "joystick index out of range"))
        return nullptr;
    return pxEntry;
}

const char* Tevra_PC_Input_Joystick::GetJoystickName(u32 uIndex)
{
    // Tested here so that an index out of range gives an empty name without setting off the check
    // in GetJoystick.
    if (uIndex >= s_uCount)
        return "";
    const ListEntry* pxEntry = GetJoystick(uIndex);
    return pxEntry && pxEntry->pcName ? pxEntry->pcName : "";
}

// On failure rxGuid keeps its old value.
bool Tevra_PC_Input_Joystick::GetJoystickGuid(u32 uIndex, Tevra_JoystickGuid& rxGuid)
{
    if (uIndex >= s_uCount)
        return false;
    const ListEntry* pxEntry = GetJoystick(uIndex);
    if (!pxEntry)
        return false;
    rxGuid = pxEntry->xGuid;
    return true;
}

bool Tevra_PC_Input_Joystick::FindJoystickByName(const char* pcName, Tevra_JoystickGuid& rxGuid)
{
    if (!pcName)
        return false;
    for (const ListEntry* pxEntry = s_pxList; pxEntry; pxEntry = pxEntry->pxNext)
    {
        // The match is exact, including case. When two devices share a name, the one nearer the
        // head wins, which is the one reported later.
        if (pxEntry->pcName && std::strcmp(pxEntry->pcName, pcName) == 0)
        {
            rxGuid = pxEntry->xGuid;
            return true;
        }
    }
    return false;
}

bool Tevra_PC_Input_Joystick::OpenAll()
{
    // Only one detection run at a time: the flags must have been released by CloseAll before the
    // devices are opened again.
    if (!TEVRA_VERIFY(!s_pbDevicesStatus, "device status array already allocated"))
        return false;
    // At least one byte is requested, so an empty list still gets an array and null keeps meaning
    // "not open".
    s_pbDevicesStatus = TEVRA_NEW_ARRAY(u8, s_uCount ? s_uCount : 1);
    if (!s_pbDevicesStatus)
        return false;
    for (ListEntry* pxEntry = s_pxList; pxEntry; pxEntry = pxEntry->pxNext)
    {
        if (!TEVRA_VERIFY(!pxEntry->pDevice, "device already initialised"))
            continue;
        // A device that has gone since the list was made keeps a null handle and is skipped by
        // PollAll; the call still succeeds.
        const s32 iDeviceIndex = FindDeviceIndex(pxEntry->xGuid.iInstanceID);
        pxEntry->pDevice = iDeviceIndex >= 0 ? SDL_JoystickOpen(iDeviceIndex) : nullptr;
    }
    return true;
}

void Tevra_PC_Input_Joystick::PollAll()
{
    if (!s_pbDevicesStatus)
        return;
    SDL_JoystickUpdate();
    u32 uIndex = 0;
    // The index advances for skipped records too, so a flag's position matches the index that
    // GetJoystick takes.
    for (const ListEntry* pxEntry = s_pxList; pxEntry; pxEntry = pxEntry->pxNext, ++uIndex)
    {
        SDL_Joystick* pxDevice = static_cast<SDL_Joystick*>(pxEntry->pDevice);
        if (!pxDevice || !SDL_JoystickGetAttached(pxDevice))
            continue;
        // Axes are left out, so moving a stick alone does not mark a device as active.
        bool bActive = false;
        const s32 iButtons = SDL_JoystickNumButtons(pxDevice);
        for (s32 i = 0; i < iButtons && i < static_cast<s32>(NUM_BUTTONS); ++i)
            bActive |= SDL_JoystickGetButton(pxDevice, i) != 0;
        if (SDL_JoystickNumHats(pxDevice) > 0)
            bActive |= !Tevra_PC_Input_Joystick::IsHatCentred(HatFromSdl(SDL_JoystickGetHat(pxDevice, 0)));
        // Flags are set here but not cleared, so a press seen by one poll is still there at later
        // ones.
        if (bActive)
            s_pbDevicesStatus[uIndex] = 1;
    }
}

void Tevra_PC_Input_Joystick::CloseAll()
{
    for (ListEntry* pxEntry = s_pxList; pxEntry; pxEntry = pxEntry->pxNext)
    {
        // SDL counts the opens of a device, so this close does not shut the active joystick when
        // it is also in the list.
        if (pxEntry->pDevice)
            SDL_JoystickClose(static_cast<SDL_Joystick*>(pxEntry->pDevice));
        pxEntry->pDevice = nullptr;
    }
    TEVRA_DELETE_ARRAY(s_pbDevicesStatus);
}

// The array belongs to this class and must not be used after CloseAll.
const u8* Tevra_PC_Input_Joystick::GetActivityFlags()
{
    return s_pbDevicesStatus;
}

bool Tevra_PC_Input_Joystick::Select(const Tevra_JoystickGuid& xGuid)
{
    if (!TEVRA_VERIFY(Tevra_PC_Input::IsDirectInputCreated(),
                      "Tried to set up joystick, but DirectInput has not been initialised."))
        return false;
    // A second selection needs a Release first, otherwise the open handle and the name copy would
    // be overwritten.
    if (!TEVRA_VERIFY(!s_pxDevice, "device already initialised"))
        return false;

    const s32 iDeviceIndex = FindDeviceIndex(xGuid.iInstanceID);
    if (iDeviceIndex < 0)
        return false;
    SDL_Joystick* pxDevice = SDL_JoystickOpen(iDeviceIndex);
    if (!pxDevice)
        return false;
    // The new device stays in a local until the name copy has succeeded, so a failure only has to
    // close it and IsSelected stays false.
    s_pcProductName = CopyText(SDL_JoystickName(pxDevice));
    if (!s_pcProductName)
    {
        SDL_JoystickClose(pxDevice);
        return false;
    }
    NameObjects(pxDevice);
    s_xDeviceProduct = SDL_JoystickGetGUID(pxDevice);
    s_pxDevice = pxDevice;
    return true;
}

void Tevra_PC_Input_Joystick::Release()
{
    if (s_pxDevice)
        SDL_JoystickClose(s_pxDevice);
    s_pxDevice = nullptr;
    TEVRA_DELETE_ARRAY(s_pcProductName);
    for (const char*& rpcName : s_apcObjectNames)
        rpcName = nullptr;
    // Without this the getters would go on returning the last values of the released device.
    SetNeutral();
}

bool Tevra_PC_Input_Joystick::IsSelected()
{
    return s_pxDevice != nullptr;
}

void Tevra_PC_Input_Joystick::Update()
{
    if (!s_pxDevice)
    {
        SetNeutral();
        return;
    }
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(s_pxDevice))
    {
        // The device is gone: neutral values until it is plugged in again, and nothing reported in the frame
        // that takes it up.
        SetNeutral();
        // When nothing suitable is found the old handle is kept, so IsSelected stays true and the
        // search is repeated on the next call.
        if (SDL_Joystick* pxReplugged = FindReplugged(SDL_JoystickInstanceID(s_pxDevice)))
        {
            // The replacement is already open at this point. The object names stay valid because
            // it is the same product.
            SDL_JoystickClose(s_pxDevice);
            s_pxDevice = pxReplugged;
        }
        return;
    }

    // Resets everything first, so a control this device lacks reads as neutral.
    SetNeutral();
    const s32 iAxes = SDL_JoystickNumAxes(s_pxDevice);
    // For example, a raw 16384 becomes 500 on the engine's scale, and the dead zone turns that
    // into 200 / 700, about 0.29.
    for (s32 i = 0; i < iAxes && i < static_cast<s32>(NUM_SDL_AXES); ++i)
        s_afAxes[s_aeAxisValue[i]] = ApplyDeadZone(AxisReading(SDL_JoystickGetAxis(s_pxDevice, i)));
    const s32 iButtons = SDL_JoystickNumButtons(s_pxDevice);
    for (s32 i = 0; i < iButtons && i < static_cast<s32>(NUM_BUTTONS); ++i)
        s_auButtons[i] = SDL_JoystickGetButton(s_pxDevice, i) ? 255 : 0;
    if (SDL_JoystickNumHats(s_pxDevice) > 0)
        s_iHat = HatFromSdl(SDL_JoystickGetHat(s_pxDevice, 0));
}

const char* Tevra_PC_Input_Joystick::GetObjectName(u32 uSlot)
{
    if (uSlot < NUM_OBJECT_SLOTS)
        return s_apcObjectNames[uSlot];
    // Slots 26 to 29 all share the hat's single name. Slot 25 belongs to neither range and fails
    // like other unknown slots.
    if (uSlot >= OBJECT_HAT_UP && uSlot <= OBJECT_HAT_RIGHT_LAST)
        return s_apcObjectNames[OBJECT_HAT];
    TEVRA_FAIL("object enum out of range");
    return nullptr;
}

const char* Tevra_PC_Input_Joystick::GetProductName()
{
    return s_pcProductName ? s_pcProductName : "";
}

u8 Tevra_PC_Input_Joystick::GetButton(u32 uButton)
{
    return uButton < NUM_BUTTONS ? s_auButtons[uButton] : 0;
}

f32 Tevra_PC_Input_Joystick::GetAxis(eAxis eWhich)
{
    return eWhich < NUM_AXES ? s_afAxes[eWhich] : 0.0f;
}

f32 Tevra_PC_Input_Joystick::GetZ()
{
    return s_afAxes[AXIS_Z];
}

f32 Tevra_PC_Input_Joystick::GetRx()
{
    return s_afAxes[AXIS_RX];
}

s32 Tevra_PC_Input_Joystick::GetHat()
{
    return s_iHat;
}

f32 Tevra_PC_Input_Joystick::ApplyDeadZone(s32 iValue)
{
    // Taking the dead zone off before scaling lets the value grow from 0 instead of jumping at the
    // edge: 301 gives about 0.0014, 650 gives 0.5 and 1000 gives 1.
    if (iValue > DEAD_ZONE)
        return static_cast<f32>(iValue - DEAD_ZONE) / static_cast<f32>(AXIS_RANGE - DEAD_ZONE);
    if (iValue < -DEAD_ZONE)
        return static_cast<f32>(iValue + DEAD_ZONE) / static_cast<f32>(AXIS_RANGE - DEAD_ZONE);
    return 0.0f;
}

s32 Tevra_PC_Input_Joystick::HatFromSdl(u8 uHat)
{
    // SDL's diagonals are two direction bits combined, each with its own case. Centred and
    // impossible pairs such as up with down reach the default.
    switch (uHat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return HAT_CENTRED;
    }
}

bool Tevra_PC_Input_Joystick::IsHatCentred(s32 iHat)
{
    // The cast turns -1 into 4294967295, so one comparison catches negative values as well. 36000
    // itself still counts as pointing, and the transfer reads it as up.
    return iHat == 1 || static_cast<u32>(iHat) > 36000;
}
