#pragma once
// Test support: each test must leave the engine as it found it. This listener reads a set of engine states just
// before each test (before its fixture is made) and again just after it (its TearDown run and its fixture gone),
// and fails the test that changed one, naming the state and both readings. A leak so shows at the test that
// caused it, not at a later test that happens to trip over it.
//
// Read: the assertion hook and the ignore-all switch, the current directory, HOME and the documents folder, the
// data root, the tracked memory's block count, held keys and typed characters, whether the timers and each static
// system with such a query are started, the counts of modules, environments, lights, shapes and tiles, the fog,
// the screen size, the window, the game's hooks in the engine, the game's core data and connection state, and the
// game's frame counter. Not read (each test sets up what it needs of them): the camera table and the random
// streams.
//
// The test main registers it after GoogleTest is initialised:
//     ::testing::UnitTest::GetInstance()->listeners().Append(new EngineStateCheck);

#include <gtest/gtest.h>
#include <string>
#include <vector>

class EngineStateCheck : public ::testing::EmptyTestEventListener
{
public:
    // Every checked state, read as text ("name=value").
    static std::vector<std::string> Read();

private:
    void OnTestStart(const ::testing::TestInfo& rxTest) override;
    void OnTestEnd(const ::testing::TestInfo& rxTest) override;

    std::vector<std::string> m_xBefore;
};
