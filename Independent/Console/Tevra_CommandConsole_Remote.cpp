#include "Independent/Console/Tevra_CommandConsole_Remote.h"

#include "Independent/Console/Tevra_CommandConsole.h"

// INTERIM: registration only, until the digest and the network front land.
namespace
{
char16_t s_awcPassword[Tevra_CommandConsole_Remote::PASSWORD_CAPACITY] = {};

bool RemoteCmd(const char16_t* pwcLine, bool bNoParam, bool bHelp)
{
    return false;
}
} // namespace

void Tevra_CommandConsole_Remote::Initialise()
{
    Reset();
    Tevra_CommandConsole::AddCmdWideString(u"RemoteCmd", &RemoteCmd, 0, 0);
    Tevra_CommandConsole::AddVarString(u"con_szRemoteCmdPassword", s_awcPassword, PASSWORD_CAPACITY, 0, 0);
    Tevra_CommandConsole::SetVarSecret(u"con_szRemoteCmdPassword");
}

void Tevra_CommandConsole_Remote::Reset() {}
void Tevra_CommandConsole_Remote::Shutdown() {}
void Tevra_CommandConsole_Remote::Update() {}
bool Tevra_CommandConsole_Remote::HandleMessage(Tevra_Message*)
{
    return false;
}
bool Tevra_CommandConsole_Remote::IsConnected()
{
    return false;
}
void Tevra_CommandConsole_Remote::ComputeDigest(s32, const char16_t*, const char16_t*, u8*) {}
bool Tevra_CommandConsole_Remote::IsCommandPending()
{
    return false;
}
u32 Tevra_CommandConsole_Remote::GetNumChallenges()
{
    return 0;
}
