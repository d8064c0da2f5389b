/*
 * Keeps one process-wide flag, false until SetInternetPlay changes it.
 */
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"

namespace
{
bool s_bInternetPlay = false;
}

bool IsInternetPlay()
{
    return s_bInternetPlay;
}

void SetInternetPlay(bool bInternetPlay)
{
    s_bInternetPlay = bInternetPlay;
}
