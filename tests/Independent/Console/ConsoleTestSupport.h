#pragma once
// Test support for the console: a display that records what the console asks of it, and a fixture that starts
// the console on it and reads the output ring as plain strings.

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_IO.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// ASCII text between the test's strings and the console's wide text.
inline std::u16string Wide(const std::string& xText)
{
    return std::u16string(xText.begin(), xText.end());
}

inline std::string Narrow(const char16_t* pwcText)
{
    std::string xText;
    for (; pwcText && *pwcText; ++pwcText)
        xText += *pwcText < 128 ? static_cast<char>(*pwcText) : '?';
    return xText;
}

class FakeConsoleIO : public Tevra_CommandConsole_IO
{
public:
    // What the next display made by the factory is like.
    static bool s_bCanBeHidden;
    static bool s_bKeepsOutput;
    static u32 s_uFitChars; // 0: every text fits
    static FakeConsoleIO* s_pxLast;

    FakeConsoleIO() { s_pxLast = this; }
    ~FakeConsoleIO() override { s_pxLast = nullptr; }

    void Reset() override { ++m_uResets; }
    void Update() override { ++m_uUpdates; }
    void Draw() override {}
    bool CanBeHidden() override { return s_bCanBeHidden; }
    void SetDown(bool bDown, bool bInstant) override
    {
        m_bDown = bDown;
        m_bInstant = bInstant;
    }
    bool HandlesInput() override { return false; }
    void InputUpdate(KeyFunction) override {}
    bool KeepsOutput() override { return s_bKeepsOutput; }
    void Output(const char16_t* pwcText) override { m_xOutput.push_back(Narrow(pwcText)); }
    void ClearOutput() override { m_xOutput.clear(); }
    void SetFirstLine(bool bDown, bool bToEnd) override { m_xScrolls.push_back({bDown, bToEnd}); }
    void SetFontScale(f32 fScale) override { m_fFontScale = fScale; }
    f32 GetFontScale() override { return m_fFontScale; }
    void SetTextBorder(f32 fBorder) override { m_fTextBorder = fBorder; }
    f32 GetTextBorder() override { return m_fTextBorder; }
    bool SetFont(s32 iFont) override
    {
        m_iFont = iFont;
        return true;
    }
    u32 FitText(const char16_t*) override { return s_uFitChars; }

    struct Scroll
    {
        bool bDown;
        bool bToEnd;
    };
    u32 m_uResets = 0;
    u32 m_uUpdates = 0;
    bool m_bDown = false;
    bool m_bInstant = false;
    f32 m_fFontScale = 0.75f;
    f32 m_fTextBorder = 0.25f;
    s32 m_iFont = -1;
    std::vector<std::string> m_xOutput;
    std::vector<Scroll> m_xScrolls;
};

// Starts the console on a fake display with hooks the test can steer; shuts it down afterwards.
class ConsoleTest : public ::testing::Test
{
protected:
    static bool s_bHookAgrees;
    static std::vector<std::pair<u32, u32>> s_xHookCalls;
    static bool s_bToggle;
    static bool s_bAllowUp;
    static bool s_bQuitAgrees;
    static u32 s_uQuitRequests;

    void SetUp() override;
    void TearDown() override;

    // Runs a line without echo or history; returns whether the name was found.
    static bool Run(const std::string& xLine, bool* pbResult = nullptr);
    // The output ring, oldest first.
    static std::vector<std::string> Output();
    // Empties the output, runs the line and returns what it printed.
    static std::vector<std::string> RunAndRead(const std::string& xLine, bool* pbFound = nullptr,
                                               bool* pbResult = nullptr);
};
