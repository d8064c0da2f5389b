/*
 * Connects a trigger to a movie player through one hook shared by all these triggers. A trigger
 * event reaches OnTrigger, which calls the hook with the name and option and then fires the
 * trigger's messages. The record methods add a version, the option and the name behind the
 * trigger's own data.
 */
#include "Independent/Entity/Sound/Tevra_ServerEntity_FMVTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
Tevra_ServerEntity_FMVTrigger::MovieHook s_pfnMovieHook = nullptr;
} // namespace

Tevra_ServerEntity_FMVTrigger::Tevra_ServerEntity_FMVTrigger()
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid(), TevraEntityClass_FMVTrigger)
{
}

// The trigger base reads its part from the same stream first, leaving the cursor at this class's
// version.
Tevra_ServerEntity_FMVTrigger::Tevra_ServerEntity_FMVTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_FMVTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, 0, TEVRA_SERVERENTITY_FMVTRIGGER_VERSION, iVersion,
                                         "Unknown chunk version"))
        return;
    s32 iOption = 0;
    Tevra_String xName;
    rxRecord >> iOption >> xName;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // Assigned after the check, so a refused record leaves option 0 and no name.
    m_iOption = iOption;
    m_xMovieName = static_cast<Tevra_String&&>(xName);
}

void Tevra_ServerEntity_FMVTrigger::SetMovieHook(MovieHook pfnHook)
{
    // Passing null removes the hook; OnTrigger then goes straight to Fire.
    s_pfnMovieHook = pfnHook;
}

void Tevra_ServerEntity_FMVTrigger::OnTrigger()
{
    if (s_pfnMovieHook)
        s_pfnMovieHook(m_xMovieName.GetTextOrEmpty(), m_iOption);
    Fire();
}

u32 Tevra_ServerEntity_FMVTrigger::GetChunkBufferSize() const
{
    // The name's bytes with their NUL, padded to a word; the empty string is one word.
    const u32 uNameBytes = (m_xMovieName.GetLength() + 1 + 3) & ~3u;
    // For a five-letter name, (5 + 1 + 3) & ~3 = 8, and the total is 24 + 8 + 8 = 40.
    return Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + 8 + uNameBytes;
}

void Tevra_ServerEntity_FMVTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_FMVTRIGGER_VERSION << m_iOption;
    // A string is written even without text, because the reading constructor expects one after the
    // option.
    if (m_xMovieName.GetText())
        rxCursor << m_xMovieName;
    else
        rxCursor << Tevra_String("");
}
