#pragma once
// The multiplayer text chat: the one line a local player types, sent as a talk to everyone, a team talk or a
// private tell, and the profanity filter that masks listed words in any chat line before it is shown.
//
// The game opens and closes the input line from the player's controller, the line takes the frame's typed
// keys while it is open, Enter sends it by its mode (at most one line per 0.5 s) and Escape drops it. The
// network front carries the three chat messages (Tevra_Multiplayer_CommsMessage.h); showing them is the game's.
//
// A tell line names its recipient first: 'John Smith' hello (or with double quotes) and John_Smith hello both
// tell "hello" to the player named John Smith.
//
// The filter's word list holds the name hashes of the listed words (from the RUDE chunks of "text\bndwrds.tvx").
// A word of a line is masked, character by character with "!$&*@#?" drawn at random, when it is listed as
// written, with every non-letter left out, or with '!', '1', '3' read as 'i', '$' as 's', '0' as 'o' and '4',
// '@' as 'a'. Words are separated by spaces and '-'; ! " ' - . : ; ? before a word are skipped.
//
// Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"

constexpr f32 TEVRA_MPCOMMS_SEND_COOLDOWN = 0.5f;

class Tevra_Multiplayer_Comms_System
{
public:
    enum eMode : u32
    {
        MODE_TALK = 0,
        MODE_TEAMTALK = 1,
        MODE_TELL = 2,
    };

    // The game's side of the chat. Null members: no per-frame or render work, the game takes no line, the
    // filter is on.
    struct ProjectHooks
    {
        void (*pfnUpdate)() = nullptr;
        void (*pfnStart)() = nullptr;
        bool (*pfnTakeLine)(const char16_t* pcLine, u32 uMode) = nullptr;
        bool (*pfnIsProfanityFilterOn)() = nullptr;
    };
    static void SetProjectHooks(const ProjectHooks& xHooks);

    // Back to the start: sender 999, cursor 0, line empty, closed, talk mode, send cool-down 0.5 s. The network
    // front reads received chat lines through this system from the first call on.
    static void Initialise();
    static void Reset() { Initialise(); }
    // Leaving a game changes nothing here.
    static void EndGame() {}
    // The word list goes with the system.
    static void Shutdown();
    static void Render();
    static void Update();

    // Opens the input line for a sender in a mode (ignored while open); a new mode starts with an empty line.
    static void Open(Tevra_Guid uSender, u32 uMode);
    static void OpenChatLine(Tevra_Guid uSender, u32 uMode) { Open(uSender, uMode); }
    // Closes and clears the line.
    static void Close();
    static void CloseChatLine() { Close(); }
    static bool IsOpen();
    static u32 GetMode();
    static Tevra_Guid GetSender();
    // The sender of the lines sent from here on (a line typed at the console speaks for a local player, or for
    // nobody on a host without one).
    static void SetSender(Tevra_Guid uSender);
    static const char16_t* GetLine();
    static u32 GetCursor();
    static f32 GetBlinkTimer();
    static f32 GetSendCooldown();

    // Characters typed into the open line: editing keys and characters as the engine's line editor applies
    // them, Enter (13) and Escape (27) to HandleSpecialKey. Update feeds it the frame's typed characters.
    static void EditLine(const char16_t* pcChars, u32 uCharCount);
    // Enter sends the line (when the cool-down has run out and the line is not empty) and closes it; Escape
    // closes it. True for the keys it handles.
    static bool HandleSpecialKey(u32 uKey);

    // A talk (and, from the host, a server announcement) with the sender; the cool-down restarts.
    static bool SendServerText(const char16_t* pcText);
    // A team talk.
    static bool SendTeamText(const char16_t* pcText);
    // A tell line: the recipient's name, then the text. False when no player has that name.
    static bool SendTell(const char16_t* pcLine);

    // Masks the listed words of a text in place; true when the last word examined was masked. The filter takes
    // up to 255 characters: a longer text is cut to them, with a report.
    static bool FilterProfanity(char16_t* pcText);
    // The filter over the open input line itself (masks keep the line's length, so the cursor stays put).
    static bool FilterOpenLine();
    // Loads "text\bndwrds.tvx": the reader of its RUDE chunks adds each word (AddWord). False when the file
    // could not be loaded.
    static bool LoadWordList();
    // The word list: a word's name hash is added once; 2 when a (wide) word is listed, else 0.
    static void AddWord(const char* pcWord);
    static u32 IsListedWord(const char16_t* pcWord);
    static void ClearWordList();
    static u32 GetNumberOfWords();

    // Small helpers on UTF-16 text.
    static void ToLowerCase(char16_t* pcText);
    static void UnderscoresToSpaces(char16_t* pcText);
    static char16_t RandomReplacementCharacter();
};
