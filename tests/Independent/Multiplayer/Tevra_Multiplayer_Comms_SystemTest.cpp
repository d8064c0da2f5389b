/*
 * Checks the chat system through its static functions: the profanity filter, the word list, the
 * typed line, tells by player name and the timers. The filter and word-list tests need only the
 * fixture's SetUp, while tests that send text first call StartGame, which starts a local network
 * game. A sent line then passes through the network layer to Deliver, which decodes it into
 * s_xTold, where the test reads who was addressed and what arrived. The chat system, the network
 * hooks and the two file-level variables are static state, so SetUp and TearDown have to bring
 * them back to the same start for each test.
 */
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

#include "Game/Independent/Multiplayer/GLYNT_Project_Chat.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One delivered chat message: the address it carried and its decoded content.
struct Told
{
    Tevra_Guid uPlayer;
    Tevra_Multiplayer_CommsLine xLine;
};
std::vector<Told> s_xTold;
bool s_bFilterOn = true;

// Deliver stands for both the one-player and the all-players route. A talk line to all therefore
// adds one entry, not one for each local player.
bool Deliver(Tevra_Message* pxMessage)
{
    Told xTold;
    xTold.uPlayer = pxMessage->GetTo();
    // EXPECT and not ASSERT, because a googletest ASSERT can only leave a void function. A line
    // that fails to decode is still stored, so the count of deliveries stays right.
    EXPECT_TRUE(Tevra_Multiplayer_CommsMessage::Read(*pxMessage, xTold.xLine));
    s_xTold.push_back(xTold);
    return true;
}

bool Handler(Tevra_Message*)
{
    return true;
}

// The comparison is exact. A tell typed as John_Smith, or with spaces before its closing quote,
// finds 1001 only if the chat system has already turned the name into plain "John Smith".
Tevra_Guid FindByName(const char16_t* pcName, bool)
{
    return std::u16string(pcName) == u"John Smith" ? 1001 : TEVRA_GUID_UNREGISTERED;
}

bool IsFilterOn()
{
    return s_bFilterOn;
}

// 'x' where the filter masked a character, '.' where it kept it.
std::string MaskOf(const std::u16string& xBefore, const char16_t* pcAfter)
{
    // The characters a masked letter may turn into. The filter's choice among them is not checked,
    // only that the result is one of them.
    const std::u16string xReplacements = u"!$&*@#?";
    std::string xMask;
    for (u32 u = 0; u < xBefore.size(); ++u)
    {
        // An unchanged character counts as kept only if it was not a replacement character to
        // begin with. The '*' in "b*a*d" may be masked by another '*', so it reads as 'x' either
        // way. A '?' in the mask means the character became something that is neither itself nor a
        // replacement.
        if (pcAfter[u] == xBefore[u] && xReplacements.find(xBefore[u]) == std::u16string::npos)
            xMask += '.';
        else
            xMask += xReplacements.find(pcAfter[u]) != std::u16string::npos ? 'x' : '?';
    }
    return xMask;
}

class Tevra_Multiplayer_Comms_SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xTold.clear();
        s_bFilterOn = true;
        GLYNT_Project_Chat::Register();
        Tevra_Multiplayer_Comms_System::Initialise();
        // Two words are listed, one with a capital. "BAD" and "d4rn" must both be found, so case
        // may not matter on either side.
        Tevra_Multiplayer_Comms_System::AddWord("bad");
        Tevra_Multiplayer_Comms_System::AddWord("Darn");
    }
    void TearDown() override
    {
        Tevra_Multiplayer_Comms_System::Shutdown();
        Tevra_Multiplayer_Comms_System::SetProjectHooks({});
        // Tests that never call StartGame have no network to stop. The routing and hooks are
        // cleared in both cases, or their function pointers would stay set for the next test.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetEntityRouting({});
        Tevra_Network::SetProjectHooks({});
    }

    // A single-player game with two local players, 1000 and 1001 ("John Smith").
    static void StartGame()
    {
        // Routing and hooks are in place before Start, so the game has them from its first message
        // on.
        Tevra_Network_EntityRouting xRouting;
        xRouting.pfnDeliverToPlayer = Deliver;
        xRouting.pfnDeliverToAllPlayers = Deliver;
        Tevra_Network::SetEntityRouting(xRouting);
        Tevra_Network_ProjectHooks xHooks;
        xHooks.pfnFindPlayerByName = FindByName;
        Tevra_Network::SetProjectHooks(xHooks);
        ASSERT_TRUE(Tevra_Network::Start(false, true, Handler, Handler, 2, 8, 1, nullptr));
    }
};
} // namespace

// Each text is filtered in place and then compared with its original, character by character,
// through MaskOf.
TEST_F(Tevra_Multiplayer_Comms_SystemTest, FilterMasksListedWordsInEveryDisguise)
{
    struct Case
    {
        std::u16string xText;
        const char* pcMask;
        // The expected result of FilterProfanity, which speaks for the last word alone: "BAD news"
        // is masked, yet gives false because "news" is not listed.
        bool bLastMasked;
    };
    // Masks line up with the text. In "bad, really" the word and its comma give "xxxx", the space
    // and the six letters of "really" give seven dots. "badminton" stays whole, since a listed
    // word has to match a whole word and not its beginning.
    const Case axCases[] = {
        {u"this is bad", "........xxx", true},
        {u"BAD news", "xxx.....", false},
        {u"b@d d4rn", "xxx.xxxx", true},       // look-alike characters
        {u"b*a*d", "xxxxx", true},             // asterisks between the letters
        {u"bad, really", "xxxx.......", false}, // found without its comma, masked with it
        {u"bad-darn", "xxx.xxxx", true},       // '-' separates words
        {u"\"bad?", ".xxxx", true},            // '"' before a word is skipped, '?' after it belongs to it
        {u"badminton", ".........", false},
        {u"", "", false},
    };
    for (const Case& xCase : axCases)
    {
        // The filter writes into its argument, so it gets a copy with room for 255 characters and
        // the closing zero.
        char16_t acText[256];
        std::copy(xCase.xText.begin(), xCase.xText.end(), acText);
        acText[xCase.xText.size()] = 0;
        EXPECT_EQ(Tevra_Multiplayer_Comms_System::FilterProfanity(acText), xCase.bLastMasked)
            << std::string(xCase.pcMask);
        EXPECT_EQ(MaskOf(xCase.xText, acText), xCase.pcMask);
    }

    // The game's switch turns the filter off.
    s_bFilterOn = false;
    // The cases above were filtered with no hook set, so a missing hook counts as on. The hook is
    // installed only here, and its answer of false must leave both the text and the result
    // untouched.
    Tevra_Multiplayer_Comms_System::ProjectHooks xHooks;
    xHooks.pfnIsProfanityFilterOn = IsFilterOn;
    Tevra_Multiplayer_Comms_System::SetProjectHooks(xHooks);
    char16_t acText[] = u"bad";
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::FilterProfanity(acText));
    EXPECT_EQ(std::u16string(acText), u"bad");
}

TEST_F(Tevra_Multiplayer_Comms_SystemTest, WordListHoldsEachWordOnce)
{
    // Differs from the listed "bad" in case only, so the count stays at 2.
    Tevra_Multiplayer_Comms_System::AddWord("BAD");
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetNumberOfWords(), 2u);
    // A listed word gives a non-zero number and an unlisted one 0. "bad" was added first and still
    // gives 2, so the number does not follow the order of adding.
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(u"Bad"), 2u);
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(u"good"), 0u);
    Tevra_Multiplayer_Comms_System::ClearWordList();
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(u"bad"), 0u);

}

// A text longer than the filter takes (a peer's full line with a name put before it) is cut to its 255
// characters with the rate-limited report, and filtered there: no assertion, and no unfiltered word shown.
TEST_F(Tevra_Multiplayer_Comms_SystemTest, ATextLongerThanTheFilterTakesIsCutAndFiltered)
{
    AssertCapture xCapture;
    RemoteReportCapture xReports;
    // 4 + 251 + 9 = 264 characters. The cut after 255 falls exactly behind the last 'a', so the
    // second "bad" is gone and the first one is left to be masked.
    std::u16string xLong = u"bad " + std::u16string(251, u'a') + u" bad tail";
    // Kept apart because the filter overwrites xLong, and MaskOf needs the text as it was.
    const std::u16string xBefore = xLong;
    Tevra_Multiplayer_Comms_System::FilterProfanity(xLong.data());
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("chat text of 264 characters cut"));
    // Read up to the first zero: the string object still has its size of 264, and only the
    // terminator written by the filter shows the cut.
    const std::u16string xAfter(xLong.c_str());
    ASSERT_EQ(xAfter.size(), TEVRA_MPCOMMS_MAX_MSG_SIZE - 1);
    EXPECT_EQ(MaskOf(xBefore.substr(0, 8), xAfter.c_str()), "xxx.....");

    // A line of 255 characters is the filter's whole and is left as it is.
    std::u16string xFull(TEVRA_MPCOMMS_MAX_MSG_SIZE - 1, u'a');
    Tevra_Multiplayer_Comms_System::FilterProfanity(xFull.data());
    EXPECT_EQ(std::u16string(xFull.c_str()).size(), TEVRA_MPCOMMS_MAX_MSG_SIZE - 1);
    // Still the one report from the long text above, so a full line of 255 adds none.
    EXPECT_EQ(xReports.Count(), 1u);
}

TEST_F(Tevra_Multiplayer_Comms_SystemTest, TalkReachesEveryPlayerFromItsSender)
{
    StartGame();
    Tevra_Multiplayer_Comms_System::Open(1000, Tevra_Multiplayer_Comms_System::MODE_TALK);
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::IsOpen());
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::SendServerText(u"hello all"));
    ASSERT_EQ(s_xTold.size(), 1u);
    // The sender is the player given to Open; SendServerText itself takes no player.
    EXPECT_EQ(s_xTold[0].xLine.m_uSender, 1000u);
    EXPECT_EQ(std::u16string(s_xTold[0].xLine.m_acText), u"hello all");
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetSendCooldown(), TEVRA_MPCOMMS_SEND_COOLDOWN);

    // A text of more than 255 characters is cut so that it always ends.
    s_xTold.clear();
    const std::u16string xLong(400, u'z');
    // Sent with the cool-down just started and no Update in between. SendServerText does not wait
    // for the cool-down; the typed line does, as the next test shows.
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::SendServerText(xLong.c_str()));
    ASSERT_EQ(s_xTold.size(), 1u);
    EXPECT_EQ(std::u16string(s_xTold[0].xLine.m_acText), std::u16string(255, u'z'));

    // 27 is the Escape character: it closes the line and counts as handled, while an ordinary
    // letter is not a special key.
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::HandleSpecialKey(27));
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::HandleSpecialKey('a'));
}

// Enter sends the typed line by its mode and closes it; within 0.5 s of the last line it only closes it.
TEST_F(Tevra_Multiplayer_Comms_SystemTest, EnterSendsATypedLineOncePerCooldown)
{
    StartGame();
    // 40 frames of 1/60 s make about 0.67 s, more than the cool-down of 0.5 s. The same loop
    // stands before each later line that is meant to be sent.
    for (u32 u = 0; u < 40; ++u)
        Tevra_Multiplayer_Comms_System::Update(); // frames of 1/60 s: the start's cool-down runs out
    Tevra_Multiplayer_Comms_System::Open(1001, Tevra_Multiplayer_Comms_System::MODE_TALK);
    // The second argument is the number of characters, with the '\r' that acts as Enter included:
    // "hi all" and '\r' make 7.
    Tevra_Multiplayer_Comms_System::EditLine(u"hi all\r", 7);
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
    ASSERT_EQ(s_xTold.size(), 1u);
    EXPECT_EQ(std::u16string(s_xTold[0].xLine.m_acText), u"hi all");
    EXPECT_EQ(s_xTold[0].xLine.m_uSender, 1001u);

    // One frame takes off only 1/60 s, so the cool-down from the line above is still running when
    // the next one is entered.
    Tevra_Multiplayer_Comms_System::Update();
    Tevra_Multiplayer_Comms_System::Open(1001, Tevra_Multiplayer_Comms_System::MODE_TELL);
    Tevra_Multiplayer_Comms_System::EditLine(u"John_Smith too soon\r", 20);
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
    EXPECT_EQ(s_xTold.size(), 1u);
    // The held-back line is emptied and not kept for later, so the player has to type it again.
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetLine()[0], 0);

    for (u32 u = 0; u < 40; ++u)
        Tevra_Multiplayer_Comms_System::Update();
    Tevra_Multiplayer_Comms_System::Open(1001, Tevra_Multiplayer_Comms_System::MODE_TELL);
    Tevra_Multiplayer_Comms_System::EditLine(u"John_Smith hello\r", 17);
    ASSERT_EQ(s_xTold.size(), 2u);
    // The tell goes to 1001, who is also the sender: a player may address himself and still
    // receives it.
    EXPECT_EQ(s_xTold[1].uPlayer, 1001u);
    EXPECT_EQ(std::u16string(s_xTold[1].xLine.m_acText), u"hello");

    // A tell to nobody is reported as a failed send, and the line is dropped.
    for (u32 u = 0; u < 40; ++u)
        Tevra_Multiplayer_Comms_System::Update();
    Tevra_Multiplayer_Comms_System::Open(1001, Tevra_Multiplayer_Comms_System::MODE_TELL);
    // Set up just before the failing line, so that the assertion it raises is caught and can be
    // checked by its text.
    AssertCapture xCapture;
    Tevra_Multiplayer_Comms_System::EditLine(u"Nobody hello\r", 13);
    EXPECT_TRUE(xCapture.HasMessage("Send message failed."));
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
    EXPECT_EQ(s_xTold.size(), 2u);
}

TEST_F(Tevra_Multiplayer_Comms_SystemTest, TellsFindTheirRecipientByName)
{
    StartGame();
    // Open supplies the sender, 1000. The lines themselves go straight to SendTell, which, like
    // SendServerText, takes them one after another without a cool-down.
    Tevra_Multiplayer_Comms_System::Open(1000, Tevra_Multiplayer_Comms_System::MODE_TELL);
    struct Case
    {
        std::u16string xLine;
        bool bSent;
        std::u16string xText;
    };
    // Quotes of either kind enclose a name with spaces, and without quotes '_' stands for the
    // space. A name with no text after it is still sent, as an empty line; only an unknown name
    // makes SendTell fail.
    const Case axCases[] = {
        {u"'John Smith' hello", true, u"hello"},
        {u"\"John Smith\" hi there", true, u"hi there"},
        {u"John_Smith hello", true, u"hello"},
        {u"'John Smith  ' hello", true, u"hello"}, // trailing spaces of the name are dropped
        {u"'John Smith", true, u""},               // no closing quote: nothing past the line is sent
        {u"John_Smith", true, u""},
        {u"Nobody hello", false, u""},
    };
    for (const Case& xCase : axCases)
    {
        s_xTold.clear();
        // The text is followed by its zero, and the rest of the array is filled with '#'. If the
        // search for a closing quote ran past the zero in "'John Smith", the '#' characters would
        // turn up in the delivered text.
        char16_t acLine[256];
        std::copy(xCase.xLine.begin(), xCase.xLine.end(), acLine);
        acLine[xCase.xLine.size()] = 0;
        // What lies past the line's end must never be sent.
        std::fill(acLine + xCase.xLine.size() + 1, acLine + 256, u'#');
        EXPECT_EQ(Tevra_Multiplayer_Comms_System::SendTell(acLine), xCase.bSent)
            << std::string(xCase.xLine.begin(), xCase.xLine.end());
        if (!xCase.bSent)
        {
            EXPECT_TRUE(s_xTold.empty());
            continue;
        }
        ASSERT_EQ(s_xTold.size(), 1u);
        EXPECT_EQ(s_xTold[0].uPlayer, 1001u);
        EXPECT_EQ(s_xTold[0].xLine.m_uSender, 1000u);
        EXPECT_EQ(s_xTold[0].xLine.m_uRecipient, 1001u);
        EXPECT_EQ(std::u16string(s_xTold[0].xLine.m_acText), xCase.xText)
            << std::string(xCase.xLine.begin(), xCase.xLine.end());
    }
}

TEST_F(Tevra_Multiplayer_Comms_SystemTest, OpenCloseAndTheTimers)
{
    Tevra_Multiplayer_Comms_System::Open(1000, Tevra_Multiplayer_Comms_System::MODE_TEAMTALK);
    Tevra_Multiplayer_Comms_System::Open(1001, Tevra_Multiplayer_Comms_System::MODE_TALK); // ignored: open
    // The second Open changed neither sender nor mode: both still come from the first call, whose
    // team mode has the value 1.
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetSender(), 1000u);
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetMode(), 1u);
    // Enter on an empty line only closes it.
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::HandleSpecialKey(13));
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
    // The project's chat has to show the system's own input line, with the cursor back at its
    // start once the line is closed.
    EXPECT_EQ(GLYNT_Project_Chat::GetInputLine(), Tevra_Multiplayer_Comms_System::GetLine());
    EXPECT_EQ(GLYNT_Project_Chat::GetInputCursor(), 0u);

    // Frames of 1/60 s: the cool-down runs out and the blink timer swings between -0.5 and 0.5.
    f32 fLowest = 1.0f;
    // 120 frames are 2 s, long enough for the cool-down and for the blink timer to pass through
    // its low end. fLowest starts at 1.0, above the timer's range, so the first reading replaces
    // it.
    for (u32 u = 0; u < 120; ++u)
    {
        Tevra_Multiplayer_Comms_System::Update();
        fLowest = std::min(fLowest, Tevra_Multiplayer_Comms_System::GetBlinkTimer());
    }
    EXPECT_LE(Tevra_Multiplayer_Comms_System::GetSendCooldown(), 0.0f);
    // The timer may step past -0.5 by up to one frame, about 0.017, before it is set back, hence
    // the limit of -0.52.
    EXPECT_GE(fLowest, -0.52f);
    EXPECT_LE(Tevra_Multiplayer_Comms_System::GetBlinkTimer(), 0.5f);
}
