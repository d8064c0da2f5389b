/*
 * Takes the typed chat line from key press to network message, and masks listed words in a text.
 * Open sets the sender and mode, Update feeds the frame's characters through EditLine, and the
 * line editor hands Enter and Escape to HandleSpecialKey by way of EditFilter. Enter leads through
 * SendLineByMode to one of three senders, which meet in SendText. The line, cursor, mode, sender
 * and cool-down are file-wide state, so there is one chat line at a time. Initialise must run
 * before LoadWordList, because it registers the chunk reader that fills the list.
 */
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Multiplayer/Tevra_Chunk_RudeWords.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
constexpr u32 LINE_CAPACITY = TEVRA_MPCOMMS_MAX_MSG_SIZE; // characters, the terminator included
constexpr char16_t REPLACEMENTS[] = u"!$&*@#?";
// One less than the array holds: the literal's terminator must not be drawn, as it would end the
// text in the middle of a mask.
constexpr u32 NUM_REPLACEMENTS = 7;

char16_t s_acLine[LINE_CAPACITY];
u32 s_uCursor = 0;
bool s_bOpen = false;
u32 s_uMode = Tevra_Multiplayer_Comms_System::MODE_TALK;
Tevra_Guid s_uSender = TEVRA_GUID_UNREGISTERED;
// Update lowers this without stopping at zero, so "ready to send" is any value of zero or below.
// It starts full, which holds back the first line too.
f32 s_fSendCooldown = TEVRA_MPCOMMS_SEND_COOLDOWN;
f32 s_fBlinkTimer = 0.0f;
// Null until the first AddWord. While it is null no word counts as listed, and the filter changes
// no characters.
Tevra_HashTree<>* s_pxWordList = nullptr;
Tevra_Multiplayer_Comms_System::ProjectHooks s_xHooks;

// Gives uMax when no terminator is found before it, and never reads pcText[uMax].
u32 Length(const char16_t* pcText, u32 uMax)
{
    u32 u = 0;
    while (u < uMax && pcText[u] != 0)
        ++u;
    return u;
}

void ClearLine()
{
    s_acLine[0] = 0;
    s_uCursor = 0;
}

bool IsFilterOn()
{
    return !s_xHooks.pfnIsProfanityFilterOn || s_xHooks.pfnIsProfanityFilterOn();
}

// These are skipped only in front of a word. FilterProfanity ends a word at a space or '-' alone,
// so "don't" stays one word and a closing full stop belongs to the word before it.
bool IsSeparator(char16_t cChar)
{
    switch (cChar)
    {
    case u' ':
    case u'!':
    case u'"':
    case u'\'':
    case u'-':
    case u'.':
    case u':':
    case u';':
    case u'?':
        return true;
    default:
        return false;
    }
}

// A letter: ASCII and Latin-1 letters, and every character beyond Latin-1 (the scripts the word list may hold),
// the same in every locale.
bool IsLetter(char16_t cChar)
{
    if ((cChar >= u'a' && cChar <= u'z') || (cChar >= u'A' && cChar <= u'Z'))
        return true;
    // U+00D7 and U+00F7, the multiplication and division signs, stand among the Latin-1 letters
    // and are left out.
    if (cChar >= 0xC0 && cChar <= 0xFF)
        return cChar != 0xD7 && cChar != 0xF7;
    return cChar > 0xFF;
}

// Maps one character to one character, so the word keeps its length. A '!' matters only inside a
// word, as in "sh!p" read as "ship", since leading ones were skipped as separators.
char16_t LeetToLetter(char16_t cChar)
{
    switch (cChar)
    {
    case u'!':
    case u'1':
    case u'3':
        return u'i';
    case u'$':
        return u's';
    case u'0':
        return u'o';
    case u'4':
    case u'@':
        return u'a';
    default:
        return cChar;
    }
}

// Whether a word (uLength characters, below 256) is listed as written, without its non-letters, or with its
// look-alike characters read as letters.
bool IsWordListed(const char16_t* pcWord, u32 uLength)
{
    char16_t acWord[LINE_CAPACITY];
    for (u32 u = 0; u < uLength; ++u)
        acWord[u] = pcWord[u];
    acWord[uLength] = 0;
    if (Tevra_Multiplayer_Comms_System::IsListedWord(acWord))
        return true;

    // The second try closes the word up over its non-letters: "a.b" is looked up as "ab".
    u32 uLetters = 0;
    for (u32 u = 0; u < uLength; ++u)
    {
        if (IsLetter(pcWord[u]))
            acWord[uLetters++] = pcWord[u];
    }
    acWord[uLetters] = 0;
    // With nothing dropped this would repeat the first lookup, and with no letters left it would
    // look up an empty word.
    if (uLetters != uLength && uLetters > 0 && Tevra_Multiplayer_Comms_System::IsListedWord(acWord))
        return true;

    // Starts again from pcWord, because the second try has overwritten acWord: "b4d" became "bd"
    // there and becomes "bad" here.
    for (u32 u = 0; u < uLength; ++u)
        acWord[u] = LeetToLetter(pcWord[u]);
    acWord[uLength] = 0;
    return Tevra_Multiplayer_Comms_System::IsListedWord(acWord);
}

// The path shared by talk, team talk and tell. It does not test the cool-down, which only
// HandleSpecialKey does, so a direct call sends at once. The cool-down restarts only when a
// message was handed to the network; the early returns leave it as it was.
bool SendText(u16 uMessageId, const char16_t* pcText, Tevra_Guid uRecipient)
{
    if (!Tevra_Network::IsNetworkInitialised())
        return false;
    Tevra_Message* pxMessage = Tevra_Multiplayer_CommsMessage::Create(uMessageId, s_uSender, pcText, uRecipient);
    if (!pxMessage)
        return false;
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(s_uSender);
    Tevra_Network::SendToServer(pxMessage, true, true);
    s_fSendCooldown = TEVRA_MPCOMMS_SEND_COOLDOWN;
    return true;
}

s32 EditFilter(u32 uCode)
{
    return Tevra_Multiplayer_Comms_System::HandleSpecialKey(uCode) ? 1 : 0;
}

bool SendLineByMode()
{
    // The game's hook sees the line first. If it takes the line, nothing is sent and the cool-down
    // does not restart; the line is then cleared by the Close in HandleSpecialKey.
    if (s_xHooks.pfnTakeLine && s_xHooks.pfnTakeLine(s_acLine, s_uMode))
        return true;
    bool bSent = false;
    switch (s_uMode)
    {
    case Tevra_Multiplayer_Comms_System::MODE_TALK:
        bSent = Tevra_Multiplayer_Comms_System::SendServerText(s_acLine);
        break;
    case Tevra_Multiplayer_Comms_System::MODE_TEAMTALK:
        bSent = Tevra_Multiplayer_Comms_System::SendTeamText(s_acLine);
        break;
    case Tevra_Multiplayer_Comms_System::MODE_TELL:
        bSent = Tevra_Multiplayer_Comms_System::SendTell(s_acLine);
        break;
    default:
        TEVRA_ASSERT_FORMATTED(false, ("Unrecognised comms mode (%d)", static_cast<int>(s_uMode)));
        break;
    }
    // Create has copied the text into the message by now, so the line can be emptied. This happens
    // after a failed send too.
    ClearLine();
    return bSent;
}
} // namespace

void Tevra_Multiplayer_Comms_System::SetProjectHooks(const ProjectHooks& xHooks)
{
    s_xHooks = xHooks;
}

// Also serves as Reset. The project hooks and the word list are left alone, so neither has to be
// set up again after a reset.
void Tevra_Multiplayer_Comms_System::Initialise()
{
    Tevra_Chunk_RudeWords::RegisterChunkReader();
    // The network front passes chat lines on through the chat's own reading of them.
    Tevra_Network::SetChatHooks(Tevra_Multiplayer_CommsMessage::GetNetworkHooks());
    s_uSender = TEVRA_GUID_UNREGISTERED;
    ClearLine();
    s_bOpen = false;
    s_uMode = MODE_TALK;
    s_fSendCooldown = TEVRA_MPCOMMS_SEND_COOLDOWN;
    s_fBlinkTimer = 0.0f;
}

void Tevra_Multiplayer_Comms_System::Shutdown()
{
    Initialise();
    ClearWordList();
}

// The pfnStart hook runs at each Render, not once at the start.
void Tevra_Multiplayer_Comms_System::Render()
{
    if (s_xHooks.pfnStart)
        s_xHooks.pfnStart();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Multiplayer_Comms_System::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Multiplayer_Comms_System::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    // Lowered before the keys are handled, so an Enter in this frame already counts the frame's
    // time: with 0.01 s left and a frame of 0.016 s the line is sent.
    s_fSendCooldown -= fFrameTime;
    if (s_xHooks.pfnUpdate)
        s_xHooks.pfnUpdate();
    // While the console is down the typed keys are its own.
    if (s_bOpen && !Tevra_CommandConsole::IsDown())
        EditLine(Tevra_Input::GetChars(), Tevra_Input::GetCharCount());
    // Runs from 0.5 down past -0.5 and jumps back, a cycle of about one second that is positive
    // for one half and negative for the other.
    s_fBlinkTimer -= fFrameTime;
    if (s_fBlinkTimer < -0.5f)
        s_fBlinkTimer = 0.5f;
}

void Tevra_Multiplayer_Comms_System::EditLine(const char16_t* pcChars, u32 uCharCount)
{
    // Enter or Escape among the characters closes the line while EditTextLine is still running:
    // Close empties s_acLine and sets s_uCursor to 0 from inside this call.
    if (s_bOpen)
        Tevra_Input::EditTextLine(s_acLine, LINE_CAPACITY, s_uCursor, EditFilter, pcChars, uCharCount);
}

void Tevra_Multiplayer_Comms_System::Open(Tevra_Guid uSender, u32 uMode)
{
    if (s_bOpen)
        return;
    // The key that opened the line must not be typed into it.
    Tevra_Input::UpdateKeyStates();
    // Must be compared before s_uMode takes the new value below.
    if (uMode != s_uMode)
        ClearLine();
    s_uSender = uSender;
    s_uMode = uMode;
    s_bOpen = true;
}

// The mode and sender stay as they were, so GetSender and a later direct send still use the last
// one.
void Tevra_Multiplayer_Comms_System::Close()
{
    s_bOpen = false;
    ClearLine();
}

bool Tevra_Multiplayer_Comms_System::IsOpen()
{
    return s_bOpen;
}

u32 Tevra_Multiplayer_Comms_System::GetMode()
{
    return s_uMode;
}

Tevra_Guid Tevra_Multiplayer_Comms_System::GetSender()
{
    return s_uSender;
}

void Tevra_Multiplayer_Comms_System::SetSender(Tevra_Guid uSender)
{
    s_uSender = uSender;
}

const char16_t* Tevra_Multiplayer_Comms_System::GetLine()
{
    return s_acLine;
}

bool Tevra_Multiplayer_Comms_System::FilterOpenLine()
{
    return IsOpen() && FilterProfanity(s_acLine);
}

u32 Tevra_Multiplayer_Comms_System::GetCursor()
{
    return s_uCursor;
}

f32 Tevra_Multiplayer_Comms_System::GetBlinkTimer()
{
    return s_fBlinkTimer;
}

f32 Tevra_Multiplayer_Comms_System::GetSendCooldown()
{
    return s_fSendCooldown;
}

bool Tevra_Multiplayer_Comms_System::HandleSpecialKey(u32 uKey)
{
    if (uKey == Tevra_Input::KEY_ENTER)
    {
        // During the cool-down Enter sends nothing but still closes the line, and its text is
        // gone: 0.3 s after a sent line the cool-down stands at 0.2, so the new line is dropped.
        if (s_fSendCooldown <= 0.0f && s_acLine[0] != 0)
        {
            const bool bSent = SendLineByMode();
            TEVRA_ASSERT(bSent, "Send message failed.");
        }
        Close();
        return true;
    }
    if (uKey == Tevra_Input::KEY_ESCAPE)
    {
        Close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Multiplayer_Comms_System::SendServerText(const char16_t* pcText)
{
    return SendText(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, pcText, TEVRA_GUID_UNREGISTERED);
}

bool Tevra_Multiplayer_Comms_System::SendTeamText(const char16_t* pcText)
{
    return SendText(TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, pcText, TEVRA_GUID_UNREGISTERED);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Multiplayer_Comms_System::SendTell
//   A name in quotes may hold spaces; the text starts after the closing quote and one more character. A line
//   that ends inside the name (no closing quote, or a name with nothing after it) tells an empty text: the text
//   never starts past the end of the line.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Multiplayer_Comms_System::SendTell(const char16_t* pcLine)
{
    if (!pcLine)
        return false;
    const u32 uLineLength = Length(pcLine, LINE_CAPACITY);
    // One more than a line's capacity, because an unquoted name may run to 256 characters and its
    // terminator then lands at index 256.
    char16_t acName[LINE_CAPACITY + 1];
    u32 uNameLength = 0;
    u32 uTextStart;
    if (pcLine[0] == u'"' || pcLine[0] == u'\'')
    {
        const char16_t cQuote = pcLine[0];
        while (uNameLength < LINE_CAPACITY - 1 && 1 + uNameLength < uLineLength && pcLine[1 + uNameLength] != cQuote)
        {
            acName[uNameLength] = pcLine[1 + uNameLength];
            ++uNameLength;
        }
        // Skips both quotes and the character after them. For 'John Smith' hello the name has 10
        // characters and the text starts at 13, the h.
        uTextStart = uNameLength + 3;
    }
    else
    {
        while (uNameLength < LINE_CAPACITY && uNameLength < uLineLength && pcLine[uNameLength] != u' ')
        {
            acName[uNameLength] = pcLine[uNameLength];
            ++uNameLength;
        }
        // Skips the one space: for John_Smith hello the text starts at 10 + 1 = 11.
        uTextStart = uNameLength + 1;
    }
    acName[uNameLength] = 0;
    // Trimmed before the underscores are turned into spaces, so a space written as a closing
    // underscore stays part of the name.
    while (uNameLength > 0 && acName[uNameLength - 1] == u' ')
        acName[--uNameLength] = 0;
    UnderscoresToSpaces(acName);

    const Tevra_Guid uRecipient = Tevra_Network::GetPlayerGuidByName(acName, false);
    if (uRecipient == TEVRA_GUID_UNREGISTERED)
        return false;
    // Reached with an unquoted name of 255 characters or more, or a quoted one of 253 or more.
    if (uTextStart >= LINE_CAPACITY)
        return false;
    // The line Bob has length 3 and gives a start of 4, which is pulled back to 3, the terminator,
    // so the text is empty.
    if (uTextStart > uLineLength)
        uTextStart = uLineLength;
    return SendText(TEVRA_MSG_MULTIPLAYERCOMMS_TELL, pcLine + uTextStart, uRecipient);
}

// ---------------------------------------------------------------------------------------------------------------
// The filter
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Multiplayer_Comms_System::FilterProfanity(char16_t* pcText)
{
    if (!pcText || !IsFilterOn())
        return false;
    // The length has no real bound here, so the text must be terminated.
    u32 uLength = Length(pcText, 0xFFFFFFFFu);
    // The filter takes a chat line's 255 characters. A longer text comes from another machine's line with more
    // put around it: it is cut there, so that no unfiltered word is shown.
    if (uLength >= LINE_CAPACITY)
    {
        Tevra_NetTransport_System::LogRemote("chat text of %u characters cut to the %u the profanity filter takes",
                                             static_cast<unsigned>(uLength), static_cast<unsigned>(LINE_CAPACITY - 1));
        uLength = LINE_CAPACITY - 1;
        pcText[uLength] = 0;
    }
    bool bMasked = false;
    u32 uPosition = 0;
    while (uPosition < uLength)
    {
        while (uPosition < uLength && IsSeparator(pcText[uPosition]))
            ++uPosition;
        if (uPosition >= uLength)
            break;
        const u32 uStart = uPosition;
        // Punctuation within or after the word is kept in it, for IsWordListed to leave out or
        // read as letters.
        while (uPosition < uLength && pcText[uPosition] != u' ' && pcText[uPosition] != u'-')
            ++uPosition;
        const u32 uWordLength = uPosition - uStart;
        // The cut above keeps a word to 255 characters at most. The check guards the 256-character
        // buffer in IsWordListed, which has no check of its own.
        if (!TEVRA_VERIFY(uWordLength < LINE_CAPACITY, "word too long for profanity filter"))
        {
            bMasked = false;
            continue;
        }
        // Set anew for each word: a listed word followed by an unlisted one is masked, yet the
        // result is false. A caller cannot learn from it whether the text changed.
        bMasked = IsWordListed(pcText + uStart, uWordLength);
        if (bMasked)
        {
            // The whole stretch is masked, attached punctuation included, one character for one,
            // so uLength and the positions still hold.
            for (u32 u = uStart; u < uPosition; ++u)
                pcText[u] = RandomReplacementCharacter();
        }
    }
    return bMasked;
}

bool Tevra_Multiplayer_Comms_System::LoadWordList()
{
    return Tevra_Chunk_Loaders::LoadFileEx("text\\bndwrds.tvx", 0);
}

void Tevra_Multiplayer_Comms_System::AddWord(const char* pcWord)
{
    if (!pcWord)
        return;
    if (!s_pxWordList)
        s_pxWordList = TEVRA_NEW Tevra_HashTree<>();
    // The handle is required by the call but not used; only the word's presence matters.
    s32 iHandle;
    s_pxWordList->FindOrAdd(Tevra_HashName(pcWord), true, iHandle);
}

u32 Tevra_Multiplayer_Comms_System::IsListedWord(const char16_t* pcWord)
{
    if (!s_pxWordList || !pcWord)
        return 0;
    // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units, so this holds 256 units and the terminator. Words given to AddWord must be UTF-8 as
    // well, or their hashes will not match.
    char acNarrow[LINE_CAPACITY * 3 + 1];
    Tevra_String::WideToUTF8(pcWord, acNarrow, sizeof(acNarrow));
    return s_pxWordList->FindHandle(Tevra_HashName(acNarrow)) != TEVRA_INVALID_HANDLE ? 2u : 0u;
}

void Tevra_Multiplayer_Comms_System::ClearWordList()
{
    TEVRA_DELETE(s_pxWordList);
}

u32 Tevra_Multiplayer_Comms_System::GetNumberOfWords()
{
    return s_pxWordList ? s_pxWordList->GetNodeCount() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Multiplayer_Comms_System::ToLowerCase(char16_t* pcText)
{
    for (; pcText && *pcText; ++pcText)
    {
        if (*pcText >= u'A' && *pcText <= u'Z')
            *pcText = static_cast<char16_t>(*pcText - u'A' + u'a');
    }
}

void Tevra_Multiplayer_Comms_System::UnderscoresToSpaces(char16_t* pcText)
{
    for (; pcText && *pcText; ++pcText)
    {
        if (*pcText == u'_')
            *pcText = u' ';
    }
}

char16_t Tevra_Multiplayer_Comms_System::RandomReplacementCharacter()
{
    // The lowest bit is dropped and the rest reduced to 0 to 6: a draw of 9 gives 4, which is '@'.
    return REPLACEMENTS[(Tevra_Random::Next() >> 1) % NUM_REPLACEMENTS];
}
