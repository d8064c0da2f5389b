#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_Console_Handlers.h"

// The handlers live in the handlers' namespace, so that the batch this file is compiled in sees none of their names.
namespace GLYNT_ConsoleHandlers
{
namespace
{
} // namespace
} // namespace GLYNT_ConsoleHandlers

void GLYNT_Console::RegisterServerCommands()
{
    using namespace GLYNT_ConsoleHandlers;
}
