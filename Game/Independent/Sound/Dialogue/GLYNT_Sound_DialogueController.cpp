/*
 * Decides whether a requested line of speech may start, starts its sound and follows it until its
 * owner lets it go. A Play function takes an idle memory from its type's pool, fills it and passes
 * it to Request, which weighs it against the lines already playing and calls PlaySound; the slot
 * PlaySound finds is the handle callers keep. Update notices sounds that have ended, but a
 * finished line keeps its slot until it is released or stopped, and the next Update then empties
 * that slot. Every path that ends a playing line must also lower the shared count of playing
 * sounds, because that count decides whether a new line has room. StartSpeech puts range checks
 * and repeat timers in front of this for the client humans. A level's takes and required lines
 * must be settled before its types are loaded.
 */
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"

#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueMemory.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <initializer_list>
#include <new>

namespace
{
using Memory = GLYNT_Sound_DialogueMemory;

GLYNT_Sound_DialogueController::Hooks s_xDialogueHooks;
// Indexed by handle. An entry points into the pools of GLYNT_Sound_DialogueMemory and does not own
// what it points to; null means the handle is unused.
Memory* s_apxDialogueMemory[GLYNT_Sound_DialogueController::NUM_SLOTS] = {};
u8 s_ucNumSlotsUsed = 0;
// Number of memories in the playing state. Raised only in PlaySound, and lowered wherever a line
// leaves that state, with a guard that keeps it from going below 0.
s32 s_iPlayingSounds = 0;
bool s_bInitialised = false;
bool s_bFirstInitialise = true;
// The types whose sounds have been requested for this level, in order of loading. Initialise
// leaves this list alone, so a type loaded before it is not loaded twice; ResetForLevel empties
// it.
s32 s_aeLoadedTypes[GLYNT_Sound_DialogueController::NUM_LOADED_TYPES] = {7, 7, 7, 7, 7, 7, 7};
// Read only while LoadDialogueType loads the tannoy or scripted type, so a line flagged after that
// stays unloaded until the type is loaded anew.
bool s_abTannoyRequired[GLYNT_Sound_DialogueController::NUM_REQUIRED_LINES] = {};
bool s_abScriptedRequired[GLYNT_Sound_DialogueController::NUM_REQUIRED_LINES] = {};
bool s_bScriptedAndTannoySoundsInitialised = false; // the level's list of required lines has been read

// One line that may not be repeated yet. The line ID doubles as the in-use mark: an entry holding
// FREE_TIMER_LINE is free whatever its other fields say, and assigning a default RepeatTimer frees
// it.
struct RepeatTimer
{
    s32 iLineID = GLYNT_Sound_DialogueController::FREE_TIMER_LINE;
    s32 iSkin = GLYNT_Sound_DialogueController::NO_SKIN;
    // Game time in seconds at which the line may be heard again.
    f32 fUntil = 0.0f;
};
RepeatTimer s_axRepeatTimers[GLYNT_Sound_DialogueController::NUM_REPEAT_TIMERS];
u8 s_ucRepeatTimersUsed = 0;
// Game time from which a warning of kind 0 may play again; NEVER here means that no gap is
// running, not that warnings are barred.
f32 s_fPlayerWarningTime = GLYNT_Sound_DialogueController::NEVER;

// Skin number -> dialogue type, 0..121; above it none.
s32 DialogueTypeOfSkin(s32 iSkin)
{
    // Both ends belong to the range, so a single skin is written with the same number twice.
    struct Range
    {
        s32 iFirst;
        s32 iLast;
        s32 eType;
    };
    // The ranges do not overlap, so their order has no effect. Skin 48 lies in 47..49 and gives
    // type 2; skins in the gaps, such as 1, 20 or 50, match nothing and have no dialogue.
    static constexpr Range RANGES[] = {
        {0, 0, 0},     {27, 29, 0},   {32, 38, 0},   {63, 70, 0},   {77, 79, 0},   {86, 88, 0},    {95, 97, 0},
        {2, 19, 1},    {21, 26, 1},   {30, 30, 1},   {54, 62, 1},   {71, 75, 1},   {80, 84, 1},    {89, 93, 1},
        {98, 102, 1},  {107, 111, 1}, {116, 120, 1}, {31, 31, 2},   {47, 49, 2},   {76, 76, 2},    {85, 85, 2},
        {94, 94, 2},   {103, 103, 2}, {112, 112, 2}, {121, 121, 2},
    };
    for (const Range& rxRange : RANGES)
        if (iSkin >= rxRange.iFirst && iSkin <= rxRange.iLast)
            return rxRange.eType;
    return GLYNT_DIALOGUE_TYPE_NONE;
}

// Repeat delays of the troops' lines (minimum, maximum seconds).
void RepeatDelay(s32 iLineID, f32& rfMin, f32& rfMax)
{
    static constexpr s32 LONG_15_20[] = {20, 30, 65, 75};
    static constexpr s32 LONG_15_60[] = {24, 69};
    static constexpr s32 LONG_30_60[] = {15, 40, 60};
    static constexpr s32 MID_3_5[] = {1, 9, 10, 11, 12, 13, 14, 16, 17, 19, 32, 36, 37, 38, 39, 41, 42, 44, 46, 54, 55,
                                      56, 57, 58, 59, 61, 62, 64};
    const auto In = [iLineID](const auto& rxList)
    {
        for (const s32 i : rxList)
            if (i == iLineID)
                return true;
        return false;
    };
    rfMin = 1.0f;
    rfMax = 2.0f;
    if (In(LONG_15_20))
        rfMin = 15.0f, rfMax = 20.0f;
    else if (In(LONG_15_60))
        rfMin = 15.0f, rfMax = 60.0f;
    else if (In(LONG_30_60))
        rfMin = 30.0f, rfMax = 60.0f;
    else if (In(MID_3_5))
        rfMin = 3.0f, rfMax = 5.0f;
}

// Lines whose timer blocks every speaker.
bool BindsEverySkin(s32 iLineID)
{
    static constexpr s32 LINES[] = {1, 9, 10, 11, 12, 15, 19, 20, 24, 32, 36, 37, 40, 44, 46, 54, 55, 56, 57, 60, 64, 65, 69};
    for (const s32 i : LINES)
        if (i == iLineID)
            return true;
    return false;
}

// Repeat delays are what a machine hears: a stream of their own (see the takes), not the game's.
u32 s_uRepeatRandom = 0x6C078965u;
// A xorshift generator giving 0 to 1. The state must never be 0, since shifts and exclusive-ors of
// 0 stay 0 and every delay would then be the minimum; a non-zero state never reaches 0.
f32 Random01()
{
    s_uRepeatRandom ^= s_uRepeatRandom << 13;
    s_uRepeatRandom ^= s_uRepeatRandom >> 17;
    s_uRepeatRandom ^= s_uRepeatRandom << 5;
    // Dropping the lowest bit leaves 31 bits, which the factor 1/2^31 scales to the unit range.
    return static_cast<f32>(s_uRepeatRandom >> 1) * (1.0f / 2147483648.0f);
}
} // namespace

void GLYNT_Sound_DialogueController::SetHooks(const Hooks& rxHooks)
{
    // The hooks are copied, so the caller's structure need not live on. Each is tested before it
    // is called, and a null one counts as the answer false.
    s_xDialogueHooks = rxHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Sound_DialogueController::Initialise()
{
    // A second call without a Shutdown between does nothing, so lines that are playing survive it.
    if (s_bInitialised)
        return;
    GLYNT_Sound_DialogueText::ClearAll();
    s_bInitialised = true;
    // These types do not depend on which skins a level uses, so they are loaded here; the others
    // come through LoadDialogueForSkin. The tannoy and scripted types load only lines already
    // flagged as required, so the flags must be set first.
    for (const s32 eType : {GLYNT_DIALOGUE_TYPE_PLAYER, GLYNT_DIALOGUE_TYPE_TANNOY, GLYNT_DIALOGUE_TYPE_SCRIPTED,
                            GLYNT_DIALOGUE_TYPE_PLAYER_WARNING})
        if (!IsTypeLoaded(eType))
            LoadDialogueType(eType);
    s_iPlayingSounds = 0;
    // In the worst case every active sound belongs to one type, so a single type's pool must be
    // able to hold the maximum.
    TEVRA_ASSERT(Tevra_Sound_System::GetMaxActiveReplaceableSounds() <= static_cast<s32>(Memory::POOL_SIZE),
                 "GLYNT_Sound_DialogueController::Initialise - insufficient memory space for worst case!");
    for (Memory*& rpxMemory : s_apxDialogueMemory)
    {
        if (rpxMemory && !s_bFirstInitialise)
            rpxMemory->Reset();
        rpxMemory = nullptr;
    }
    s_ucNumSlotsUsed = 0;
    s_bFirstInitialise = false;
}

// Empties the slots without waiting for the owners to release them. Handles kept from before are
// void afterwards: the same number can name a different line in the next level.
void GLYNT_Sound_DialogueController::Shutdown()
{
    s_bInitialised = false;
    GLYNT_Sound_DialogueText::ClearAll();
    for (Memory*& rpxMemory : s_apxDialogueMemory)
        if (rpxMemory)
        {
            // Whatever still plays is stopped: its sound goes with the level.
            if (rpxMemory->m_eState == Memory::STATE_PLAYING)
                rpxMemory->Finish();
            // Returns the memory to its pool before the slot lets go of it; otherwise nothing
            // would refer to it any more and the pool would be one short.
            rpxMemory->Reset();
            rpxMemory = nullptr;
        }
    s_ucNumSlotsUsed = 0;
    s_iPlayingSounds = 0;
}

// Comes before any loading for the new level. LoadDialogueType picks sounds by each line's current
// take, so the takes have to be drawn first, and a type still listed as loaded would be skipped.
void GLYNT_Sound_DialogueController::ResetForLevel()
{
    for (s32& reType : s_aeLoadedTypes)
        reType = GLYNT_DIALOGUE_TYPE_NONE;
    Memory::DrawAllTakes();
}

bool GLYNT_Sound_DialogueController::IsRefusedBySoundTrack()
{
    return s_xDialogueHooks.pfnIsPlayingSoundTrack && s_xDialogueHooks.pfnIsPlayingSoundTrack();
}

// Moves each slot on by at most one step: a playing line whose sound has ended becomes finished,
// and a line its owner has freed gives up its slot. A finished line is left as it is, because its
// owner may still hold the handle.
void GLYNT_Sound_DialogueController::Update()
{
    for (u32 u = 0; u < NUM_SLOTS; ++u)
    {
        Memory* pxMemory = s_apxDialogueMemory[u];
        if (!pxMemory)
            continue;
        if (pxMemory->m_eState == Memory::STATE_PLAYING)
        {
            // Worthiness is refreshed while the line plays, so ExpelLeastWorthySound compares a
            // newcomer with current values rather than those from the start of each line.
            if (Tevra_Sound_System::IsSoundPlaying(pxMemory->m_iSoundHandle))
                pxMemory->UpdateSoundWorthiness();
            else
            {
                // Over: its subtitle runs on to its own end.
                pxMemory->Finish();
                if (s_iPlayingSounds > 0)
                    --s_iPlayingSounds;
            }
        }
        else if (pxMemory->m_eState == Memory::STATE_FREE)
        {
            // The slot is emptied here and not at the moment of release, so a handle number cannot
            // be given out again before the next Update.
            pxMemory->Reset();
            s_apxDialogueMemory[u] = nullptr;
            --s_ucNumSlotsUsed;
        }
    }
    GLYNT_Sound_DialogueText::Update();
    // Request functions already refuse new lines during a sound track; this ends the ones that
    // were playing when it began.
    if (IsRefusedBySoundTrack())
        StopAllDialogue();
}

// Stops the sounds but keeps the slots, so owners still have to release their handles.
void GLYNT_Sound_DialogueController::StopAllDialogue()
{
    for (Memory* pxMemory : s_apxDialogueMemory)
        if (pxMemory && pxMemory->m_eState == Memory::STATE_PLAYING)
        {
            pxMemory->Stop();
            if (s_iPlayingSounds > 0)
                --s_iPlayingSounds;
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Types and skins
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Sound_DialogueController::GetDialogueTypeForSkin(s32 iSkin)
{
    return DialogueTypeOfSkin(iSkin);
}

bool GLYNT_Sound_DialogueController::IsRangerSkin(s32 iSkin)
{
    // Covers skins 0, 27..29, 36..39 and 63..66, which shares no number with the delta range
    // 32..35.
    return iSkin == 0 || (iSkin >= 27 && iSkin <= 29) || (iSkin >= 36 && iSkin <= 39) || (iSkin >= 63 && iSkin <= 66);
}

bool GLYNT_Sound_DialogueController::IsDeltaSkin(s32 iSkin)
{
    return iSkin >= 32 && iSkin <= 35;
}

// Turns the line a caller asks for into the one this skin speaks: a ranger skin gets the ID moved
// up by GLYNT_UDID_FIRST_RANGER, a delta skin gets it unchanged. An ID already at or past the
// hushed lines is reported and returned as it is, so the shift is never applied to it.
s32 GLYNT_Sound_DialogueController::ChooseCorrectDialogueForSkin(s32 iLineID, s32 iSkin)
{
    // Callers ask for delta lines; the hushed and ranger takes are this system's choice.
    if (!TEVRA_VERIFY(iLineID < GLYNT_UDID_DELTA_HUSHED_AFFIRMATIVE, "You should only ever attempt to play delta "
                                                                      "sounds. Choice of hushed or ranger sounds will be "
                                                                      "handled by this system!"))
        return iLineID;
    if (IsRangerSkin(iSkin))
        return iLineID + GLYNT_UDID_FIRST_RANGER;
    TEVRA_ASSERT(IsDeltaSkin(iSkin), "This skin shouldn't play this sound");
    return iLineID;
}

bool GLYNT_Sound_DialogueController::IsSubtitledUSTroopLine(s32 iLineID)
{
    static constexpr s32 RANGES[][2] = {{0, 1},   {13, 14}, {16, 18}, {21, 23}, {25, 29}, {31, 32}, {38, 39},
                                        {41, 43}, {45, 46}, {58, 59}, {61, 63}, {66, 68}, {70, 74}};
    for (const auto& raiRange : RANGES)
        if (iLineID >= raiRange[0] && iLineID <= raiRange[1])
            return true;
    return false;
}

bool GLYNT_Sound_DialogueController::IsTypeLoaded(s32 eType)
{
    for (const s32 eLoaded : s_aeLoadedTypes)
        if (eLoaded == eType)
            return true;
    return false;
}

void GLYNT_Sound_DialogueController::LoadDialogueForSkin(s32 iSkin)
{
    LoadDialogueType(GetDialogueTypeForSkin(iSkin));
}

// Loads a type once per level; asking again, or asking for no type, costs only the search of the
// list. This lets callers ask for every human they create without checking first.
void GLYNT_Sound_DialogueController::LoadDialogueType(s32 eType)
{
    if (eType == GLYNT_DIALOGUE_TYPE_NONE || IsTypeLoaded(eType))
        return;
    if (!TEVRA_VERIFY(eType >= 0 && eType < GLYNT_NUM_DIALOGUE_TYPES, "Unhandled dialogue type"))
        return;
    if (eType < GLYNT_DIALOGUE_TYPE_TANNOY)
    {
        // The current take of every line.
        for (u32 uLine = 0; uLine < Memory::GetNumLines(eType); ++uLine)
        {
            const Memory::TakeState* pxState = Memory::GetTakeState(eType, static_cast<s32>(uLine));
            // Indexed by type, so the table must cover every type below the tannoy. A sound number
            // is the base, plus the line's first take, plus the current take: for type 1, a first
            // take of 6 and a current take of 2 give 11000 + 6 + 2 = 11008. A line without a take
            // state uses its first take.
            static constexpr s32 BASES[5] = {10000, 11000, 11100, 11300, 11200};
            const s32 eSound = BASES[eType] + Memory::GetFirstTake(eType, static_cast<s32>(uLine)) +
                               (pxState ? pxState->ucCurrent : 0);
            if (Tevra_Sound_System::IsSoundLoaded(eSound))
                Tevra_Sound_System::LoadReplaceableSound(eSound);
        }
    }
    else
    {
        // A level without a required-sounds list needs none of these lines.
        const bool* pbRequired = eType == GLYNT_DIALOGUE_TYPE_TANNOY ? s_abTannoyRequired : s_abScriptedRequired;
        const s32 eBase = eType == GLYNT_DIALOGUE_TYPE_TANNOY ? 12000 : 13000;
        for (u32 uLine = 0; uLine < NUM_REQUIRED_LINES; ++uLine)
            if (pbRequired[uLine] && Tevra_Sound_System::IsSoundLoaded(eBase + static_cast<s32>(uLine)))
                Tevra_Sound_System::LoadReplaceableSound(eBase + static_cast<s32>(uLine));
    }
    // Takes the first free entry. Duplicates were turned away at the top, so the list needs no
    // more entries than there are types.
    for (s32& reLoaded : s_aeLoadedTypes)
        if (reLoaded == GLYNT_DIALOGUE_TYPE_NONE)
        {
            reLoaded = eType;
            return;
        }
    TEVRA_FAIL("GLYNT_Sound_DialogueController::SetDialogueLoadedForSkin - out of storage space! Increase "
               "DSC_LOADED_DIALOGUE_SIZE!");
}

// Must run before the level's required lines are set, since it wipes both lists.
void GLYNT_Sound_DialogueController::ClearRequiredSounds()
{
    for (u32 u = 0; u < NUM_REQUIRED_LINES; ++u)
        s_abTannoyRequired[u] = s_abScriptedRequired[u] = false;
    s_bScriptedAndTannoySoundsInitialised = true;
}

// Lines outside the list are ignored without a report.
void GLYNT_Sound_DialogueController::SetTannoySoundRequired(s32 iLine)
{
    if (iLine >= 0 && iLine < static_cast<s32>(NUM_REQUIRED_LINES))
        s_abTannoyRequired[iLine] = true;
}

void GLYNT_Sound_DialogueController::SetScriptedSoundRequired(s32 iLine)
{
    if (iLine >= 0 && iLine < static_cast<s32>(NUM_REQUIRED_LINES))
        s_abScriptedRequired[iLine] = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Sound_DialogueMemory* GLYNT_Sound_DialogueController::TakeIdleMemory(s32 eType)
{
    // Finding a memory does not claim it; its state changes only in Request. Filling and
    // requesting must therefore follow directly, with no second search of the same type between
    // them.
    for (u32 u = 0; u < Memory::POOL_SIZE; ++u)
    {
        Memory& rxMemory = Memory::Get(eType, u);
        if (rxMemory.m_eState == Memory::STATE_IDLE)
            return &rxMemory;
    }
    // Four lines of one type at most play; a fifth of that type waits for one to be released.
    return nullptr;
}

bool GLYNT_Sound_DialogueController::AreAllStreamingSoundsInUse()
{
    TEVRA_ASSERT(0 <= s_iPlayingSounds && s_iPlayingSounds <= Tevra_Sound_System::GetMaxActiveReplaceableSounds(),
                 "GLYNT_Sound_DialogueController - s_iPlayingSounds is invalid size");
    return s_iPlayingSounds >= Tevra_Sound_System::GetMaxActiveReplaceableSounds();
}

// Makes room for a more important line by stopping the least worthy one that plays. Only lines
// strictly below the newcomer qualify: for 0.7 against 0.4, 0.6 and 0.9 the 0.4 goes, while a line
// of equal worth stays. Returns false, with nothing stopped, when none qualifies.
bool GLYNT_Sound_DialogueController::ExpelLeastWorthySound(f32 fWorthiness)
{
    // Starts above 1.0, the worthiness of player lines and the highest given in Request, so that
    // the first candidate is accepted.
    f32 fLeast = 1.1f;
    Memory* pxLeast = nullptr;
    for (Memory* pxMemory : s_apxDialogueMemory)
        if (pxMemory && pxMemory->m_eState == Memory::STATE_PLAYING && pxMemory->m_fWorthiness < fWorthiness &&
            pxMemory->m_fWorthiness < fLeast)
        {
            fLeast = pxMemory->m_fWorthiness;
            pxLeast = pxMemory;
        }
    if (!pxLeast)
        return false;
    // The slot stays taken until the expelled line's owner releases it; only the sound is given
    // up.
    pxLeast->Stop();
    if (s_iPlayingSounds > 0)
        --s_iPlayingSounds;
    return true;
}

// The start decision for a filled memory in state preparing, then the start; -1 leaves it idle.
s32 GLYNT_Sound_DialogueController::Request(Memory* pxMemory, f32 fVolume)
{
    if (!pxMemory)
        return -1;
    // Takes the memory out of the idle ones and keeps it apart from the playing ones, so the
    // checks below do not count the new line as its own rival.
    pxMemory->m_eState = Memory::STATE_PREPARING;
    bool bStart = true;
    switch (pxMemory->GetType())
    {
    case GLYNT_DIALOGUE_TYPE_US_TROOP:
    case GLYNT_DIALOGUE_TYPE_BADGUY:
    case GLYNT_DIALOGUE_TYPE_INNOCENT:
        // The order matters: the evaluation gives the worthiness that the expulsion compares, and
        // a line that fails it must not push out another. Nothing is expelled while there is still
        // room.
        bStart = pxMemory->EvaluateSoundWorthiness() &&
                 (!AreAllStreamingSoundsInUse() || ExpelLeastWorthySound(pxMemory->m_fWorthiness));
        break;
    case GLYNT_DIALOGUE_TYPE_PLAYER:
    case GLYNT_DIALOGUE_TYPE_PLAYER_WARNING:
    {
        // Only one line of a player type plays at a time. That test comes first, so a player line
        // that is refused for this reason stops nobody. Otherwise its worthiness of 1.0 lets it
        // replace any line below that value.
        pxMemory->m_fWorthiness = 1.0f;
        for (u32 u = 0; u < Memory::POOL_SIZE; ++u)
            if (Memory::Get(pxMemory->GetType(), u).m_eState == Memory::STATE_PLAYING)
                bStart = false;
        bStart = bStart && (!AreAllStreamingSoundsInUse() || ExpelLeastWorthySound(1.0f));
        break;
    }
    case GLYNT_DIALOGUE_TYPE_TANNOY:
        // A tannoy line never expels others; it waits for no one and is dropped when all sounds
        // are in use. Its 0.98 counts later, when another line looks for one to replace: only
        // player lines and scripted lines rank above it by the values set here.
        pxMemory->m_fWorthiness = 0.98f;
        bStart = !(s_xDialogueHooks.pfnHasMissionFailed && s_xDialogueHooks.pfnHasMissionFailed()) &&
                 !AreAllStreamingSoundsInUse();
        break;
    default:
        pxMemory->m_fWorthiness = 0.99f;
        // Scripted lines do not expel others either, and the same line is not started over itself.
        bStart = !pxMemory->IsSameLinePlaying() && !AreAllStreamingSoundsInUse();
        break;
    }
    const s32 iHandle = bStart ? PlaySound(*pxMemory, fVolume) : -1;
    // Puts the memory back among the idle ones. Without this each refused request would use up one
    // entry of the pool.
    if (iHandle < 0)
        pxMemory->Reset();
    return iHandle;
}

// Returns the slot, which is the handle for callers, and not the sound system's own handle.
// Counter, slot and state change only after the sound has started, so a failure at any earlier
// step leaves nothing to undo here.
s32 GLYNT_Sound_DialogueController::PlaySound(Memory& rxMemory, f32 fVolume)
{
    const s32 eSound = rxMemory.GetSoundID();
    if (eSound == 0 || !Tevra_Sound_System::IsSoundLoaded(eSound))
        return -1;
    // The slot is sought before the sound is created, so running out of slots leaves no sound to
    // give back.
    s32 iSlot = -1;
    for (u32 u = 0; u < NUM_SLOTS && iSlot < 0; ++u)
        if (!s_apxDialogueMemory[u])
            iSlot = static_cast<s32>(u);
    if (!TEVRA_VERIFY(iSlot >= 0, "GLYNT_Sound_DialogueController::PlaySound - run out of memory"))
        return -1;
    s32 iSound = rxMemory.CreateSound(eSound);
    if (iSound == -1)
        return -1;
    if (!Tevra_Sound_System::PlaySound(iSound, false))
    {
        // The sound was created but did not start, so it is handed back here; no memory refers to
        // it yet.
        Tevra_Sound_System::FinishedWithSound(iSound);
        return -1;
    }
    if (fVolume != 1.0f)
        Tevra_Sound_System::SetSoundVolume(iSound, fVolume);
    ++s_iPlayingSounds;
    rxMemory.ShowSubtitle();
    s_apxDialogueMemory[iSlot] = &rxMemory;
    rxMemory.m_iSoundHandle = iSound;
    // From here on Update watches the sound handle, which is why the handle is stored before the
    // state changes.
    rxMemory.m_eState = Memory::STATE_PLAYING;
    ++s_ucNumSlotsUsed;
    return iSlot;
}

s32 GLYNT_Sound_DialogueController::PlayUSTroopDialogue(s32 iLineID, s32 iSkin, const Tevra_Vector_3& xPosition,
                                                        bool b2D)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= GLYNT_UDID_NUM ||
        GetDialogueTypeForSkin(iSkin) == GLYNT_DIALOGUE_TYPE_NONE)
        return -1;
    // The skin decides only after the caller's ID has passed the range check, so the chosen line
    // can lie above what callers may ask for.
    const s32 iLine = ChooseCorrectDialogueForSkin(iLineID, iSkin);
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_US_TROOP);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLine, xPosition, SPEECH_INNER_RADIUS, SPEECH_OUTER_RADIUS, b2D);
    pxMemory->m_bShowSubtitle = IsSubtitledUSTroopLine(iLine);
    return Request(pxMemory, 1.0f);
}

s32 GLYNT_Sound_DialogueController::PlayBadguyDialogue(s32 iLineID, const Tevra_Vector_3& xPosition)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= 3)
        return -1;
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_BADGUY);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLineID, xPosition, SPEECH_INNER_RADIUS, SPEECH_OUTER_RADIUS, false);
    pxMemory->m_bShowSubtitle = false;
    return Request(pxMemory, 1.0f);
}

s32 GLYNT_Sound_DialogueController::PlayInnocentDialogue(s32 iLineID, s32 iSkin, const Tevra_Vector_3& xPosition)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= 2 ||
        GetDialogueTypeForSkin(iSkin) == GLYNT_DIALOGUE_TYPE_NONE)
        return -1;
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_INNOCENT);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLineID, xPosition, SPEECH_INNER_RADIUS, SPEECH_OUTER_RADIUS, false);
    pxMemory->m_bShowSubtitle = false;
    return Request(pxMemory, 1.0f);
}

s32 GLYNT_Sound_DialogueController::PlayPlayerDialogue(s32 iLineID, s32 iCamera)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= GLYNT_PDIP_NUM)
        return -1;
    TEVRA_ASSERT(iLineID < GLYNT_PDIP_HUSHED_COVER_ME, "You shouldn't attempt to play hushed sounds directly. The "
                                                       "dialogue system will handle this internally");
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_PLAYER);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLineID, Tevra_Vector_3(), 0.0f, 0.0f, true);
    pxMemory->m_iCameraIndex = iCamera;
    pxMemory->m_bShowSubtitle = true;
    return Request(pxMemory, 1.0f);
}

s32 GLYNT_Sound_DialogueController::PlayPlayerWarningDialogue(s32 iLineID)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= 2)
        return -1;
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_PLAYER_WARNING);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLineID, Tevra_Vector_3(), 0.0f, 0.0f, true);
    pxMemory->m_bShowSubtitle = true;
    return Request(pxMemory, 1.0f);
}

s32 GLYNT_Sound_DialogueController::PlayTannoyDialogue(s32 iLineID, f32 fInnerRadius, f32 fOuterRadius, f32 fVolume,
                                                       const Tevra_Vector_3* pxPosition)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= 1000)
        return -1;
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_TANNOY);
    if (!pxMemory)
        return -1;
    // Without a position the line is two-dimensional, and the default vector only fills the
    // parameter.
    pxMemory->Fill(iLineID, pxPosition ? *pxPosition : Tevra_Vector_3(), fInnerRadius, fOuterRadius, !pxPosition);
    pxMemory->m_bHasPosition = pxPosition != nullptr;
    pxMemory->m_bShowSubtitle = true;
    return Request(pxMemory, fVolume);
}

s32 GLYNT_Sound_DialogueController::PlayScriptedDialogue(s32 iLineID, const Tevra_Vector_3& xPosition, bool b2D)
{
    if (IsRefusedBySoundTrack() || iLineID < 0 || iLineID >= 1000)
        return -1;
    Memory* pxMemory = TakeIdleMemory(GLYNT_DIALOGUE_TYPE_SCRIPTED);
    if (!pxMemory)
        return -1;
    pxMemory->Fill(iLineID, xPosition, SPEECH_INNER_RADIUS, SPEECH_OUTER_RADIUS, b2D);
    pxMemory->m_bShowSubtitle = true;
    return Request(pxMemory, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_Sound_DialogueMemory* GLYNT_Sound_DialogueController::GetMemory(s32 iHandle)
{
    // Quietly gives null for -1, for numbers out of range and for empty slots. The pointer should
    // not be kept: once the line is released its memory can serve another.
    return iHandle >= 0 && iHandle < static_cast<s32>(NUM_SLOTS) ? s_apxDialogueMemory[iHandle] : nullptr;
}

void GLYNT_Sound_DialogueController::UpdateDialoguePosition(s32 iHandle, const Tevra_Vector_3& xPosition)
{
    if (!TEVRA_VERIFY(iHandle >= 0 && iHandle < static_cast<s32>(NUM_SLOTS),
                      "GLYNT_Sound_DialogueController::GetIndexFromHandle - invalid dialogue handle"))
        return;
    Memory* pxMemory = s_apxDialogueMemory[iHandle];
    if (pxMemory && pxMemory->m_eState == Memory::STATE_PLAYING)
        pxMemory->UpdatePosition(xPosition);
}

// Meant to be polled: while the line plays, nothing changes and the handle stays valid; once it
// has finished, the handle becomes -1 and the slot is given up. A handle of -1 is accepted
// silently.
void GLYNT_Sound_DialogueController::ReleaseFinishedDialogue(s32& riHandle)
{
    if (riHandle == -1)
        return;
    if (!TEVRA_VERIFY(riHandle >= 0 && riHandle < static_cast<s32>(NUM_SLOTS),
                      "GLYNT_Sound_DialogueController::GetIndexFromHandle - invalid dialogue handle"))
        return;
    Memory* pxMemory = s_apxDialogueMemory[riHandle];
    if (pxMemory && pxMemory->m_eState == Memory::STATE_FINISHED)
    {
        riHandle = -1;
        pxMemory->Reset();
        // Set after Reset, which leaves the memory idle. If it stayed idle, TakeIdleMemory could
        // give it to a new line while this slot still points to it.
        pxMemory->m_eState = Memory::STATE_FREE;
    }
}

// Ends the line whatever its state and gives up the handle. Unlike the release, it reports -1 and
// empty slots as errors, and then leaves the handle untouched.
void GLYNT_Sound_DialogueController::StopDialogue(s32& riHandle)
{
    if (!TEVRA_VERIFY(riHandle >= 0 && riHandle < static_cast<s32>(NUM_SLOTS),
                      "GLYNT_Sound_DialogueController::GetIndexFromHandle - invalid dialogue handle"))
        return;
    Memory* pxMemory = s_apxDialogueMemory[riHandle];
    if (!TEVRA_VERIFY(pxMemory, "s_apxDialogueMemory[ iAssociatedIndex ]"))
        return;
    if (pxMemory->m_eState == Memory::STATE_PLAYING)
    {
        // Only a line that still plays is counted. A finished one was already taken off by Update
        // or by whatever stopped it, so lowering the count again would make room that does not
        // exist.
        pxMemory->Stop();
        if (s_iPlayingSounds > 0)
            --s_iPlayingSounds;
    }
    riHandle = -1;
    pxMemory->Reset();
    pxMemory->m_eState = Memory::STATE_FREE;
}

s32 GLYNT_Sound_DialogueController::GetPlayingSounds()
{
    return s_iPlayingSounds;
}

// ---------------------------------------------------------------------------------------------------------------
// Repeat timers
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Sound_DialogueController::CanRepeatDialogue(s32 iLineID, s32 iSkin)
{
    for (RepeatTimer& rxTimer : s_axRepeatTimers)
    {
        if (rxTimer.iLineID != iLineID || rxTimer.iLineID == FREE_TIMER_LINE)
            continue;
        // Another speaker's timer counts only for lines that bind every skin.
        if (rxTimer.iSkin != iSkin && !BindsEverySkin(iLineID))
            continue;
        if (rxTimer.fUntil > Tevra_Timers::GetGameTime())
            return false;
        rxTimer = RepeatTimer();
        --s_ucRepeatTimersUsed;
        return true;
    }
    return true;
}

// Records that a line was just spoken. After adding the timer it makes sure that at least one
// entry is free again, so the next call finds room.
void GLYNT_Sound_DialogueController::StartRepeatTimer(s32 iLineID, s32 iSkin)
{
    RepeatTimer* pxFree = nullptr;
    for (RepeatTimer& rxTimer : s_axRepeatTimers)
        if (rxTimer.iLineID == FREE_TIMER_LINE)
        {
            pxFree = &rxTimer;
            break;
        }
    if (!pxFree)
        return;
    const f32 fNow = Tevra_Timers::GetGameTime();
    pxFree->iLineID = iLineID;
    pxFree->iSkin = iSkin;
    if (iLineID >= 0 && iLineID < GLYNT_UDID_NUM)
    {
        f32 fMin = 0.0f;
        f32 fMax = 0.0f;
        RepeatDelay(iLineID, fMin, fMax);
        pxFree->fUntil = fNow + fMin + Random01() * (fMax - fMin);
    }
    else
        pxFree->fUntil = fNow + 5.0f;
    if (++s_ucRepeatTimersUsed < NUM_REPEAT_TIMERS)
        return;
    // Full: expired timers go, five at most; with none expired the one that ends first goes.
    u32 uFreed = 0;
    RepeatTimer* pxEarliest = nullptr;
    for (RepeatTimer& rxTimer : s_axRepeatTimers)
    {
        if (uFreed >= 5)
            break;
        if (rxTimer.iLineID == FREE_TIMER_LINE)
            continue;
        if (rxTimer.fUntil <= fNow)
        {
            rxTimer = RepeatTimer();
            --s_ucRepeatTimersUsed;
            ++uFreed;
        }
        else if (!pxEarliest || rxTimer.fUntil < pxEarliest->fUntil)
            pxEarliest = &rxTimer;
    }
    // Giving up the timer that ends soonest shortens a silence by the least possible time. It can
    // be the one just added, if its delay is the shortest.
    if (uFreed == 0 && pxEarliest)
    {
        *pxEarliest = RepeatTimer();
        --s_ucRepeatTimersUsed;
    }
}

void GLYNT_Sound_DialogueController::ResetRepeatTimers()
{
    for (RepeatTimer& rxTimer : s_axRepeatTimers)
        rxTimer = RepeatTimer();
    s_ucRepeatTimersUsed = 0;
    s_fPlayerWarningTime = NEVER;
}

u32 GLYNT_Sound_DialogueController::GetRepeatTimerCount()
{
    return s_ucRepeatTimersUsed;
}

bool GLYNT_Sound_DialogueController::IsPlayerWarningAllowed(s32 iKind)
{
    // Only kind 0 is held back. The test against NEVER is needed because the game time would not
    // reach that value and the first warning would be blocked for good.
    return iKind != 0 || s_fPlayerWarningTime >= NEVER || Tevra_Timers::GetGameTime() >= s_fPlayerWarningTime;
}

void GLYNT_Sound_DialogueController::StartPlayerWarningGap(s32 iKind)
{
    if (iKind == 0)
        s_fPlayerWarningTime = Tevra_Timers::GetGameTime() + WARNING_GAP_SECONDS;
}

// ---------------------------------------------------------------------------------------------------------------
// The client humans' speech
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Sound_DialogueController::StartSpeech(u32 uKind, u32 uDialogueID, s32 iSkin, const Tevra_Vector_3& xPosition,
                                                u8 uOption)
{
    // The line IDs come with the signal message: each type's range is checked before its tables are read.
    const s32 iLine = uDialogueID < 0x7FFFFFFFu ? static_cast<s32>(uDialogueID) : -1;
    switch (uKind)
    {
    case 0:
    {
        // The range test stands before the timer test, so a bad ID never reaches the timer table.
        if (iLine < 0 || iLine >= GLYNT_UDID_DELTA_HUSHED_AFFIRMATIVE || !CanRepeatDialogue(iLine, iSkin))
            return -1;
        if (!IsRangerSkin(iSkin) && !IsDeltaSkin(iSkin))
            return -1;
        const s32 iHandle = PlayUSTroopDialogue(iLine, iSkin, xPosition, uOption != 0);
        // The timer starts only when the line was really heard; a request refused for lack of room
        // may be tried again at once.
        if (iHandle >= 0)
            StartRepeatTimer(iLine, iSkin);
        return iHandle;
    }
    case 1:
        return PlayBadguyDialogue(iLine, xPosition);
    case 2:
        return PlayInnocentDialogue(iLine, iSkin, xPosition);
    case 3:
        // Hushed lines are turned away here, before the assertion in PlayPlayerDialogue. A line of
        // -1 passes this test and is refused there.
        return iLine < GLYNT_PDIP_HUSHED_COVER_ME ? PlayPlayerDialogue(iLine, 0) : -1;
    case 6:
        return PlayScriptedDialogue(iLine, xPosition, uOption != 0);
    default:
        return -1;
    }
}

// Asking also releases: when the line has finished, the call frees its slot and returns false. The
// handle comes by value, so the caller's own copy does not change and must be dropped then, as the
// number can soon belong to another line.
bool GLYNT_Sound_DialogueController::IsSpeechPlaying(s32 iHandle)
{
    if (iHandle < 0 || iHandle >= static_cast<s32>(NUM_SLOTS) || !s_apxDialogueMemory[iHandle])
        return false;
    ReleaseFinishedDialogue(iHandle);
    return iHandle != -1;
}

void GLYNT_Sound_DialogueController::StopSpeech(s32 iHandle)
{
    // Checked first because StopDialogue reports a handle of -1 or an empty slot as an error,
    // while here both simply mean there is nothing to stop. The caller's copy of the handle is not
    // cleared.
    if (iHandle >= 0 && iHandle < static_cast<s32>(NUM_SLOTS) && s_apxDialogueMemory[iHandle])
        StopDialogue(iHandle);
}
