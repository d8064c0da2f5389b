#pragma once
// The system mouse, read as a buffer of events like an exclusive device: the window's pump queues SDL's mouse
// events here (at most 64 between two reads; further ones mark an overflow), and each frame's input transfer
// reads them into button key events and movement counts. The movement read in one frame becomes the speed
// reported in the next: speed = counts x frame rate.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Mouse
{
public:
    static constexpr u32 BUFFER_SIZE = 64;
    static constexpr u32 NUM_BUTTONS = 5;
    static constexpr u32 FIRST_BUTTON_CODE = 425; // buttons 0..4 report 425..429
    static constexpr u32 WHEEL_UP_CODE = 430;
    static constexpr u32 WHEEL_DOWN_CODE = 431;

    // One buffered event: a movement along X or Y, a wheel movement, or a button (bit 7 of the data: pressed).
    enum class eField : u8
    {
        X,
        Y,
        Wheel,
        Button,
    };
    struct Event
    {
        eField eWhat;
        u8 uButton; // 0..4 for a button event
        s32 iData;
    };

    // Sets the mouse up (relative movement, no pointer over the window); false without the device layer.
    static bool Initialise();
    static void Shutdown();
    static bool IsInitialised();
    // While the mouse is set up and captured it belongs to the game: relative movement, no pointer. A dialog
    // releases it and captures it again afterwards.
    static void SetCaptured(bool bCaptured);

    // First step of each transfer: the counts read since the last call become the speed (counts per second).
    static void UpdateSpeed(f32 fFrameRate);
    // Later in the same transfer: reads the buffered events into key events and movement; dx and dy are the
    // movement counted in this read.
    static void Read(s32& riDx, s32& riDy);

    static f32 GetSpeedX();
    static f32 GetSpeedY();

    // With the buttons swapped, button 0 reports 426 and button 1 reports 425. A change releases both codes.
    static void SetButtonsSwapped(bool bSwapped);
    static bool AreButtonsSwapped();

    // The pump's side: queues an event for the next read; beyond 64 events the buffer overflows and the next
    // read takes the buttons' immediate state instead of the lost events.
    static void QueueEvent(const Event& xEvent);
    // Drops the buffered events and the counts.
    static void Clear();
};
