#pragma once
// Tevra_ServerEntity_FMVTrigger (classification 28): a trigger that names a movie. It never fires by itself; a
// trigger message (while active) calls the movie hook with the movie's name and option, then sends its on-trigger
// block. Activate, deactivate and destruct send blocks 0, 1
// and 3 as for any trigger.
//
// Record, after the trigger record (Tevra_ServerEntity_Trigger.h):
//   0  s32 version, 0
//   4  s32 option
//   8  movie name, a chunk string (NUL-terminated, padded to 4 bytes; its own word for no string)
// Another version is refused. Saved state: the trigger's 24 bytes, s32 0, option, the name (an empty string when
// there is none).

#include "Independent/Core/Tevra_String.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

constexpr s32 TEVRA_SERVERENTITY_FMVTRIGGER_VERSION = 0;

class Tevra_ServerEntity_FMVTrigger : public Tevra_ServerEntity_Trigger
{
public:
    using MovieHook = void (*)(const char* pcMovieName, s32 iOption);

    // Made at run time: active, no name, option 0.
    Tevra_ServerEntity_FMVTrigger();
    Tevra_ServerEntity_FMVTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    const Tevra_String& GetMovieName() const { return m_xMovieName; }
    s32 GetOption() const { return m_iOption; }

    // The movie hook, installed by the game at start-up; none installed plays nothing.
    static void SetMovieHook(MovieHook pfnHook);

protected:
    void OnTrigger() override;
    bool ShouldFire() override { return false; }

private:
    Tevra_String m_xMovieName;
    s32 m_iOption = 0;
};
