// Engine messages 62 to 65, the host's music: the first byte picks the message, the rest is its data. Each goes
// through the network's client handlers to the music player or the interactive music, which check its size and
// every value that names a track or a state; the sound then runs a few frames (no device: the streams' files are
// missing, which is reported and leaves the music silent).

#include "FuzzSupport.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"

namespace
{
const char* const s_apcTracks[] = {"", "One.wav", "Two.wav"};

std::vector<Tevra_MetaMusic_Track> Score()
{
    Tevra_MetaMusic_Track xTrack;
    xTrack.m_xName = "Score";
    xTrack.m_uNameHash = 1; // the seeds name it so
    for (s32 i = 0; i < 3; ++i)
    {
        xTrack.m_afBeatsPerMinute[i] = 120.0f;
        xTrack.m_afBeatsPerBar[i] = 4.0f;
    }
    for (s32 eState = 0; eState < TEVRA_METAMUSIC_NUM_STATES; ++eState)
    {
        // Tension has no music: a request for it falls back or is dropped.
        xTrack.m_axStates[eState] = Tevra_MetaMusic_StateEntry{eState, eState == 7 ? 0 : 1, 0.25f, 0.5f};
        xTrack.m_xFiles.push_back(Tevra_MetaMusic_File{"sounds\\music\\Missing" + std::to_string(eState), 1.0f});
    }
    return {xTrack};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_Project_Sound::Hooks xHooks;
    xHooks.ppcMusicTracks = s_apcTracks;
    xHooks.iNumMusicTracks = 3;
    Tevra_Project_Sound::SetHooks(xHooks);
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NONE);
    Tevra_Sound_System::Initialise();
    Tevra_MetaMusic_System::LoadTracks(Score());
    // The messages are the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 1 || uSize > 0x1000)
        return 0;
    const u16 uMessageId = static_cast<u16>(TEVRA_MSG_MUSIC_PLAY + pucData[0] % 4);
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f, pucData + 1,
                      static_cast<u32>(uSize - 1), false);
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    Tevra_Network::HandleClientMessage(&xMessage);
    for (u32 u = 0; u < 3; ++u)
    {
        Tevra_Timers::UpdateFrameTime();
        Tevra_Sound_System::Update();
    }
    return 0;
}
