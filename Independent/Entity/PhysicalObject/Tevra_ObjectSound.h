#pragma once
// The one sound a door or a lift plays at a time on a client: started at the object's place with the sound's own
// radii, following the object while it plays, and given up once it has finished.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

namespace Tevra_ObjectSound
{
// Sound ID 0 is none: nothing changes. Otherwise the sound playing now is destroyed and the new one started.
void Play(s32& riHandle, u32 uSoundID, const Tevra_Vector_3& xPosition, bool bLooping);
// True while the held sound plays (it is moved to the position); a sound that has ended is released.
bool Follow(s32& riHandle, const Tevra_Vector_3& xPosition);
// Stops and releases the held sound.
void Stop(s32& riHandle);
} // namespace Tevra_ObjectSound
