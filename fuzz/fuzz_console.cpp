// Console lines: whatever a developer types, a script holds or a remote operator sends, the console parses it,
// runs what it names with a parameter of the right type or refuses it, and never reads or writes outside its
// buffers. The input is UTF-16LE text: the first line runs with echo and history, later lines without; the
// last byte, when the input has an odd length, selects a burst of console keys (completion, history, paging)
// pressed after the lines. The game's network commands run with a launcher that starts nothing.

#include "Game/Independent/Network/GLYNT_NetworkCommands.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The only assertion a line may raise is the refusal of a line too long for the console.
Tevra_Assert::eChoice AbortOnAssert(const Tevra_Assert::Report& xReport, void*)
{
    if (std::strcmp(xReport.pcMessage, "Console line too long.") == 0)
        return Tevra_Assert::eChoice::IgnoreOnce;
    std::abort();
}

bool s_bFlag = false;
s32 s_iCount = 0;
f32 s_fRate = 0.0f;
char16_t s_awcName[16] = {};

bool OnNone(bool)
{
    Tevra_CommandConsole::Printf(u"none");
    return true;
}
bool OnBool(bool bValue, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%d", bValue ? 1 : 0);
    return bValue;
}
bool OnInt(s32 iValue, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%d", iValue);
    return true;
}
bool OnUnsigned(u32 uValue, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%u", uValue);
    return true;
}
bool OnFloat(f32 fValue, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%f", fValue);
    return true;
}
bool OnString(const char* pcValue, bool, bool)
{
    Tevra_CommandConsole::PrintfNarrow("%s", pcValue);
    return true;
}
bool OnWide(const char16_t* pwcValue, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%s", pwcValue);
    return true;
}

void Start()
{
    Tevra_Assert::SetReportHook(&AbortOnAssert, nullptr);
    Tevra_CommandConsole::Initialise();
    // Shut down before the memory manager's own exit check: the console's blocks are not leaks.
    std::atexit([]() { Tevra_CommandConsole::Shutdown(); });
    Tevra_CommandConsole::AddCmdNone(u"none", &OnNone, 0, 0);
    Tevra_CommandConsole::AddCmdBool(u"bool", &OnBool, 0, 0);
    Tevra_CommandConsole::AddCmdInt(u"int", &OnInt, 0, 0);
    Tevra_CommandConsole::AddCmdUnsigned(u"unsigned", &OnUnsigned, 0, 0);
    Tevra_CommandConsole::AddCmdFloat(u"float", &OnFloat, 0, 0);
    Tevra_CommandConsole::AddCmdString(u"narrow", &OnString, 0, 0);
    Tevra_CommandConsole::AddCmdWideString(u"wide", &OnWide, 0, 0);
    Tevra_CommandConsole::AddVarBool(u"v_flag", &s_bFlag, 0, 0);
    Tevra_CommandConsole::AddVarInt(u"v_count", &s_iCount, -5, 5, 0, 0);
    Tevra_CommandConsole::AddVarFloat(u"v_rate", &s_fRate, 0.0f, 1.0f, 0, 0);
    Tevra_CommandConsole::AddVarString(u"v_name", s_awcName, 16, 0, 0);
    // The game's network commands, with a launcher that starts nothing and a working directory that stays put.
    GLYNT_NetworkCommands::SetLauncher({[](const char*, const char* const*) { return s32(0); },
                                        [](const char*) { return true; },
                                        [](char* pcBuffer, u32 uSize) {
                                            pcBuffer[0] = uSize > 1 ? '.' : '\0';
                                            if (uSize > 1)
                                                pcBuffer[1] = '\0';
                                            return uSize > 1;
                                        },
                                        []() { return "/fuzz"; }, []() {}});
    GLYNT_NetworkCommands::Register();
    GLYNT_NetworkCommands::RegisterBotSpawner();
}

constexpr u32 KEYS[] = {9, 13, 27, 289, 290, 291, 292, 294, 296, 'a'};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bStarted = false;
    if (!s_bStarted)
    {
        Start();
        s_bStarted = true;
    }
    if (uSize > 4096)
        return 0;

    // The text, split into lines at line feeds; each line terminated.
    static char16_t s_awcText[2049];
    const u32 uUnits = static_cast<u32>(uSize / 2);
    for (u32 u = 0; u < uUnits; ++u)
        s_awcText[u] = static_cast<char16_t>(pData[2 * u] | (pData[2 * u + 1] << 8));
    s_awcText[uUnits] = 0;

    bool bFirst = true;
    for (u32 uStart = 0; uStart <= uUnits;)
    {
        u32 uEnd = uStart;
        while (uEnd < uUnits && s_awcText[uEnd] != u'\n')
            ++uEnd;
        s_awcText[uEnd] = 0;
        bool bResult = false;
        Tevra_CommandConsole::ExecuteLine(s_awcText + uStart, bFirst, bFirst, bResult, nullptr);
        bFirst = false;
        uStart = uEnd + 1;
    }

    if (uSize & 1)
    {
        const u8 uKeys = pData[uSize - 1];
        for (u32 u = 0; u < 8; ++u)
            Tevra_CommandConsole::HandleKey(KEYS[((uKeys >> u) + u) % (sizeof(KEYS) / sizeof(KEYS[0]))]);
    }
    return 0;
}
