/*
 * Integrates a projectile's spin, runs its countdown and reports touches through two virtual
 * hooks, all from Update. While a spin rate is set, m_xAngles is the master copy and the block's
 * orientation is rebuilt from it. After setting an orientation directly, call InitialiseAngles, or
 * the next spinning frame turns the block back to the old angles. The chunk methods save and
 * restore this state.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

Tevra_ServerEntity_ProjectileObject::Tevra_ServerEntity_ProjectileObject(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid)
{
    AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC);
}

void Tevra_ServerEntity_ProjectileObject::MatrixFromAngles(const Tevra_Vector_3& xAngles, Tevra_Matrix& rxMatrix)
{
    const f32 fSx = std::sin(xAngles.x), fCx = std::cos(xAngles.x);
    const f32 fSy = std::sin(xAngles.y), fCy = std::cos(xAngles.y);
    const f32 fSz = std::sin(xAngles.z), fCz = std::cos(xAngles.z);
    // Angles of 0 give the identity. With z alone at a quarter turn, the first three arguments are
    // 0, -1, 0 and the next three 1, 0, 0.
    rxMatrix = Tevra_Matrix(fSz * fSy * fSx + fCz * fCy, fCz * fSy * fSx - fSz * fCy, fSy * fCx, //
                            fSz * fCx, fCz * fCx, -fSx,                                        //
                            fSz * fCy * fSx - fCz * fSy, fCz * fCy * fSx + fSz * fSy, fCy * fCx);
}

void Tevra_ServerEntity_ProjectileObject::InitialiseAngles()
{
    if (!GetDynamicsBlock())
        return;
    Tevra_Euler_3 xEuler;
    xEuler.SetFromMatrix(GetOrientation());
    m_xAngles = Tevra_Vector_3(xEuler.x, xEuler.y, xEuler.z);
}

void Tevra_ServerEntity_ProjectileObject::Update()
{
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    // Without spin the orientation is left alone, so one set from elsewhere is not overwritten by
    // the stored angles.
    if (m_xAngularVelocity.x != 0.0f || m_xAngularVelocity.y != 0.0f || m_xAngularVelocity.z != 0.0f)
    {
        m_xAngles = m_xAngles + m_xAngularVelocity * fTimeStep;
        if (GetDynamicsBlock())
        {
            Tevra_Matrix xOrientation;
            MatrixFromAngles(m_xAngles, xOrientation);
            SetOrientation(xOrientation);
        }
    }
    if (m_fTimer != 0.0f)
    {
        m_fTimer -= fTimeStep;
        if (m_fTimer <= 0.0f)
        {
            // Exactly 0 means stopped, so an overshoot (0.05 left, step 0.1, gives -0.05) is
            // reset. Doing this before the hook lets OnTimerExpired arm the timer again.
            m_fTimer = 0.0f;
            OnTimerExpired();
        }
    }
    // Tested after the timer: if OnTimerExpired asks for destruction or takes the health to 0, the
    // same frame reports no collision.
    if (GetDynamicsBlock() && GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_TOUCHED) && !IsDestroyPending() &&
        GetHealth() > 0.0f)
        OnCollision();
    Tevra_ServerEntity_PhysicalObject::Update();
}

void Tevra_ServerEntity_ProjectileObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION << m_uFirerGuid << GetVelocity() << m_xAngularVelocity << m_xAngles << m_fTimer;
}

void Tevra_ServerEntity_ProjectileObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    u32 uFirer = 0;
    Tevra_Vector_3 xVelocity, xSpin, xAngles;
    f32 fTimer = 0.0f;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    if (!Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION,
                                    "Unsupported projectile chunk version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Read into locals first, so a refused record leaves the members as they were.
    rxCursor >> uFirer >> xVelocity >> xSpin >> xAngles >> fTimer;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_uFirerGuid = uFirer;
    m_xAngularVelocity = xSpin;
    m_xAngles = xAngles;
    m_fTimer = fTimer;
    SetVelocity(xVelocity);
}
