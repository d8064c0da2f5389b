/*
 * Spreads the host's simulated network conditions (on or off, latency, deviation and loss) to the
 * clients, packed into one 32-bit word. Update, run on the host, packs the engine's current
 * settings and announces them when the word has changed or the interval has passed. A client may
 * also ask with RequestSettings; the host answers that machine's player, at a limited rate. On a
 * client HandleMessage leads to ApplySettings, which checks the word and sets the engine's
 * simulation. The last announced word and the answer times live in s_xSimulation until Reset
 * clears them.
 */
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// Layout of the word: bit 0 is the switch, bits 1 to 10 the mean latency in ms, bits 11 to 20 the
// deviation in ms, bits 21 to 31 the loss in tenths of a percent. Host and client must agree on
// it, so packing and unpacking share these constants.
constexpr u32 MEAN_SHIFT = 1;
constexpr u32 DEVIATION_SHIFT = 11;
constexpr u32 DROP_SHIFT = 21;
constexpr u32 TEN_BITS = 0x3FF;
constexpr u32 ELEVEN_BITS = 0x7FF;
// 1000 tenths are 100 %. The eleven bits of the field could hold up to 2047, which is why a
// received word is checked against this.
constexpr u32 MAX_DROP_FIELD = 1000;

// The host's bookkeeping; the two arrays are indexed by machine, not by player.
struct SimulationState
{
    // Until the first announcement: the simulation switched off, as every machine starts.
    u32 m_uLastAnnounced = 0;
    // Seconds, added up by Update and set back only after an announcement went out.
    f32 m_fSinceAnnouncement = 0.0f;
    // When each machine was last answered (milliseconds since start), and whether it ever was.
    u32 m_auAnsweredMs[TEVRA_NETTRANSPORT_MAX_MACHINES] = {};
    // A time of 0 cannot stand for "never": a first request 400 ms after the start would then look
    // like a repeat within the interval and get no answer.
    bool m_abAnswered[TEVRA_NETTRANSPORT_MAX_MACHINES] = {};
};
SimulationState s_xSimulation;

// Another machine's message is reported at the transport's limited rate; one made here is this program's fault.
bool RefuseSimulationMessage(const Tevra_Message& xMessage, const char* pcReason)
{
    if (xMessage.IsFromRemoteMachine())
    {
        Tevra_NetTransport_System::LogRemote("%s (message %u from machine %d)", pcReason,
                                             static_cast<unsigned>(xMessage.GetMessageId()),
                                             static_cast<int>(xMessage.GetSourceMachine()));
        return false;
    }
    TEVRA_FAIL(pcReason);
    // Both ways give false, so a caller can return this call's result as its own.
    return false;
}

bool IsHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// A flood of requests from one machine gets one answer a second.
bool MayAnswerMachine(s32 iMachine)
{
    // The index comes from a message's sender, so it is checked before it reaches the arrays; the
    // negative case goes first, as the cast would turn it into a huge number.
    if (iMachine < 0 || static_cast<u32>(iMachine) >= TEVRA_NETTRANSPORT_MAX_MACHINES)
        return false;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    // Unsigned subtraction stays right when the millisecond clock wraps: answered at 4294967000
    // and asked again at 200, the difference is 496.
    if (s_xSimulation.m_abAnswered[iMachine] &&
        uNow - s_xSimulation.m_auAnsweredMs[iMachine] < GLYNT_InternetSimulation::ANSWER_INTERVAL_MS)
        return false;
    // The time moves only when an answer is granted. Refused requests do not push it on, so a
    // machine that keeps asking still gets its next answer once the interval is over.
    s_xSimulation.m_abAnswered[iMachine] = true;
    s_xSimulation.m_auAnsweredMs[iMachine] = uNow;
    return true;
}

bool AnswerRequest(const Tevra_Message& xMessage)
{
    // The answer goes to the asking machine's own player, whatever player the request names.
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    if (!Tevra_Network_SenderCheck::GetAnswerRecipient(xMessage, uPlayer))
        return false;
    if (!Tevra_IsPlayerGuid(uPlayer))
        return RefuseSimulationMessage(xMessage, "settings request without a player to answer");
    // A request that comes too soon is dropped but counts as handled, so a flood does not fill the
    // log.
    if (!MayAnswerMachine(Tevra_Network_SenderCheck::GetSenderMachine(xMessage)))
        return true;
    return GLYNT_InternetSimulation::SendSettings(uPlayer, true);
}

// All checks come before the first setter, so a refused message changes none of the engine's
// settings.
bool ApplySettings(const Tevra_Message& xMessage)
{
    if (xMessage.GetDataSize() == 0)
        return RefuseSimulationMessage(xMessage, "Empty message.");
    if (xMessage.GetDataSize() != GLYNT_InternetSimulation::SETTINGS_SIZE)
        return RefuseSimulationMessage(xMessage, "network settings of the wrong size");
    // Put together byte by byte, lowest first, as SendSettings writes it; the result does not
    // depend on the machine's byte order.
    const u8* pcData = static_cast<const u8*>(xMessage.GetConstData());
    const u32 uWord = static_cast<u32>(pcData[0]) | static_cast<u32>(pcData[1]) << 8 |
                      static_cast<u32>(pcData[2]) << 16 | static_cast<u32>(pcData[3]) << 24;
    // The loss is the topmost field, so the shift alone isolates it: 1000 passes, 1001 is refused.
    if ((uWord >> DROP_SHIFT) > MAX_DROP_FIELD)
        return RefuseSimulationMessage(xMessage, "network settings with a drop above 100 %");

    // Must be taken before the setters run. Compared with the received word, it tells whether
    // anything changes, so the repeated announcements of equal settings neither log nor run the
    // console command.
    const u32 uOwn = GLYNT_InternetSimulation::PackCurrentSettings();
    const GLYNT_InternetSimulation::Settings xSettings = GLYNT_InternetSimulation::UnpackSettings(uWord);
    Tevra_InternetSimulation::SetEnabled(xSettings.m_bOn);
    Tevra_InternetSimulation::SetLatency(xSettings.m_uMean);
    Tevra_InternetSimulation::SetLatencyDeviation(xSettings.m_uDeviation);
    Tevra_InternetSimulation::SetDropPercent(xSettings.m_fDropPercent);
    if (uOwn != uWord)
        Tevra_PlatformLogfile::DebugPrintf("Network conditions from the host: %s, latency %u ms, deviation %u ms, "
                                           "loss %.1f %%\n",
                                           xSettings.m_bOn ? "on" : "off", static_cast<unsigned>(xSettings.m_uMean),
                                           static_cast<unsigned>(xSettings.m_uDeviation),
                                           static_cast<double>(xSettings.m_fDropPercent));
    if (uOwn != uWord && Tevra_CommandConsole::IsInitialised())
    {
        // The console's own command says what the simulation now does.
        bool bResult = false;
        Tevra_CommandConsole::ExecuteLine(xSettings.m_bOn ? u"NetSim 1" : u"NetSim 0 ", bResult, nullptr);
    }
    return true;
}

// Brings each value into range and packs it; bReport only decides whether a correction is logged,
// the resulting word is the same either way.
u32 PackQuietly(bool bOn, u32 uMean, u32 uDeviation, f32 fDropPercent, bool bReport)
{
    // The limit must be applied before the mask below, which would wrap a large value instead of
    // capping it: 1030 & 0x3FF is 6.
    if (uMean > GLYNT_InternetSimulation::MAX_MILLISECONDS)
    {
        if (bReport)
            Tevra_PlatformLogfile::DebugPrintf("Latency settings too high.\n");
        uMean = GLYNT_InternetSimulation::MAX_MILLISECONDS;
    }
    if (uDeviation > GLYNT_InternetSimulation::MAX_MILLISECONDS)
    {
        if (bReport)
            Tevra_PlatformLogfile::DebugPrintf("LatencyStddev settings too high.\n");
        uDeviation = GLYNT_InternetSimulation::MAX_MILLISECONDS;
    }
    // NaN fails both comparisons: it is no percentage at all and counts as none.
    if (!(fDropPercent >= 0.0f && fDropPercent <= 100.0f))
    {
        if (bReport)
            Tevra_PlatformLogfile::DebugPrintf("Invalid DropPercent setting\n");
        // 150 becomes 100 and -5 becomes 0; NaN is not above 100 either and so ends at 0.
        fDropPercent = fDropPercent > 100.0f ? 100.0f : 0.0f;
    }
    // Rounds to the nearest tenth of a percent, where a plain cast would cut: 2.26 % gives 22.6
    // and is sent as 23. After the limits above it is at most 1000 and fits its field.
    const u32 uDrop = static_cast<u32>(std::rint(fDropPercent * 10.0f));
    // Example: on, 100 ms, 20 ms and 2.5 % give 1 + 100 * 2 + 20 * 2048 + 25 * 2097152 = 52469961.
    return (bOn ? 1u : 0u) | (uMean & TEN_BITS) << MEAN_SHIFT | (uDeviation & TEN_BITS) << DEVIATION_SHIFT |
           (uDrop & ELEVEN_BITS) << DROP_SHIFT;
}

// Reads the engine's simulation afresh, so a change made there by other means is noticed at the
// next Update.
u32 PackEngineSettings(bool bReport)
{
    return PackQuietly(Tevra_InternetSimulation::IsEnabled(), Tevra_InternetSimulation::GetLatency(),
                       Tevra_InternetSimulation::GetLatencyDeviation(), Tevra_InternetSimulation::GetDropPercent(),
                       bReport);
}
} // namespace

u32 GLYNT_InternetSimulation::PackSettings(bool bOn, u32 uMean, u32 uDeviation, f32 fDropPercent)
{
    return PackQuietly(bOn, uMean, uDeviation, fDropPercent, true);
}

// The reverse of packing, without a range check: a loss field of 2047 would come out as 204.7 %,
// so a word from the network has to be checked first, as ApplySettings does. A field of 25 gives
// 2.5 %, which packs to 25 again.
GLYNT_InternetSimulation::Settings GLYNT_InternetSimulation::UnpackSettings(u32 uWord)
{
    Settings xSettings;
    xSettings.m_bOn = (uWord & 1u) != 0;
    xSettings.m_uMean = (uWord >> MEAN_SHIFT) & TEN_BITS;
    xSettings.m_uDeviation = (uWord >> DEVIATION_SHIFT) & TEN_BITS;
    xSettings.m_fDropPercent = static_cast<f32>((uWord >> DROP_SHIFT) & ELEVEN_BITS) * 0.1f;
    return xSettings;
}

// Silent, since it serves for comparisons and would otherwise log the same correction each time.
u32 GLYNT_InternetSimulation::PackCurrentSettings()
{
    return PackEngineSettings(false);
}

bool GLYNT_InternetSimulation::RequestSettings(bool bGuaranteed)
{
    if (!TEVRA_VERIFY(Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer(),
                      "Can't be called on servers."))
        return false;
    const Tevra_Guid uPlayer = Tevra_Network::GetClientID();
    // The host answers a player, so a client has to wait until it has its GUID; before that no
    // message is made.
    if (!TEVRA_VERIFY(Tevra_IsPlayerGuid(uPlayer), "I haven't got a GUID yet."))
        return false;
    // Carries no data: the identifier and the sender say all the host needs.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_NETSIM_REQUEST, 0, 0);
    if (!pxMessage)
        return false;
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(uPlayer);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

bool GLYNT_InternetSimulation::SendSettings(Tevra_Guid uRecipient, bool bGuaranteed)
{
    if (!TEVRA_VERIFY(IsHost(), "Can't be called on clients."))
        return false;
    // Both group recipients are treated alike and sent to the remote clients only, because the
    // host refuses a settings message itself.
    const bool bEveryClient = uRecipient == TEVRA_GUID_ALLCLIENTS || uRecipient == TEVRA_GUID_ALLREMOTECLIENTS;
    if (!TEVRA_VERIFY(bEveryClient || Tevra_IsPlayerGuid(uRecipient), "Invalid message recipient."))
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_NETSIM_SETTINGS, SETTINGS_SIZE, 0);
    if (!pxMessage)
        return false;
    // Corrections are logged here, when the word is really sent; Update's comparison in each step
    // stays quiet.
    const u32 uWord = PackEngineSettings(true);
    u8* pcData = static_cast<u8*>(pxMessage->GetData());
    for (u32 u = 0; u < SETTINGS_SIZE; ++u)
        pcData[u] = static_cast<u8>(uWord >> (8 * u));
    // For a single player the To field names only the kind of recipient, and From carries that
    // player's GUID. From is therefore not the sender in this case.
    pxMessage->SetTo(bEveryClient ? TEVRA_GUID_ALLREMOTECLIENTS : TEVRA_GUID_PLAYERCLIENT);
    pxMessage->SetFrom(bEveryClient ? TEVRA_GUID_SERVER : uRecipient);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

bool GLYNT_InternetSimulation::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    const bool bHost = IsHost();
    switch (rxMessage.GetMessageId())
    {
    case GLYNT_MSG_NETSIM_REQUEST:
        if (bHost)
            return AnswerRequest(rxMessage);
        // A request that reaches a client leaves the switch and is refused below, as only the host
        // can answer it.
        break;
    case GLYNT_MSG_NETSIM_SETTINGS:
        // The settings are the host's: no machine sends them to it.
        if (bHost)
            return RefuseSimulationMessage(rxMessage, "Can't handle that message on server.");
        return ApplySettings(rxMessage);
    default:
        break;
    }
    return RefuseSimulationMessage(rxMessage, "Unhandled NetSim message.");
}

void GLYNT_InternetSimulation::Update(f32 fFrameTime)
{
    if (!IsHost())
        return;
    s_xSimulation.m_fSinceAnnouncement += fFrameTime;
    const u32 uWord = PackEngineSettings(false);
    // A changed word goes out at once, whatever the time; an unchanged one is repeated only after
    // more than ANNOUNCE_INTERVAL.
    if (uWord == s_xSimulation.m_uLastAnnounced && s_xSimulation.m_fSinceAnnouncement <= ANNOUNCE_INTERVAL)
        return;
    // Sent without guarantee: the repeats make up for a lost one and reach clients that joined
    // since. When sending fails, the word and the time stay as they were, so the next step tries
    // again.
    if (!SendSettings(TEVRA_GUID_ALLREMOTECLIENTS, false))
        return;
    s_xSimulation.m_fSinceAnnouncement = 0.0f;
    s_xSimulation.m_uLastAnnounced = uWord;
}

void GLYNT_InternetSimulation::Reset()
{
    // The last announced word returns to 0, so settings that pack to anything else are announced
    // at the host's next Update. The answer times go too, and each machine may get an answer at
    // once.
    s_xSimulation = SimulationState{};
}
