/*
 * Supplies the out-of-line code of the client kinds: a tail point 0.1 back along the orientation's
 * third column with 0.05 then taken off y, and the owner copied from a claymore's create data.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectiles.h"

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"

Tevra_Vector_3 GLYNT_Projectile_TailPosition(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    const Tevra_Vector_3 xForward(xOrientation.m[2], xOrientation.m[5], xOrientation.m[8]);
    Tevra_Vector_3 xTail = xPosition - xForward * 0.1f;
    xTail.y -= 0.05f;
    return xTail;
}

void GLYNT_ClientEntity_Claymore::ApplyCreateExtra(const GLYNT_Projectile_CreateData& rxData)
{
    m_uOwner = rxData.m_uOwner;
}
