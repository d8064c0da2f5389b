/*
 * Keeps spoken lines in fixed pools, one pool per dialogue type, and turns a type and a line
 * number into a sound ID, a subtitle index and a worthiness. Fill stores a request, and the
 * worthiness, sound and subtitle methods work from what it stored. For the first five types a
 * current and a next take are kept per line and shared by the whole pool. Finish ends a line,
 * swaps in the next take's sound and steps the take state, so anything that depends on the played
 * take has to be read before it.
 */
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueMemory.h"

#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <initializer_list>
#include <new>

namespace
{
// Recorded takes per line.
constexpr u8 US_TROOP_TAKES[GLYNT_UDID_NUM] = {
    24, 7, 6, 3, 5, 6, 3, 3, 6, 3, 3, 3, 3, 6, 2, 8, 9, 30, 4, 6, 8, 3, 3, 4, 10, 4, 4, 4, 3, 4, 4, 8, 2, 7, 5, 1, 2, 4,
    3,  1, 2, 8, 4, 1, 6, 42, 7, 16, 20, 37, 28, 12, 9, 7, 3, 3, 3, 3, 6, 2, 8, 9, 15, 20, 6, 8, 8, 4, 12, 3, 4, 4, 4,
    3,  4, 4};
// The sums of the take tables are built into TAKE_TABLES: the troop takes add up to 559, where the
// badguy texts start. Changing a count also renumbers the sounds and texts of all later lines of
// that type.
constexpr u8 BADGUY_TAKES[3] = {3, 4, 2};
constexpr u8 INNOCENT_TAKES[2] = {12, 8};
constexpr u8 PLAYER_TAKES[GLYNT_PDIP_NUM] = {3, 2, 2, 4, 3, 3, 2, 3, 2, 2, 3, 2, 1, 1, 2, 1, 1, 1, 3, 1, 1, 1, 1};
constexpr u8 WARNING_TAKES[2] = {5, 5};

// How one type's takes are numbered: a sound ID is iSoundBase + iFirstTake + the takes of all
// earlier lines + the take index. A text index is the same sum on iTextBase.
struct TakeTable
{
    const u8* pucCounts;
    u32 uLines;
    s32 iFirstTake; // of line 0
    s32 iSoundBase;
    s32 iTextBase;
};
// Indexed by dialogue type. The text runs must not overlap: 559 + 9 badguy takes = 568, 568 + 20
// innocent takes = 588, and the warnings, counted from 1, use 589 to 598.
constexpr TakeTable TAKE_TABLES[5] = {
    {US_TROOP_TAKES, GLYNT_UDID_NUM, 0, 10000, 0},
    {BADGUY_TAKES, 3, 0, 11000, 559},
    {INNOCENT_TAKES, 2, 0, 11100, 568},
    {PLAYER_TAKES, GLYNT_PDIP_NUM, 1, 11300, 599},
    {WARNING_TAKES, 2, 1, 11200, 588},
};
// For the five types with take tables the none line is one past the last real line, which
// GetTakeState still accepts.
constexpr s32 NONE_LINES[GLYNT_NUM_DIALOGUE_TYPES] = {GLYNT_UDID_NUM, 3, 2, GLYNT_PDIP_NUM, 2, 1000, 1000};

// Take states: one more than the lines, for the none line.
GLYNT_Sound_DialogueMemory::TakeState s_axUSTroopTakes[GLYNT_UDID_NUM + 1];
GLYNT_Sound_DialogueMemory::TakeState s_axBadguyTakes[4];
GLYNT_Sound_DialogueMemory::TakeState s_axInnocentTakes[3];
GLYNT_Sound_DialogueMemory::TakeState s_axPlayerTakes[GLYNT_PDIP_NUM + 1];
GLYNT_Sound_DialogueMemory::TakeState s_axWarningTakes[3];
GLYNT_Sound_DialogueMemory::TakeState* const TAKE_STATES[5] = {s_axUSTroopTakes, s_axBadguyTakes, s_axInnocentTakes,
                                                                 s_axPlayerTakes, s_axWarningTakes};

// US troop line priorities 0, 1, 2 by line.
constexpr u8 US_TROOP_PRIORITY[GLYNT_UDID_NUM] = {
    1, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 0, 2, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0,
    2, 2, 0, 2, 1, 1, 0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 0, 2, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
// Even priority 0 has a factor above zero, so an audible line of low priority can still be chosen.
constexpr f32 PRIORITY_FACTORS[3] = {0.33f, 0.66f, 0.99f};

// Takes are what a machine hears, not the game: they draw from a stream of their own (xorshift), so that the
// game's two streams, which the AI and the effects share and host and clients keep in step, are not moved by the
// lines each machine plays.
u32 s_uTakeRandom = 0x9E3779B9u;
u32 RandomValue()
{
    // Xorshift maps zero to zero, so the seed must not be zero.
    s_uTakeRandom ^= s_uTakeRandom << 13;
    s_uTakeRandom ^= s_uTakeRandom >> 17;
    s_uTakeRandom ^= s_uTakeRandom << 5;
    return s_uTakeRandom >> 1;
}

// The pools, in the order the program builds them.
struct Pools
{
    // Also fills in the take counts, so code that reads TAKE_STATES has to go through ThePools
    // first.
    Pools()
    {
        for (s32 eType = 0; eType < GLYNT_NUM_DIALOGUE_TYPES; ++eType)
            for (u32 u = 0; u < GLYNT_Sound_DialogueMemory::POOL_SIZE; ++u)
            {
                GLYNT_Sound_DialogueMemory& rxMemory = *new (&axStorage[eType][u]) GLYNT_Sound_DialogueMemory(eType);
                rxMemory.Reset();
            }
        // The bound is inclusive to reach the none line, which gets a single take.
        for (u32 uType = 0; uType < 5; ++uType)
            for (u32 u = 0; u <= TAKE_TABLES[uType].uLines; ++u)
                TAKE_STATES[uType][u].ucCount = u < TAKE_TABLES[uType].uLines ? TAKE_TABLES[uType].pucCounts[u] : 1;
    }
    // Raw, aligned storage: the empty constructor leaves building to the placement new above, and
    // the empty destructor means the memories are not destroyed at exit.
    union Slot
    {
        Slot() {}
        ~Slot() {}
        GLYNT_Sound_DialogueMemory xMemory;
    };
    Slot axStorage[GLYNT_NUM_DIALOGUE_TYPES][GLYNT_Sound_DialogueMemory::POOL_SIZE];
};
Pools& ThePools()
{
    static Pools s_xPools;
    return s_xPools;
}
} // namespace

GLYNT_Sound_DialogueMemory& GLYNT_Sound_DialogueMemory::Get(s32 eType, u32 uIndex)
{
    // A bad type falls back to pool 0 and the index wraps, so the caller gets a valid reference in
    // either case.
    if (eType < 0 || eType >= GLYNT_NUM_DIALOGUE_TYPES)
        eType = 0;
    return ThePools().axStorage[eType][uIndex % POOL_SIZE].xMemory;
}

// ---------------------------------------------------------------------------------------------------------------
// Takes
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Sound_DialogueMemory::GetNumLines(s32 eType)
{
    return eType >= 0 && eType < 5 ? TAKE_TABLES[eType].uLines : 1000;
}

s32 GLYNT_Sound_DialogueMemory::GetNoneLine(s32 eType)
{
    return eType >= 0 && eType < GLYNT_NUM_DIALOGUE_TYPES ? NONE_LINES[eType] : 0;
}

GLYNT_Sound_DialogueMemory::TakeState* GLYNT_Sound_DialogueMemory::GetTakeState(s32 eType, s32 iLineID)
{
    ThePools();
    // Null for the announced and scripted types, which have no takes.
    if (eType < 0 || eType >= 5 || iLineID < 0 || iLineID > static_cast<s32>(TAKE_TABLES[eType].uLines))
        return nullptr;
    return &TAKE_STATES[eType][iLineID];
}

s32 GLYNT_Sound_DialogueMemory::GetFirstTake(s32 eType, s32 iLineID)
{
    if (eType < 0 || eType >= 5)
        return 0;
    s32 iTake = TAKE_TABLES[eType].iFirstTake;
    for (s32 i = 0; i < iLineID && i < static_cast<s32>(TAKE_TABLES[eType].uLines); ++i)
        iTake += TAKE_TABLES[eType].pucCounts[i];
    return iTake;
}

void GLYNT_Sound_DialogueMemory::DrawTakes(TakeState& rxState)
{
    if (rxState.ucCount < 2)
    {
        rxState.ucCurrent = rxState.ucNext = 0;
        return;
    }
    rxState.ucCurrent = static_cast<u8>(RandomValue() % rxState.ucCount);
    rxState.ucNext = static_cast<u8>(RandomValue() % rxState.ucCount);
    // Steps to the neighbouring take, wrapping at the end: with 3 takes, a double draw of 2 gives
    // 0 and a double draw of 1 gives 2.
    if (rxState.ucNext == rxState.ucCurrent)
        rxState.ucNext = rxState.ucCurrent + 1 == rxState.ucCount ? 0 : static_cast<u8>(rxState.ucCurrent + 1);
}

void GLYNT_Sound_DialogueMemory::AdvanceTake(TakeState& rxState)
{
    if (rxState.ucCount < 2)
        return;
    // The old next take must become current, because its sound is the one Finish has just swapped
    // in.
    rxState.ucCurrent = rxState.ucNext;
    rxState.ucNext = static_cast<u8>(RandomValue() % rxState.ucCount);
    // The same take never plays twice in a row.
    if (rxState.ucNext == rxState.ucCurrent)
        rxState.ucNext = rxState.ucCurrent + 1 == rxState.ucCount ? 0 : static_cast<u8>(rxState.ucCurrent + 1);
}

void GLYNT_Sound_DialogueMemory::DrawAllTakes()
{
    ThePools();
    s_uTakeRandom = 0x9E3779B9u; // each level draws the same takes
    for (u32 uType = 0; uType < 5; ++uType)
        for (u32 u = 0; u <= TAKE_TABLES[uType].uLines; ++u)
            DrawTakes(TAKE_STATES[uType][u]);
}

f32 GLYNT_Sound_DialogueMemory::GetPriorityFactor(s32 eType, s32 iLineID)
{
    // The none line scores 0, so a troop memory without a line cannot be worthy.
    if (eType == GLYNT_DIALOGUE_TYPE_US_TROOP)
        return iLineID >= 0 && iLineID < GLYNT_UDID_NUM ? PRIORITY_FACTORS[US_TROOP_PRIORITY[iLineID]] : 0.0f;
    return PRIORITY_FACTORS[0];
}

// ---------------------------------------------------------------------------------------------------------------
// The line
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Sound_DialogueMemory::Reset()
{
    // Leaves the sound and text handles untouched; Stop relies on the text handle surviving.
    m_fWorthiness = 0.0f;
    m_eState = STATE_IDLE;
    m_iLineID = GetNoneLine(m_eType);
    m_xPosition = Tevra_Vector_3();
    m_fInnerRadius = 0.0f;
    m_fOuterRadius = 0.0f;
    m_bHasPosition = false;
    m_iCameraIndex = -1;
}

void GLYNT_Sound_DialogueMemory::Fill(s32 iLineID, const Tevra_Vector_3& xPosition, f32 fInnerRadius,
                                      f32 fOuterRadius, bool b2D)
{
    m_iLineID = iLineID;
    m_xPosition = xPosition;
    m_fInnerRadius = fInnerRadius;
    m_fOuterRadius = fOuterRadius;
    m_b2D = b2D;
}

s32 GLYNT_Sound_DialogueMemory::TakeSoundID(bool bNext) const
{
    const TakeState* pxState = GetTakeState(m_eType, m_iLineID);
    // 0 means no sound, and Finish tests for it before swapping.
    if (!pxState)
        return 0;
    return TAKE_TABLES[m_eType].iSoundBase + GetFirstTake(m_eType, m_iLineID) +
           (bNext ? pxState->ucNext : pxState->ucCurrent);
}

s32 GLYNT_Sound_DialogueMemory::GetSoundID() const
{
    if (m_eType == GLYNT_DIALOGUE_TYPE_TANNOY)
        return 12000 + m_iLineID;
    if (m_eType == GLYNT_DIALOGUE_TYPE_SCRIPTED)
        return 13000 + m_iLineID;
    return TakeSoundID(false);
}

s32 GLYNT_Sound_DialogueMemory::GetNextSoundID() const
{
    if (m_eType == GLYNT_DIALOGUE_TYPE_TANNOY || m_eType == GLYNT_DIALOGUE_TYPE_SCRIPTED)
        return GetSoundID();
    return TakeSoundID(true);
}

void GLYNT_Sound_DialogueMemory::AdvanceTake()
{
    if (TakeState* pxState = m_eType < 5 ? GetTakeState(m_eType, m_iLineID) : nullptr)
        AdvanceTake(*pxState);
}

bool GLYNT_Sound_DialogueMemory::IsSameLinePlaying() const
{
    for (u32 u = 0; u < POOL_SIZE; ++u)
    {
        const GLYNT_Sound_DialogueMemory& rxOther = Get(m_eType, u);
        // Skips this memory itself, so that a line does not count as its own repeat.
        if (&rxOther != this && rxOther.m_eState == STATE_PLAYING && rxOther.m_iLineID == m_iLineID)
            return true;
    }
    return false;
}

// False means the line is a repeat of one now playing, or scores nothing. A priority 2 troop line
// at volume 0.5 scores 0.5 * 0.99 = 0.495 and outranks an enemy line at full volume, which scores
// 0.33.
bool GLYNT_Sound_DialogueMemory::EvaluateSoundWorthiness()
{
    if (IsSameLinePlaying())
        m_fWorthiness = 0.0f;
    else
    {
        const f32 fBase = m_eType == GLYNT_DIALOGUE_TYPE_US_TROOP && m_b2D
                              ? 1.0f
                              : Tevra_Sound_System::GetVolumeAtPosition(m_xPosition, AUDIBLE_RADIUS, 1.0f);
        m_fWorthiness = fBase * GetPriorityFactor(m_eType, m_iLineID);
    }
    return m_fWorthiness > 0.0f;
}

void GLYNT_Sound_DialogueMemory::UpdateSoundWorthiness()
{
    // The remaining types keep the worthiness they already have.
    if (m_eType > GLYNT_DIALOGUE_TYPE_INNOCENT)
        return;
    m_fWorthiness = Tevra_Sound_System::GetVolumeAtPosition(m_xPosition, m_fOuterRadius, 1.0f) *
                    GetPriorityFactor(m_eType, m_iLineID);
}

void GLYNT_Sound_DialogueMemory::UpdatePosition(const Tevra_Vector_3& xPosition)
{
    const bool bMoves = m_eType == GLYNT_DIALOGUE_TYPE_BADGUY || m_eType == GLYNT_DIALOGUE_TYPE_INNOCENT ||
                        ((m_eType == GLYNT_DIALOGUE_TYPE_US_TROOP || m_eType == GLYNT_DIALOGUE_TYPE_SCRIPTED) && !m_b2D);
    if (!bMoves)
        return;
    m_xPosition = xPosition;
    // The stored position serves the worthiness and the subtitle range; a live sound has to be
    // moved separately.
    if (m_iSoundHandle >= 0)
        Tevra_Sound_System::SetSoundPosition(m_iSoundHandle, xPosition);
}

// Both outputs are written even when the result is false, which means that the listener is out of
// range.
bool GLYNT_Sound_DialogueMemory::GetTextInfo(u32& ruPageHash, s32& riTextIndex) const
{
    if (m_eType == GLYNT_DIALOGUE_TYPE_TANNOY || m_eType == GLYNT_DIALOGUE_TYPE_SCRIPTED)
    {
        ruPageHash = GLYNT_SUBTITLE_PAGE_ANNOUNCED;
        riTextIndex = m_eType == GLYNT_DIALOGUE_TYPE_TANNOY ? m_iLineID : m_iLineID + 48;
    }
    else
    {
        const TakeState* pxState = GetTakeState(m_eType, m_iLineID);
        ruPageHash = GLYNT_SUBTITLE_PAGE_SPEECH;
        // Uses the current take, as GetSoundID does, so the text matches what is heard.
        riTextIndex = TAKE_TABLES[m_eType].iTextBase + GetFirstTake(m_eType, m_iLineID) + (pxState ? pxState->ucCurrent : 0);
    }
    // Speech in the world shows its subtitle only to a listener within its range less 10 m.
    const bool bRanged = m_eType == GLYNT_DIALOGUE_TYPE_BADGUY || m_eType == GLYNT_DIALOGUE_TYPE_INNOCENT ||
                         ((m_eType == GLYNT_DIALOGUE_TYPE_US_TROOP || m_eType == GLYNT_DIALOGUE_TYPE_SCRIPTED) && !m_b2D);
    if (!bRanged)
        return true;
    f32 fRange = m_fOuterRadius - SUBTITLE_RANGE_MARGIN;
    if (fRange < 0.0f)
        fRange = 0.0f;
    return Tevra_Sound_System::GetVolumeAtPosition(m_xPosition, fRange, 1.0f) > 0.0f;
}

s32 GLYNT_Sound_DialogueMemory::CreateSound(s32 eSoundID) const
{
    bool b3D = false;
    s32 iCamera = 0;
    switch (m_eType)
    {
    case GLYNT_DIALOGUE_TYPE_US_TROOP:
    case GLYNT_DIALOGUE_TYPE_SCRIPTED:
        b3D = !m_b2D;
        break;
    case GLYNT_DIALOGUE_TYPE_BADGUY:
    case GLYNT_DIALOGUE_TYPE_INNOCENT:
        b3D = true;
        break;
    case GLYNT_DIALOGUE_TYPE_PLAYER:
        // A player line without a camera, index -1, is panned as camera 0.
        iCamera = m_iCameraIndex < 0 ? 0 : m_iCameraIndex;
        break;
    case GLYNT_DIALOGUE_TYPE_TANNOY:
        b3D = m_bHasPosition;
        break;
    default:
        break;
    }
    if (b3D)
        return Tevra_Sound_System::CreateSound3D(eSoundID, &m_xPosition, m_fOuterRadius, m_fInnerRadius);
    const s32 iHandle = Tevra_Sound_System::CreateSound(eSoundID);
    if (iHandle != -1)
        Tevra_Sound_System::SetSoundHardPan(iHandle, iCamera);
    return iHandle;
}

void GLYNT_Sound_DialogueMemory::Finish()
{
    // Both IDs are read first: the current one needs the live handle, and the next one needs
    // m_iLineID, which Reset clears.
    const s32 eCurrent = m_iSoundHandle >= 0 ? Tevra_Sound_System::GetSoundID(m_iSoundHandle) : 0;
    const s32 eNext = GetNextSoundID();
    if (m_iSoundHandle >= 0)
        Tevra_Sound_System::DestroySound(m_iSoundHandle);
    m_iSoundHandle = -1;
    // The played take's data goes and the next take's comes; when the swap fails the same take plays next time.
    if (eCurrent != 0 && eNext != 0 && (eCurrent == eNext || Tevra_Sound_System::SwapReplaceableSound(eCurrent, eNext)))
        AdvanceTake();
    Reset();
    // Set after Reset, which would otherwise leave the memory idle.
    m_eState = STATE_FINISHED;
}

// Finish alone leaves the subtitle handle held; stopping a line also releases its text.
void GLYNT_Sound_DialogueMemory::Stop()
{
    Finish();
    if (m_iTextHandle != -1)
    {
        GLYNT_Sound_DialogueText::ReleaseText(m_iTextHandle);
        m_iTextHandle = -1;
    }
}

void GLYNT_Sound_DialogueMemory::ShowSubtitle()
{
    u32 uPage = 0;
    s32 iText = -1;
    if (GetTextInfo(uPage, iText) && m_bShowSubtitle)
        m_iTextHandle = GLYNT_Sound_DialogueText::ShowText(uPage, iText);
    else
        m_iTextHandle = -1;
}
