#pragma once
// GLYNT_Sound_DialogueMemory: one requested or playing spoken line for the dialogue controller: which line of which
// speaker type, where it is, how worth hearing it is, its sound handle and its subtitle. Its type decides how its
// lines map to sound IDs and subtitle texts, whether they are positional and how their worthiness is measured (the
// seven types differ only in those tables, so one class holds them). The memories also keep, per line, which recorded take plays next, so that a line repeated by the same
// kind of speaker varies and only one take of each line need be in memory.
//
// Each type has a fixed pool of four memories; nothing is allocated while the game runs. Main thread.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

enum : s32
{
    GLYNT_DIALOGUE_TYPE_US_TROOP = 0,
    GLYNT_DIALOGUE_TYPE_BADGUY = 1,
    GLYNT_DIALOGUE_TYPE_INNOCENT = 2,
    GLYNT_DIALOGUE_TYPE_PLAYER = 3,
    GLYNT_DIALOGUE_TYPE_PLAYER_WARNING = 4,
    GLYNT_DIALOGUE_TYPE_TANNOY = 5,
    GLYNT_DIALOGUE_TYPE_SCRIPTED = 6,
    GLYNT_DIALOGUE_TYPE_NONE = 7,
    GLYNT_NUM_DIALOGUE_TYPES = 7,
};

// The three blocks of US troop lines.
enum : s32
{
    GLYNT_UDID_NUM_DELTA = 31,
    GLYNT_UDID_DELTA_HUSHED_AFFIRMATIVE = 31,
    GLYNT_UDID_FIRST_RANGER = 45,
    GLYNT_UDID_NUM = 76,
    GLYNT_PDIP_HUSHED_COVER_ME = 12,
    GLYNT_PDIP_NUM = 23,
};

constexpr u32 GLYNT_SUBTITLE_PAGE_SPEECH = 0xBF7B013Bu;    // troops, enemies, civilians and the player
constexpr u32 GLYNT_SUBTITLE_PAGE_ANNOUNCED = 0x21B8D86Au; // loudspeaker and scripted lines

class GLYNT_Sound_DialogueMemory
{
public:
    enum eState : s32
    {
        STATE_IDLE = 0,
        STATE_PREPARING = 1,
        STATE_PLAYING = 2,
        STATE_FINISHED = 3,
        STATE_FREE = 4,
    };
    static constexpr u32 POOL_SIZE = 4; // DSC_PER_MEMORY_TYPE_MEMORY_SIZE
    static constexpr f32 AUDIBLE_RADIUS = 40.0f;
    static constexpr f32 SUBTITLE_RANGE_MARGIN = 10.0f;

    explicit GLYNT_Sound_DialogueMemory(s32 eType) : m_eType(eType) {}
    ~GLYNT_Sound_DialogueMemory() = default;
    GLYNT_Sound_DialogueMemory(const GLYNT_Sound_DialogueMemory&) = delete;
    GLYNT_Sound_DialogueMemory& operator=(const GLYNT_Sound_DialogueMemory&) = delete;

    // Worthiness 0, idle, and the subclass's none line at the origin.
    void Reset();
    s32 GetSoundID() const;
    s32 GetNextSoundID() const;
    void AdvanceTake();
    // While the line plays: audibility times the line's priority (troops, enemies, civilians).
    void UpdateSoundWorthiness();
    void UpdatePosition(const Tevra_Vector_3& xPosition);
    // The subtitle's page and text; whether one should show.
    bool GetTextInfo(u32& ruPageHash, s32& riTextIndex) const;
    s32 CreateSound(s32 eSoundID) const;
    // For the speakers of the world (troops, enemies, civilians): stores the worthiness; whether it is above 0.
    bool EvaluateSoundWorthiness();

    // The line is over or cut off: the sound goes, the next take comes into memory, the memory waits for its owner.
    void Finish();
    // Finish, and the subtitle ends with the line.
    void Stop();
    void ShowSubtitle();

    // The request's fields, set by the controller.
    void Fill(s32 iLineID, const Tevra_Vector_3& xPosition, f32 fInnerRadius, f32 fOuterRadius, bool b2D);

    s32 GetType() const { return m_eType; }
    s32 GetLineID() const { return m_iLineID; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }

    f32 m_fWorthiness = 0.0f;
    s32 m_iSoundHandle = -1;
    bool m_bShowSubtitle = false;
    s32 m_eState = STATE_IDLE;
    s32 m_iTextHandle = -1;
    s32 m_iCameraIndex = -1; // the player's lines: the local player's viewport that pans it
    bool m_bHasPosition = false;

    // ---- Takes: per line a current take, a next take and the count --------------------------------------------
    struct TakeState
    {
        u8 ucCurrent = 0;
        u8 ucNext = 0;
        u8 ucCount = 1;
    };
    // New takes for every line of the five recorded types (each environment load).
    static void DrawAllTakes();
    static void DrawTakes(TakeState& rxState);
    static void AdvanceTake(TakeState& rxState);
    // A take table: the take state of a type's line (the extra state for the none line), its first take index.
    static TakeState* GetTakeState(s32 eType, s32 iLineID);
    static s32 GetFirstTake(s32 eType, s32 iLineID);
    static u32 GetNumLines(s32 eType);
    static s32 GetNoneLine(s32 eType);

    // The AI types' priority factor of a line: 0.33, 0.66 or 0.99.
    static f32 GetPriorityFactor(s32 eType, s32 iLineID);

    // The pools, constructed at program start: memory i of type t.
    static GLYNT_Sound_DialogueMemory& Get(s32 eType, u32 uIndex);
    // Whether another memory of the pool plays the same line.
    bool IsSameLinePlaying() const;

protected:
    // The recorded types' sound ID and subtitle from the current (or next) take.
    s32 TakeSoundID(bool bNext) const;

    s32 m_eType;
    s32 m_iLineID = 0;
    Tevra_Vector_3 m_xPosition;
    f32 m_fInnerRadius = 0.0f;
    f32 m_fOuterRadius = 0.0f;
    bool m_b2D = false;
};
