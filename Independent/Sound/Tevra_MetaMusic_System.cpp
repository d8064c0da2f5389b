/*
 * Leads music through the steps of a track: intro, loops, transitions between loops, and outro.
 * The requests (PlayTrack, ChangeDestination, StopTrack) mostly edit a queue of coming steps in
 * the shared s_xMeta. Update watches the music player, works out when the playing file may be
 * left, and calls Advance, which takes steps off the queue until one has a file and starts it.
 * Tracks must be loaded before they can be requested, since steps refer to them by index. Pauses
 * hold Update still, while host messages and saved games go through the same queue.
 */
#include "Independent/Sound/Tevra_MetaMusic_System.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Chunk_MetaMusic.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_MusicMessages.h"

namespace
{
using MetaMusic = Tevra_MetaMusic_System;

// An immediate entry starts at the next bar line of the playing loop; any other waits for the
// playing file to near its end.
struct QueueEntry
{
    s32 m_iTrackIndex;
    s32 m_eState;
    bool m_bImmediate;
};

// One step: a track and its state, -1 and -1 for none.
struct Item
{
    s32 iTrack;
    s32 eState;
};
constexpr Item NO_ITEM = {-1, TEVRA_METAMUSIC_STATE_NONE};

// The loop each state leads to (the intro: the track's default state, -2 here) and its outro (the intro: that of
// the default state).
constexpr s32 s_aeLeadsTo[TEVRA_METAMUSIC_NUM_STATES] = {-2, -1, -1, -1, 4, 7, 10, 7, 4, 10, 10, 4, 7};
// A transition takes the outro of the loop it leads to: state 5 leads to loop 7, so both have
// outro 2. An outro is its own outro.
constexpr s32 s_aeOutro[TEVRA_METAMUSIC_NUM_STATES] = {-2, 1, 2, 3, 1, 2, 3, 2, 1, 3, 3, 1, 2};
constexpr f32 BAR_LINE_TOLERANCE = 0.05f;   // a step this close past a bar line starts at once
// Used only by the assertion in TrackLength; nothing is cut to this length.
constexpr f32 MAX_TRACK_LENGTH = 10000.0f;

// All state of the music logic. The current track, state and file hash change together: Advance
// sets them and Forget clears them.
struct MetaMusicState
{
    std::vector<Tevra_MetaMusic_Track> xTracks;
    s32 iCurrentTrack = -1;
    s32 eCurrentState = TEVRA_METAMUSIC_STATE_NONE;
    // The last track asked for by PlayTrack. Forget leaves it alone, so a resume message can start
    // it again after the music has ended.
    s32 iRequestedTrack = -1;
    // Hash of the path given to the player, 0 for none. Update compares it with the player's own
    // to notice that other music has been started.
    u32 uCurrentFileHash = 0;
    // Play position in the current file at which the next step starts; negative while it is not
    // worked out.
    f32 fSwitchTime = -1.0f;
    // Position at the last look. A smaller position now means that a looping file has started
    // over.
    f32 fLastPosition = 0.0f;
    // Time spent in loops since the last request or non-looping step, held against the track's
    // maximum loop time.
    f32 fLoopTime = 0.0f;
    // A ring: the entries start at iQueueHead and wrap round the end of the array, so they are
    // reached through Entry.
    QueueEntry axQueue[MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE] = {};
    s32 iQueueHead = 0;
    s32 iQueueCount = 0;
    // Pauses and stops share this count, and each needs its own PopMusicPause.
    s32 iPauseCount = 0;
    // True when the player is merely paused, false when it was stopped; this decides whether the
    // last pop resumes or restarts the music.
    bool bPausedMusic = false;
};
MetaMusicState s_xMeta;

bool IsValidTrack(s32 iTrack)
{
    return iTrack >= 0 && iTrack < static_cast<s32>(s_xMeta.xTracks.size());
}

bool IsValidState(s32 eState)
{
    return eState >= 0 && eState < TEVRA_METAMUSIC_NUM_STATES;
}

// Position 0 is the next step. With the head in the last slot, position 1 wraps to slot 0.
// Negative positions are not handled here; ItemAt takes those.
QueueEntry& Entry(s32 iPosition)
{
    return s_xMeta.axQueue[(s_xMeta.iQueueHead + iPosition) % MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE];
}

// Keeps the first iCount entries; a larger count changes nothing. The switch time belongs to the
// head entry, so it is dropped only when no entry is left. A step queued after that gets a time of
// its own.
void TruncateQueue(s32 iCount)
{
    if (iCount < s_xMeta.iQueueCount)
        s_xMeta.iQueueCount = iCount < 0 ? 0 : iCount;
    if (s_xMeta.iQueueCount == 0)
        s_xMeta.fSwitchTime = -1.0f;
}

// A full queue asserts and the new step is lost; the entries already there stay.
void Enqueue(s32 iTrack, s32 eState, bool bImmediate)
{
    if (!TEVRA_VERIFY(s_xMeta.iQueueCount < MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE, "Queue too long"))
        return;
    // The count goes up first, as the new slot is the last position counted.
    ++s_xMeta.iQueueCount;
    Entry(s_xMeta.iQueueCount - 1) = QueueEntry{iTrack, eState, bImmediate};
}

// The switch time is left as it was, which serves the one caller: PopMusicPause calls Advance
// straight after, and that resets it.
void EnqueueFront(s32 iTrack, s32 eState, bool bImmediate)
{
    if (!TEVRA_VERIFY(s_xMeta.iQueueCount < MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE, "Queue too long"))
        return;
    // Steps back one slot. Adding the size before taking 1 off keeps the left side of the modulo
    // from going negative when the head is 0.
    s_xMeta.iQueueHead = (s_xMeta.iQueueHead + MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE - 1) %
                         MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE;
    ++s_xMeta.iQueueCount;
    Entry(0) = QueueEntry{iTrack, eState, bImmediate};
}

// The queue must not be empty; Advance checks the count before each call.
QueueEntry PopFront()
{
    const QueueEntry xEntry = Entry(0);
    s_xMeta.iQueueHead = (s_xMeta.iQueueHead + 1) % MetaMusic::TEVRA_METAMUSIC_MAX_QUEUE;
    --s_xMeta.iQueueCount;
    if (s_xMeta.iQueueCount == 0)
        s_xMeta.fSwitchTime = -1.0f;
    return xEntry;
}

// Position -1 is the current item, 0 .. count - 1 the queue.
Item ItemAt(s32 iPosition)
{
    if (iPosition < 0)
        return Item{s_xMeta.iCurrentTrack, s_xMeta.eCurrentState};
    const QueueEntry& rxEntry = Entry(iPosition);
    return Item{rxEntry.m_iTrackIndex, rxEntry.m_eState};
}

// With an empty queue the position is -1, so this gives the current item: the step at which the
// music will end up as things stand.
Item LastItem()
{
    return ItemAt(s_xMeta.iQueueCount - 1);
}

// Clears the current step only. The player keeps playing and the queue keeps its entries.
void Forget()
{
    s_xMeta.iCurrentTrack = -1;
    s_xMeta.eCurrentState = TEVRA_METAMUSIC_STATE_NONE;
    s_xMeta.uCurrentFileHash = 0;
}

bool HasFiles(s32 iTrack, s32 eState)
{
    return IsValidTrack(iTrack) && IsValidState(eState) && s_xMeta.xTracks[iTrack].m_axStates[eState].m_iFileCount != 0;
}

// A bad track or state gives a default entry, so callers can read a fade time without checking
// first.
const Tevra_MetaMusic_StateEntry& StateEntry(s32 iTrack, s32 eState)
{
    static const Tevra_MetaMusic_StateEntry s_xNone;
    if (!IsValidTrack(iTrack) || !IsValidState(eState))
        return s_xNone;
    return s_xMeta.xTracks[iTrack].m_axStates[eState];
}

// The loop a step leads to; -1 for an outro.
s32 LeadsTo(s32 iTrack, s32 eState)
{
    if (!IsValidState(eState))
        return -1;
    // The table holds only a placeholder for the intro, because its loop depends on the track.
    if (eState == TEVRA_METAMUSIC_STATE_INTRO)
        return IsValidTrack(iTrack) ? s_xMeta.xTracks[iTrack].m_eDefaultState : -1;
    return s_aeLeadsTo[eState];
}

// The file a step plays, or none.
const Tevra_MetaMusic_File* GetRandomFile(s32 iTrack, s32 eState)
{
    if (!HasFiles(iTrack, eState))
        return nullptr;
    const Tevra_MetaMusic_Track& rxTrack = s_xMeta.xTracks[iTrack];
    const Tevra_MetaMusic_StateEntry& rxEntry = rxTrack.m_axStates[eState];
    // Picks evenly spaced by remainder within the state's own run of files: with first file 4,
    // count 3 and a random value of 11, 11 >> 1 is 5, 5 % 3 is 2, and file 6 is played.
    const s32 iIndex = rxEntry.m_iFirstFile + static_cast<s32>((Tevra_Random::Next() >> 1) %
                                                                static_cast<u32>(rxEntry.m_iFileCount));
    // The reader checked every state's files against the file list; this holds for loaded tracks.
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<s32>(rxTrack.m_xFiles.size()),
                      "iIndex>=0 && iIndex<m_iNumberOfFiles"))
        return nullptr;
    const Tevra_MetaMusic_File& rxFile = rxTrack.m_xFiles[iIndex];
    // An entry without a path counts as no file, so Advance goes on to the next step.
    return rxFile.m_xPath.empty() ? nullptr : &rxFile;
}

// Says whether the player itself repeats the file. A loop with several files on a random-loop
// track is played once per pick instead, and Advance queues the same state again to pick anew.
bool ShouldLoop(s32 iTrack, s32 eState)
{
    if (!MetaMusic::IsLoopingState(eState) || !IsValidTrack(iTrack))
        return false;
    const Tevra_MetaMusic_Track& rxTrack = s_xMeta.xTracks[iTrack];
    return (rxTrack.m_uFlags & Tevra_MetaMusic_Track::TEVRA_METAMUSIC_TRACK_RANDOM_LOOP_FILES) == 0 ||
           rxTrack.m_axStates[eState].m_iFileCount <= 1;
}

f32 TrackLength()
{
    const f32 fLength = Tevra_Music::GetCurrentTrackLength();
    TEVRA_ASSERT(fLength < MAX_TRACK_LENGTH,
                 "Unexpectedly long track length... being played as looping when it shouldn't be?");
    return fLength;
}

// Chooses which entry's fade time a change uses. Starting from silence or cutting to another track
// takes the new track's intro fade-in. Leaving a loop within a track takes a fade-in of the step
// to come. A step that plays to its end takes its own fade-out, and a track that ends takes the
// fade-out of its outro.
f32 GetTransitionTime(Item xCurrent, Item xNext, bool bImmediate)
{
    if (xCurrent.iTrack < 0)
        return xNext.iTrack < 0 ? 0.0f : StateEntry(xNext.iTrack, TEVRA_METAMUSIC_STATE_INTRO).m_fFadeInTime;
    if (xCurrent.iTrack == xNext.iTrack)
    {
        const bool bCurrentLoops = MetaMusic::IsLoopingState(xCurrent.eState);
        const bool bNextLoops = MetaMusic::IsLoopingState(xNext.eState);
        if (bCurrentLoops && bNextLoops)
        {
            // Two different loops are joined by their transition, so going from 4 to 10 uses the
            // fade-in of state 6.
            const s32 eBetween = xCurrent.eState == xNext.eState
                                     ? xCurrent.eState
                                     : MetaMusic::GetTransionState(xCurrent.eState, xNext.eState);
            return StateEntry(xNext.iTrack, eBetween).m_fFadeInTime;
        }
        if (bCurrentLoops)
            return StateEntry(xNext.iTrack, xNext.eState).m_fFadeInTime;
        if (bImmediate)
        {
            TEVRA_ASSERT(!bNextLoops, "Not expecting an immediate transition to a looping state");
            return StateEntry(xNext.iTrack, xNext.eState).m_fFadeInTime;
        }
        return StateEntry(xCurrent.iTrack, xCurrent.eState).m_fFadeOutTime;
    }
    if (xNext.iTrack >= 0 && bImmediate)
        return StateEntry(xNext.iTrack, TEVRA_METAMUSIC_STATE_INTRO).m_fFadeInTime;
    // Also used when nothing follows, which is how Advance gets the fade for stopping.
    return StateEntry(xCurrent.iTrack, MetaMusic::GetOutroState(xCurrent.iTrack, xCurrent.eState)).m_fFadeOutTime;
}

// A looping file can be left at any time. One that ends needs enough left for the fade: at 57 of
// 60 seconds a 2-second fade still fits, at 59 it does not.
bool CanTransitionNow(Item xNext, bool bImmediate)
{
    if (Tevra_Music::GetCurrentTrackNameHash() == 0 || Tevra_Music::IsCurrentTrackLooping())
        return true;
    const f32 fLeft = TrackLength() - Tevra_Music::GetCurrentTrackPosition();
    return fLeft >= GetTransitionTime(Item{s_xMeta.iCurrentTrack, s_xMeta.eCurrentState}, xNext, bImmediate);
}

void Advance()
{
    // Taken before anything is popped. The first entry's flag governs the change even when that
    // entry has no files and is passed over; ComputeSwitchTime follows the same rule.
    const bool bImmediate = s_xMeta.iQueueCount == 0 || Entry(0).m_bImmediate;
    const Item xCurrent{s_xMeta.iCurrentTrack, s_xMeta.eCurrentState};
    const Tevra_MetaMusic_File* pxFile = nullptr;
    Item xNext = NO_ITEM;
    // Steps without files are passed over, so a track with no intro starts directly in its loop.
    while (s_xMeta.iQueueCount > 0 && !pxFile)
    {
        const QueueEntry xEntry = PopFront();
        xNext = Item{xEntry.m_iTrackIndex, xEntry.m_eState};
        pxFile = GetRandomFile(xNext.iTrack, xNext.eState);
    }
    // Nothing queued has a file: the music fades out and the current step is forgotten.
    if (!pxFile)
    {
        Tevra_Music::StopMusic(GetTransitionTime(xCurrent, NO_ITEM, bImmediate));
        Forget();
        s_xMeta.fLoopTime = 0.0f;
        s_xMeta.fSwitchTime = -1.0f;
        return;
    }
    f32 fTime = GetTransitionTime(xCurrent, xNext, bImmediate);
    // A file that does not loop will end by itself, so the fade is held to what is left of it.
    // With a 2-second fade and 1.5 seconds left it takes 1.5, and it never goes below 0.
    if (Tevra_Music::GetCurrentTrackNameHash() != 0 && !Tevra_Music::IsCurrentTrackLooping())
    {
        const f32 fLeft = TrackLength() - Tevra_Music::GetCurrentTrackPosition();
        fTime = fTime < fLeft ? fTime : fLeft;
        fTime = fTime > 0.0f ? fTime : 0.0f;
    }
    s_xMeta.iCurrentTrack = xNext.iTrack;
    s_xMeta.eCurrentState = xNext.eState;
    s_xMeta.fSwitchTime = -1.0f;
    // Must be made in the same way as the player's own name hash, or Update would take this file
    // for someone else's.
    s_xMeta.uCurrentFileHash = Tevra_HashName(pxFile->m_xPath.c_str());
    // Track and file volumes multiply and the product is held to 0..1: 0.8 x 1.5 gives 1.2 and
    // plays at 1.
    const f32 fVolume = s_xMeta.xTracks[xNext.iTrack].m_fVolume * pxFile->m_fVolume;
    const bool bLoop = ShouldLoop(xNext.iTrack, xNext.eState);
    Tevra_Music::PlayMusicFile(pxFile->m_xPath.c_str(), fVolume < 0.0f ? 0.0f : (fVolume > 1.0f ? 1.0f : fVolume),
                               bLoop, fTime);
    // The player will not repeat this file, so the same state is queued to follow it. Steps
    // already waiting come first, and the entry is not immediate, so the file plays out.
    if (MetaMusic::IsLoopingState(xNext.eState) && !bLoop && s_xMeta.iQueueCount == 0)
        Enqueue(xNext.iTrack, xNext.eState, false);
}

// The switch time of the next step, from the play position.
void ComputeSwitchTime(f32 fPosition)
{
    // Looks for the step Advance will really start, past those without files. If there is none,
    // the change is a stop and is timed as one.
    Item xNext = NO_ITEM;
    for (s32 i = 0; i < s_xMeta.iQueueCount; ++i)
        if (HasFiles(Entry(i).m_iTrackIndex, Entry(i).m_eState))
        {
            xNext = ItemAt(i);
            break;
        }
    const bool bImmediate = Entry(0).m_bImmediate;
    const f32 fTime = GetTransitionTime(Item{s_xMeta.iCurrentTrack, s_xMeta.eCurrentState}, xNext, bImmediate);
    const f32 fLength = TrackLength();
    if (bImmediate)
    {
        // A bar length of 0 means no tempo, or a state that is not a loop; the switch is then due
        // at the present position.
        const f32 fBar = MetaMusic::GetBarLength(s_xMeta.iCurrentTrack, s_xMeta.eCurrentState);
        f32 fSwitch = fPosition;
        if (fBar > 0.0f)
        {
            // Rounds down to the last bar line and takes the next one unless that line has only
            // just passed. With 2-second bars, position 5.3 gives 4 and then 6, while 4.03 is
            // within the tolerance and stays at 4.
            fSwitch = static_cast<f32>(static_cast<s32>(fPosition / fBar)) * fBar;
            if (fPosition - fSwitch > BAR_LINE_TOLERANCE)
                fSwitch += fBar;
        }
        // A file that ends cannot wait for a bar line beyond its fade: with length 6.5 and a fade
        // of 1, a switch at 6 is moved to 5.5.
        if (!Tevra_Music::IsCurrentTrackLooping() && fLength > 0.0f && fLength - fTime < fSwitch)
            fSwitch = fLength - fTime;
        s_xMeta.fSwitchTime = fSwitch;
    }
    else if (fLength > 0.0f)
        s_xMeta.fSwitchTime = fLength - fTime;
    // Position left from an earlier file could be larger than this one and look like a wrap to
    // Update.
    s_xMeta.fLastPosition = fPosition;
}

void EmptyQueue()
{
    s_xMeta.iQueueCount = 0;
    s_xMeta.iQueueHead = 0;
    s_xMeta.fSwitchTime = -1.0f;
}

// Leaves the loaded tracks and the player alone; Reset deals with those itself.
void ClearAll()
{
    EmptyQueue();
    Forget();
    s_xMeta.iRequestedTrack = -1;
    s_xMeta.fLoopTime = 0.0f;
    s_xMeta.fLastPosition = 0.0f;
    s_xMeta.iPauseCount = 0;
    s_xMeta.bPausedMusic = false;
}
} // namespace

// ---- The state tables -------------------------------------------------------------------------------------------

bool Tevra_MetaMusic_System::IsLoopingState(s32 eState)
{
    return eState == TEVRA_METAMUSIC_STATE_AMBIENT || eState == TEVRA_METAMUSIC_STATE_TENSION ||
           eState == TEVRA_METAMUSIC_STATE_ACTION;
}

// Relies on the outro states having consecutive values.
bool Tevra_MetaMusic_System::IsOutroState(s32 eState)
{
    return eState >= TEVRA_METAMUSIC_STATE_AMBIENT_OUTRO && eState <= TEVRA_METAMUSIC_STATE_ACTION_OUTRO;
}

// Defined only for two different loops, such as 4 to 10, which gives 6. Other pairs assert and
// still return a valid state, so the caller can index with it.
s32 Tevra_MetaMusic_System::GetTransionState(s32 eFrom, s32 eTo)
{
    struct Pair
    {
        s32 eFrom;
        s32 eTo;
        s32 eTransition;
    };
    constexpr Pair axPairs[] = {{4, 7, 5}, {4, 10, 6}, {7, 4, 8}, {7, 10, 9}, {10, 4, 11}, {10, 7, 12}};
    for (const Pair& rxPair : axPairs)
        if (rxPair.eFrom == eFrom && rxPair.eTo == eTo)
            return rxPair.eTransition;
    TEVRA_FAIL("Unexpected state for GetTransionState");
    return TEVRA_METAMUSIC_STATE_AMBIENT_TO_TENSION;
}

s32 Tevra_MetaMusic_System::GetOutroState(s32 iTrackIndex, s32 eState)
{
    // An intro has no outro of its own and borrows that of the loop it leads to.
    if (eState == TEVRA_METAMUSIC_STATE_INTRO && IsValidTrack(iTrackIndex))
        eState = s_xMeta.xTracks[iTrackIndex].m_eDefaultState;
    if (!TEVRA_VERIFY(eState >= 1 && eState < TEVRA_METAMUSIC_NUM_STATES, "Unexpected state"))
        return TEVRA_METAMUSIC_STATE_AMBIENT_OUTRO;
    return s_aeOutro[eState];
}

// Length of one bar in seconds: 120 beats per minute with 4 beats per bar gives 60 / 120 x 4 = 2.
// Each of the three loops has its own tempo.
f32 Tevra_MetaMusic_System::GetBarLength(s32 iTrackIndex, s32 eState)
{
    if (!IsValidTrack(iTrackIndex) || !IsLoopingState(eState))
        return 0.0f;
    const s32 iLoop = eState == TEVRA_METAMUSIC_STATE_AMBIENT ? 0 : (eState == TEVRA_METAMUSIC_STATE_TENSION ? 1 : 2);
    const Tevra_MetaMusic_Track& rxTrack = s_xMeta.xTracks[iTrackIndex];
    // No tempo is set; returning 0 avoids the division and tells ComputeSwitchTime that there are
    // no bar lines.
    if (rxTrack.m_afBeatsPerMinute[iLoop] == 0.0f)
        return 0.0f;
    return 60.0f / rxTrack.m_afBeatsPerMinute[iLoop] * rxTrack.m_afBeatsPerBar[iLoop];
}

// ---- Lifecycle --------------------------------------------------------------------------------------------------

void Tevra_MetaMusic_System::Initialise()
{
    ClearAll();
    Tevra_Chunk_MetaMusic::RegisterChunkReader();
    for (u16 uMessageId : {u16{TEVRA_MSG_METAMUSIC_START}, u16{TEVRA_MSG_METAMUSIC_DESTINATION},
                           u16{TEVRA_MSG_METAMUSIC_RESUME}})
        Tevra_Network::SetEngineMessageHandler(uMessageId, &HandleMessage);
}

void Tevra_MetaMusic_System::Shutdown()
{
    s_xMeta.xTracks.clear();
    // Clearing keeps the vector's capacity; this asks for the memory back as well.
    s_xMeta.xTracks.shrink_to_fit();
    s_xMeta.iPauseCount = 0;
    Forget();
    Tevra_Chunk_MetaMusic::UnregisterChunkReader();
    for (u16 uMessageId : {u16{TEVRA_MSG_METAMUSIC_START}, u16{TEVRA_MSG_METAMUSIC_DESTINATION},
                           u16{TEVRA_MSG_METAMUSIC_RESUME}})
        Tevra_Network::SetEngineMessageHandler(uMessageId, nullptr);
}

void Tevra_MetaMusic_System::Reset()
{
    // The pause count and flag are about to be cleared, after which no pop would resume the
    // player.
    if (s_xMeta.bPausedMusic)
        Tevra_Music::ResumeMusic(false);
    s_xMeta.xTracks.clear();
    ClearAll();
}

// Takes the tracks over only when none are loaded, because the current step and the queue hold
// indices into the present list. On refusal the caller's vector is left as it was.
bool Tevra_MetaMusic_System::LoadTracks(std::vector<Tevra_MetaMusic_Track>&& rxTracks)
{
    if (!Tevra_InputRefusal::Verify(s_xMeta.xTracks.empty(), "meta music tracks already loaded"))
        return false;
    s_xMeta.xTracks = std::move(rxTracks);
    return true;
}

s32 Tevra_MetaMusic_System::GetNumberOfTracks()
{
    return static_cast<s32>(s_xMeta.xTracks.size());
}

// Null for a bad index. The pointer is good only until Reset or Shutdown clears the tracks.
const Tevra_MetaMusic_Track* Tevra_MetaMusic_System::GetTrack(s32 iTrackIndex)
{
    return IsValidTrack(iTrackIndex) ? &s_xMeta.xTracks[iTrackIndex] : nullptr;
}

// Moves the music on by one frame: checks that the player is still playing our file, starts or
// times the next step, ends a file that nothing follows, and then applies the loop time limit.
void Tevra_MetaMusic_System::Update()
{
    // While paused or stopped nothing moves, the loop time included, so the step to return to
    // stays known.
    if (s_xMeta.iPauseCount != 0)
        return;
    const u32 uPlayerHash = Tevra_Music::GetCurrentTrackNameHash();
    // Both hashes must be set: a player hash of 0 only means that our file has ended, which is
    // handled below.
    if (s_xMeta.uCurrentFileHash != 0 && uPlayerHash != 0 && uPlayerHash != s_xMeta.uCurrentFileHash)
    {
        // Another user took the music player.
        Forget();
        // The queue goes too, or Advance would later play over the other music. The player is not
        // stopped.
        EmptyQueue();
        return;
    }
    if (s_xMeta.iQueueCount > 0)
    {
        // Nothing of ours is sounding, so there is no file to wait for. A step restored from a
        // save starts here.
        if (s_xMeta.iCurrentTrack < 0 || uPlayerHash == 0)
            Advance();
        else if (!Tevra_Music::IsCurrentTrackFading())
        {
            const f32 fPosition = Tevra_Music::GetCurrentTrackPosition();
            if (s_xMeta.fSwitchTime < 0.0f)
                ComputeSwitchTime(fPosition);
            // A switch point near the end of a looping file can fall between two updates. With a
            // switch at 29.98, the position may go from 29.95 to 0.02, and the drop starts the
            // step all the same.
            if (s_xMeta.fSwitchTime >= 0.0f &&
                (fPosition >= s_xMeta.fSwitchTime || fPosition < s_xMeta.fLastPosition))
                Advance();
            s_xMeta.fLastPosition = fPosition;
        }
    }
    else if (s_xMeta.iCurrentTrack >= 0 && !Tevra_Music::IsCurrentTrackFading() &&
             !Tevra_Music::IsCurrentTrackLooping())
    {
        // The last file has ended by itself.
        if (Tevra_Music::GetCurrentTrackNameHash() == 0)
            Forget();
        else
        {
            const f32 fLeft = TrackLength() - Tevra_Music::GetCurrentTrackPosition();
            const s32 eOutro = GetOutroState(s_xMeta.iCurrentTrack, s_xMeta.eCurrentState);
            // Nothing follows this file, so its end is faded. With a fade-out time of 2 the fade
            // starts once 2 seconds or less are left, and lasts just as long as the file does.
            if (StateEntry(s_xMeta.iCurrentTrack, eOutro).m_fFadeOutTime >= fLeft)
            {
                Tevra_Music::StopMusic(fLeft > 0.0f ? fLeft : 0.0f);
                Forget();
            }
        }
    }
    if (s_xMeta.iCurrentTrack >= 0 && IsLoopingState(s_xMeta.eCurrentState))
    {
        // Only loops count towards the limit; any other step sets the time back to 0 below.
        s_xMeta.fLoopTime += Tevra_Timers::GetGameFrameTime();
        const f32 fMax = s_xMeta.xTracks[s_xMeta.iCurrentTrack].m_fMaxLoopTime;
        // A maximum of 0 means no limit.
        if (fMax != 0.0f && s_xMeta.fLoopTime > fMax)
        {
            StopTrack(false);
            // Starts the count afresh, so the stop is not asked for again on each update while the
            // loop waits for its bar line.
            s_xMeta.fLoopTime = 0.0f;
        }
    }
    else
        s_xMeta.fLoopTime = 0.0f;
}

// ---- Requests ---------------------------------------------------------------------------------------------------

void Tevra_MetaMusic_System::PlayTrack(s32 iTrackIndex, bool bImmediately)
{
    if (!TEVRA_VERIFY(IsValidTrack(iTrackIndex), "iTrackIndex>=0 && iTrackIndex<GetNumberOfTracks()"))
        return;
    s_xMeta.iRequestedTrack = iTrackIndex;
    // The track is already playing and not on its way out. Steps that would end it or bring in
    // another track are cut away, and what remains must end in a loop.
    if (iTrackIndex == s_xMeta.iCurrentTrack && !IsOutroState(s_xMeta.eCurrentState))
    {
        for (s32 i = 0; i < s_xMeta.iQueueCount; ++i)
            if (IsOutroState(Entry(i).m_eState) || Entry(i).m_iTrackIndex != iTrackIndex)
            {
                TruncateQueue(i);
                break;
            }
        const Item xLast = LastItem();
        // The last step left is an intro or a transition: the loop it leads to is added, or the
        // music would end after it.
        if (!IsLoopingState(xLast.eState))
            Enqueue(iTrackIndex, LeadsTo(xLast.iTrack, xLast.eState), false);
        // Asking again for a playing track gives it its full loop time anew.
        s_xMeta.fLoopTime = 0.0f;
        return;
    }
    // The track is already waiting in the queue, so its steps are left as they are.
    for (s32 i = 0; i < s_xMeta.iQueueCount; ++i)
        if (Entry(i).m_iTrackIndex == iTrackIndex)
            return;
    // Must come before the new steps are added, as it empties or cuts the queue. It leaves an
    // outro where one fits, and the new intro follows that.
    StopTrack(bImmediately);
    Enqueue(iTrackIndex, TEVRA_METAMUSIC_STATE_INTRO, false);
    Enqueue(iTrackIndex, s_xMeta.xTracks[iTrackIndex].m_eDefaultState, false);
}

// The first track with the hash is taken. An unknown hash is an assertion here, which is why
// HandleMessage searches for itself.
void Tevra_MetaMusic_System::PlayTrackByHash(u32 uNameHash, bool bImmediately)
{
    for (s32 i = 0; i < GetNumberOfTracks(); ++i)
        if (s_xMeta.xTracks[i].m_uNameHash == uNameHash)
        {
            PlayTrack(i, bImmediately);
            return;
        }
    TEVRA_FAIL("Failed to find music track to play from hash value");
}

// Changes the loop in which the last track of the queue settles, adding the transition needed to
// get there.
void Tevra_MetaMusic_System::ChangeDestination(s32 eState)
{
    if (!TEVRA_VERIFY(IsLoopingState(eState), "Destination state must be ambient , tension or action"))
        return;
    // Done before the other checks, so even a request that changes nothing extends the time in the
    // loop.
    s_xMeta.fLoopTime = 0.0f;
    const Item xLast = LastItem();
    // No music, or a track that will already have ended: there is no loop to redirect.
    if (xLast.eState < 0 || IsOutroState(xLast.eState))
        return;
    if (!TEVRA_VERIFY(IsValidTrack(xLast.iTrack), "iFromTrack>=0 && iFromTrack<GetNumberOfTracks()"))
        return;
    const s32 iTrack = xLast.iTrack;
    s32 eDestination = eState;
    // A missing ambient or action loop is replaced by tension, the one that lies between them.
    // With no tension files either, the request is dropped.
    if (!HasFiles(iTrack, eState))
    {
        if ((eState == TEVRA_METAMUSIC_STATE_AMBIENT || eState == TEVRA_METAMUSIC_STATE_ACTION) &&
            HasFiles(iTrack, TEVRA_METAMUSIC_STATE_TENSION))
            eDestination = TEVRA_METAMUSIC_STATE_TENSION;
        else
            return;
    }
    // Finds the earliest step of this track that leads to a loop and rebuilds the queue behind it.
    // From loop 4 to destination 10 the queue becomes 6, 10. If transition 5 is playing, which
    // leads to 7, it becomes 9, 10.
    for (s32 i = -1; i < s_xMeta.iQueueCount; ++i)
    {
        const Item xItem = ItemAt(i);
        if (xItem.iTrack != iTrack)
            continue;
        const s32 eLoop = LeadsTo(xItem.iTrack, xItem.eState);
        if (eLoop < 0)
            continue;
        TruncateQueue(i + 1);
        // The step is the wanted loop itself, and the cut has removed whatever led away from it.
        if (xItem.eState == eDestination)
            return;
        // A loop may be left at a bar line, but an intro or transition has to play out first.
        const bool bImmediate = IsLoopingState(xItem.eState);
        if (eLoop != eDestination)
        {
            Enqueue(iTrack, GetTransionState(eLoop, eDestination), bImmediate);
            Enqueue(iTrack, eDestination, false);
        }
        else
            Enqueue(iTrack, eDestination, bImmediate);
        return;
    }
}

// Ends the track through its outro if it can. The immediate form silences the player at once and
// drops everything queued.
void Tevra_MetaMusic_System::StopTrack(bool bImmediately)
{
    if (s_xMeta.iCurrentTrack < 0)
    {
        EmptyQueue();
        return;
    }
    if (!bImmediately)
    {
        // Walks from the playing step forwards to the first one an outro can follow, and puts the
        // outro there in place of the later steps.
        for (s32 i = -1; i < s_xMeta.iQueueCount; ++i)
        {
            const Item xItem = ItemAt(i);
            if (IsLoopingState(xItem.eState))
            {
                // The outro is marked immediate, so the loop is left at its next bar line.
                TruncateQueue(i + 1);
                Enqueue(xItem.iTrack, GetOutroState(xItem.iTrack, xItem.eState), true);
                return;
            }
            // The track is ending already; only what was to come after the outro is dropped.
            if (IsOutroState(xItem.eState))
            {
                TruncateQueue(i + 1);
                return;
            }
            if (!TEVRA_VERIFY(IsValidState(xItem.eState), "IsOutroState(eState)"))
                continue;
            const s32 eOutro = GetOutroState(xItem.iTrack, xItem.eState);
            const bool bHasOutro = HasFiles(xItem.iTrack, eOutro);
            // An intro whose loop has no files leads nowhere, so its outro need not wait for the
            // intro's end.
            const bool bFlag = xItem.eState == TEVRA_METAMUSIC_STATE_INTRO &&
                               !HasFiles(xItem.iTrack, s_xMeta.xTracks[xItem.iTrack].m_eDefaultState);
            // A queued step still has its whole length ahead, but the playing one must have time
            // left for the fade. If it has not, the walk goes on to the next step, and the outro
            // follows that instead. Without outro files the change is timed as a stop.
            if (i >= 0 || CanTransitionNow(Item{bHasOutro ? xItem.iTrack : -1, eOutro}, bFlag))
            {
                TruncateQueue(i + 1);
                Enqueue(xItem.iTrack, eOutro, bFlag);
                return;
            }
        }
    }
    // Reached for an immediate stop, or when no step could take an outro.
    EmptyQueue();
    if (bImmediately)
    {
        // Advance is not used here because it would fade the music out.
        Tevra_Music::StopMusic(0.0f);
        Forget();
    }
    else
        Advance();
}

// Only the first pause reaches the player; further ones just raise the count.
void Tevra_MetaMusic_System::PushMusicPause(bool bImmediately)
{
    if (s_xMeta.iPauseCount == 0)
    {
        Tevra_Music::PauseMusic(bImmediately);
        s_xMeta.bPausedMusic = true;
    }
    ++s_xMeta.iPauseCount;
}

// Stops the music but keeps the current step and the queue, from which PopMusicPause restarts it.
void Tevra_MetaMusic_System::PushMusicStop(bool bImmediately)
{
    const bool bWasPaused = s_xMeta.bPausedMusic;
    if (bWasPaused)
        Tevra_Music::ResumeMusic(false);
    // Music that was paused is cut at once, as a fade would let it be heard again for half a
    // second.
    Tevra_Music::StopMusic(bImmediately || bWasPaused ? 0.0f : 0.5f);
    // Tells the last pop to start the music anew, even if an earlier push had only paused it.
    s_xMeta.bPausedMusic = false;
    ++s_xMeta.iPauseCount;
}

s32 Tevra_MetaMusic_System::GetMusicPauseCount()
{
    return s_xMeta.iPauseCount;
}

void Tevra_MetaMusic_System::PopMusicPause()
{
    --s_xMeta.iPauseCount;
    // Only the pop that brings the count to 0 touches the music.
    if (s_xMeta.iPauseCount == 0)
    {
        if (s_xMeta.bPausedMusic)
            Tevra_Music::ResumeMusic(false);
        else
        {
            // The music was stopped: it starts again from the first step that has music to play.
            s32 iFound = s_xMeta.iQueueCount;
            // Transitions and outros are passed over, as they make no sense without the music
            // before them. Position -1 lets the interrupted step itself be chosen.
            for (s32 i = -1; i < s_xMeta.iQueueCount; ++i)
            {
                const Item xItem = ItemAt(i);
                if ((xItem.eState == TEVRA_METAMUSIC_STATE_INTRO || IsLoopingState(xItem.eState)) &&
                    HasFiles(xItem.iTrack, xItem.eState))
                {
                    iFound = i;
                    break;
                }
            }
            // The interrupted step is queued ahead of the rest, so Advance plays it from its
            // beginning.
            if (iFound < 0)
                EnqueueFront(s_xMeta.iCurrentTrack, s_xMeta.eCurrentState, true);
            else if (iFound < s_xMeta.iQueueCount)
            {
                // Drops the steps before the found one by moving the head: with 3 entries and the
                // step found at 2, the head moves on 2 and 1 entry is left.
                s_xMeta.iQueueHead = (s_xMeta.iQueueHead + iFound) % TEVRA_METAMUSIC_MAX_QUEUE;
                s_xMeta.iQueueCount -= iFound;
            }
            else
                EmptyQueue();
            // With no current step, Advance treats this as a start from silence and takes the
            // intro's fade-in. If the queue is empty it simply stops the player.
            Forget();
            Advance();
        }
        s_xMeta.bPausedMusic = false;
    }
    // A pop without a push gives -1, which resumes nothing and is set back to 0.
    if (s_xMeta.iPauseCount < 0)
        s_xMeta.iPauseCount = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_MetaMusic_System::HandleMessage
//   Only the host sends these. What names a track or a state is checked here, where a bad value is the sender's
//   fault, before the requests (whose own checks are assertions of this program) see it.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_MetaMusic_System::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || !Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_METAMUSIC_START:
    {
        Tevra_MetaMusicTrackData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
        // A name hash of 0 asks for the music to stop.
        if (xData.m_uNameHash == 0)
        {
            StopTrack(xData.m_ucImmediate != 0);
            return true;
        }
        for (s32 i = 0; i < GetNumberOfTracks(); ++i)
            if (s_xMeta.xTracks[i].m_uNameHash == xData.m_uNameHash)
            {
                PlayTrack(i, xData.m_ucImmediate != 0);
                return true;
            }
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Failed to find music track to play from hash value");
    }
    case TEVRA_MSG_METAMUSIC_DESTINATION:
    {
        Tevra_MetaMusicDestinationData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
        // Checked ahead of ChangeDestination, whose own check on the same condition would assert.
        if (!IsLoopingState(xData.m_ucState))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage,
                                                     "Destination state must be ambient , tension or action");
        ChangeDestination(xData.m_ucState);
        return true;
    }
    case TEVRA_MSG_METAMUSIC_RESUME:
    {
        Tevra_MetaMusicRestartData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
        // Restarts the last requested track only when nothing is playing. The index is checked
        // again, as the tracks may have been cleared since the request.
        if (s_xMeta.iCurrentTrack < 0 && IsValidTrack(s_xMeta.iRequestedTrack))
            PlayTrack(s_xMeta.iRequestedTrack, false);
        return true;
    }
    default:
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unexpected message sent to meta music system");
    }
}

// ---- Saves ------------------------------------------------------------------------------------------------------

void Tevra_MetaMusic_System::GetSaveState(s32& reState, s32& riTrack)
{
    // Saves where the music is heading, not what is sounding: in loop 4 with 6 and 10 queued,
    // state 10 is stored. Without music both values are -1.
    const Item xLast = LastItem();
    reState = xLast.eState;
    riTrack = xLast.iTrack;
}

// The tracks must be loaded first, or a saved step would be out of range. Nothing is changed until
// all checks have passed.
bool Tevra_MetaMusic_System::LoadSaveState(s32 iVersion, s32 eState, s32 iTrack)
{
    if (!Tevra_InputRefusal::Verify(iVersion == SAVE_VERSION, "Unhandled version"))
        return false;
    const bool bNone = eState == -1 || iTrack == -1;
    if (!Tevra_InputRefusal::Verify(bNone || (IsValidTrack(iTrack) && IsValidState(eState)),
                                    "saved music step out of range"))
        return false;
    EmptyQueue();
    Forget();
    // The step waits in the queue, and with no current step the next unpaused Update starts it
    // straight away.
    if (!bNone)
        Enqueue(iTrack, eState, true);
    return true;
}

// MMUG: the common 16-byte chunk header ("MMUG", size, version 0, flags 0), then three s32: the save version, the
// state and the track of the last step.
std::vector<u8> Tevra_MetaMusic_System::SaveToSaveBlock()
{
    // The 16-byte header and three words of 4 bytes.
    constexpr u32 BYTES = 28;
    std::vector<u8> xBytes(BYTES);
    Tevra_RecordWriter xWriter(xBytes.data(), BYTES);
    s32 eState = -1;
    s32 iTrack = -1;
    GetSaveState(eState, iTrack);
    xWriter.WriteU32(Tevra_MakeChunkID("MMUG"));
    xWriter.WriteS32(static_cast<s32>(BYTES));
    xWriter.WriteS32(0);
    xWriter.WriteS32(0);
    xWriter.WriteS32(SAVE_VERSION);
    xWriter.WriteS32(eState);
    xWriter.WriteS32(iTrack);
    return xBytes;
}

bool Tevra_MetaMusic_System::LoadFromSaveBlock(const u8* pucData, u32 uSize)
{
    Tevra_RecordReader xReader(pucData, uSize);
    const u32 uTag = xReader.ReadU32();
    // Passes over the header's size, version and flags; the version that is checked is the save's
    // own, read next.
    xReader.Skip(12);
    const s32 iVersion = xReader.ReadS32();
    const s32 eState = xReader.ReadS32();
    const s32 iTrack = xReader.ReadS32();
    // The values are read before this check but used only after it, so a short block never reaches
    // LoadSaveState.
    if (!Tevra_InputRefusal::Verify(!xReader.Failed() && uTag == Tevra_MakeChunkID("MMUG"),
                                    "meta music save chunk is damaged"))
        return false;
    return LoadSaveState(iVersion, eState, iTrack);
}

// ---- Queries ----------------------------------------------------------------------------------------------------

s32 Tevra_MetaMusic_System::GetCurrentTrack()
{
    return s_xMeta.iCurrentTrack;
}

s32 Tevra_MetaMusic_System::GetCurrentState()
{
    return s_xMeta.eCurrentState;
}

s32 Tevra_MetaMusic_System::GetQueueLength()
{
    return s_xMeta.iQueueCount;
}

// A position outside the queue gives -1, -1 and false, so callers can probe without knowing the
// length.
void Tevra_MetaMusic_System::GetQueueEntry(s32 iPosition, s32& riTrack, s32& reState, bool& rbImmediate)
{
    const bool bValid = iPosition >= 0 && iPosition < s_xMeta.iQueueCount;
    riTrack = bValid ? Entry(iPosition).m_iTrackIndex : -1;
    reState = bValid ? Entry(iPosition).m_eState : -1;
    rbImmediate = bValid && Entry(iPosition).m_bImmediate;
}

// Negative when no step is queued or its time has not been worked out yet.
f32 Tevra_MetaMusic_System::GetSwitchTime()
{
    return s_xMeta.fSwitchTime;
}
