#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"

GLYNT_ServerEntity_HoverCam::GLYNT_ServerEntity_HoverCam(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_HoverCam)
{
}
