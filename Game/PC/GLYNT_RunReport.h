#pragma once
// The state line a scripted run prints when its script asks for a report, for the test that runs the program to
// read. One line, words and values in a fixed order:
//   Run report <frame>: state <rule state> camera <x> <y> <z> angles <x> <y> <z>
// Positions in metres with two decimals, angles in radians with three.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_RunReport
{
public:
    static void Print(u32 uFrame);
};
