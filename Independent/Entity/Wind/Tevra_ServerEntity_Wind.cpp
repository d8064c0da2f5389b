/*
 * Runs the wind on the server: each source reports its wind at a point and saves, loads and sends
 * its parameters, and the directional kinds also drift at random. The base constructor lists each
 * source whose GUID is new, and GetWindAt sums that list; an active directional source claims the
 * separate global pointer in Update. Records are layered: a class with its own part calls the
 * base's WriteChunkBuffer or ReadChunkBuffer first and then handles that part, so the order must
 * match both ways. FillUpdate chains in the same manner for SendClientUpdate.
 */
#include "Independent/Entity/Wind/Tevra_ServerEntity_Wind.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Wind/Tevra_WindRecords.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_WindSource, Tevra_ServerEntity_WindSource::LIST_LOG2_BUCKETS> s_xServerWinds;
Tevra_ServerEntity_DirectionalWindSource* s_pxGlobalServerWind = nullptr;

bool AllWindNumbers(std::initializer_list<f32> xValues)
{
    for (f32 fValue : xValues)
        if (!std::isfinite(fValue))
            return false;
    return true;
}

// Reports the reason, marks the cursor as refused and returns false, so that a reader can leave
// with one statement and later readers see the failure through IsRefused.
bool RefuseWind(Tevra_Chunk_Stream& rxCursor, const char* pcWhat)
{
    Tevra_InputRefusal::Report("wind record: %s", pcWhat);
    Tevra_EntityRecord::Refuse(rxCursor);
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_WindSource
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_WindSource::Tevra_ServerEntity_WindSource()
{
    // Tevra_Entity_Server is a virtual base, built first by the most derived class, so the GUID
    // passed there is already set here.
    if (Tevra_InputRefusal::Verify(!s_xServerWinds.GetList().FindObject(GetGuid()), "wind %u already exists in list",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xServerWinds.Add(this);
        m_bListed = true;
    }
    RequestClientUpdate(true);
}

Tevra_ServerEntity_WindSource::~Tevra_ServerEntity_WindSource()
{
    // A source refused for a duplicate GUID never entered the list.
    if (m_bListed)
        s_xServerWinds.Remove(this);
}

Tevra_Vector_3 Tevra_ServerEntity_WindSource::GetWindAt(const Tevra_Vector_3& xPosition)
{
    // A source awaiting destruction stays listed until its destructor runs, so the loop has to
    // skip it by its flag.
    Tevra_Vector_3 xWind;
    for (Tevra_HashedList<Tevra_ServerEntity_WindSource>::Iterator xIterator(&s_xServerWinds.GetList()); !xIterator.Done();
         xIterator.Next())
        if (!xIterator.GetCurrent()->IsDestroyPending())
            xWind += xIterator.GetCurrent()->GetWind(xPosition);
    return xWind;
}

Tevra_Vector_3 Tevra_ServerEntity_WindSource::GetGlobalDirectionalWind()
{
    // An inactive source can still hold the pointer; the result is then zero until an active
    // directional source next updates.
    return s_pxGlobalServerWind && s_pxGlobalServerWind->IsActive() ? s_pxGlobalServerWind->GetDirection() * s_pxGlobalServerWind->GetStrength() : Tevra_Vector_3();
}

// Does not set the kind, so each concrete class has to call this from its override and then set
// it.
void Tevra_ServerEntity_WindSource::FillUpdate(Tevra_WindUpdate& rxUpdate) const
{
    rxUpdate.m_fStrength = m_fStrength;
    rxUpdate.m_bActive = IsActive();
    rxUpdate.m_xPosition = m_xPosition;
}

void Tevra_ServerEntity_WindSource::SendClientUpdate()
{
    Tevra_WindUpdate xUpdate;
    // The kind set here decides how many bytes are written, so this must come before GetSize.
    FillUpdate(xUpdate);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, xUpdate.GetSize(), GetClassification());
    // Without a message this update is dropped and the source's state is unchanged.
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xUpdate);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void Tevra_ServerEntity_WindSource::WriteWindPart(Tevra_Chunk_Stream& rxCursor) const
{
    // Version, strength and position take 4 + 4 + 12 = 20 bytes, the amount GetChunkBufferSize
    // adds to the header; a new field must change both.
    rxCursor << CURRENT_VERSION << m_fStrength << m_xPosition.x << m_xPosition.y << m_xPosition.z;
}

// Reads into locals and stores them only once the checks have passed, so a refused part leaves
// strength and position as they were.
bool Tevra_ServerEntity_WindSource::ReadWindPart(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion, "Unrecognised chunk version"))
        return false;
    f32 fStrength = 0.0f;
    // A version 0 part has no position, so the current one is the default and stays.
    Tevra_Vector_3 xPosition = m_xPosition;
    rxCursor >> fStrength;
    if (iVersion >= 1)
        rxCursor >> xPosition.x >> xPosition.y >> xPosition.z;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    if (!AllWindNumbers({fStrength, xPosition.x, xPosition.y, xPosition.z}))
        return RefuseWind(rxCursor, "a strength or position that is not a number");
    m_fStrength = fStrength;
    m_xPosition = xPosition;
    return true;
}

void Tevra_ServerEntity_WindSource::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    WriteWindPart(rxCursor);
}

void Tevra_ServerEntity_WindSource::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_ServerEntity_Activatable::ReadChunkBuffer(rxCursor);
    // Derived readers learn of a failure from the cursor's refused state, not from this return
    // value.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        ReadWindPart(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_DirectionalWindSource
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_DirectionalWindSource::Tevra_ServerEntity_DirectionalWindSource(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification)
{
    // The record is not read here: a virtual call made while this constructor runs reaches this
    // class's ReadChunkBuffer and not the volume's, so the volume reads it in its own constructor.
    SetClassification(uClassification);
}

Tevra_ServerEntity_DirectionalWindSource::Tevra_ServerEntity_DirectionalWindSource(Tevra_Guid uGuid,
                                                                                   Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DirectionalWindSource)
{
    SetClassification(TevraEntityClass_DirectionalWindSource);
    // Reads the activatable, wind and directional parts, in that order.
    ReadChunkBuffer(rxRecord);
}

Tevra_ServerEntity_DirectionalWindSource::~Tevra_ServerEntity_DirectionalWindSource()
{
    // Update leaves a raw pointer to this object behind, which GetGlobalDirectionalWind would
    // follow after the object is gone. A volume does not claim the pointer, so for it the test
    // fails.
    if (s_pxGlobalServerWind == this)
        s_pxGlobalServerWind = nullptr;
}

Tevra_Vector_3 Tevra_ServerEntity_DirectionalWindSource::GetWind(const Tevra_Vector_3&) const
{
    // The direction is used as it stands, so its length scales the wind along with the strength.
    return IsActive() ? m_xDirection * m_fStrength : Tevra_Vector_3();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_DirectionalWindSource::Vary
//   The change grows with the square root of the frame time, so that the wind wanders alike at any frame rate.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_DirectionalWindSource::Vary()
{
    // Widening the bounds to take in the current strength keeps the minimum no greater than the
    // maximum, as std::clamp requires, and keeps a strength set outside them from jumping back.
    // With bounds 0 to 3 and strength 5 the maximum becomes 5, and it stays 5 if the strength
    // later falls.
    m_fMinStrength = std::min(m_fMinStrength, m_fStrength);
    m_fMaxStrength = std::max(m_fMaxStrength, m_fStrength);
    // Independent random steps add up by the square root of their number: one frame of 0.04 s has
    // scale 0.2, and four frames of 0.01 s have scale 0.1 each, which spread to 0.1 * 2 = 0.2. The
    // max keeps a negative frame time out of the square root.
    const f32 fScale = std::sqrt(std::max(0.0f, Tevra_Timers::GetGameFrameTime()));
    if (m_fDirectionVariation > 0.0f)
    {
        // With scale 0.2 and variation 10 the push has length 0.2 * 10 * 0.01 = 0.02.
        m_xDirection += Tevra_Maths::RandomUnitVector() * (fScale * m_fDirectionVariation * 0.01f);
        // Without this the pushes would change the vector's length, and with it the speed that
        // GetWind returns.
        m_xDirection.Normalise();
    }
    if (m_fStrengthVariation > 0.0f)
    {
        const f32 fU = Tevra_Random::GetFloatInRange(-1.0f, 1.0f);
        // With scale 0.2 and variation 5 the step is at most 0.2 * 5 * 0.1 = 0.1 either way.
        m_fStrength = std::clamp(m_fStrength + fScale * fU * m_fStrengthVariation * 0.1f, m_fMinStrength, m_fMaxStrength);
    }
}

void Tevra_ServerEntity_DirectionalWindSource::Update()
{
    if (!IsActive())
        return;
    s_pxGlobalServerWind = this;
    Vary();
}

void Tevra_ServerEntity_DirectionalWindSource::FillUpdate(Tevra_WindUpdate& rxUpdate) const
{
    Tevra_ServerEntity_WindSource::FillUpdate(rxUpdate);
    rxUpdate.m_eKind = Tevra_WindUpdate::DIRECTIONAL;
    rxUpdate.m_xDirection = m_xDirection;
}

void Tevra_ServerEntity_DirectionalWindSource::WriteDirectionalPart(Tevra_Chunk_Stream& rxCursor) const
{
    // This part takes 4 + 12 + 16 = 32 bytes, which with the wind part's 20 makes the 52 in
    // GetChunkBufferSize.
    rxCursor << DIRECTIONAL_VERSION << m_xDirection.x << m_xDirection.y << m_xDirection.z << m_fDirectionVariation
             << m_fStrengthVariation << m_fMinStrength << m_fMaxStrength;
}

bool Tevra_ServerEntity_DirectionalWindSource::ReadDirectionalPart(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, DIRECTIONAL_VERSION, iVersion, "Unrecognised chunk buffer version"))
        return false;
    Tevra_Vector_3 xDirection;
    f32 fDirectionVariation = 0.0f, fStrengthVariation = 0.0f;
    // A version 0 part has no bounds, so both default to the strength that ReadWindPart has just
    // stored; the wind part must therefore be read first.
    f32 fMin = m_fStrength, fMax = m_fStrength;
    rxCursor >> xDirection.x >> xDirection.y >> xDirection.z;
    if (iVersion >= 1)
        rxCursor >> fDirectionVariation >> fStrengthVariation >> fMin >> fMax;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    if (!AllWindNumbers({xDirection.x, xDirection.y, xDirection.z, fDirectionVariation, fStrengthVariation, fMin, fMax}))
        return RefuseWind(rxCursor, "a direction or variation that is not a number");
    m_xDirection = xDirection;
    m_fDirectionVariation = fDirectionVariation;
    m_fStrengthVariation = fStrengthVariation;
    m_fMinStrength = fMin;
    m_fMaxStrength = fMax;
    return true;
}

void Tevra_ServerEntity_DirectionalWindSource::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_WindSource::WriteChunkBuffer(rxCursor);
    WriteDirectionalPart(rxCursor);
}

void Tevra_ServerEntity_DirectionalWindSource::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_ServerEntity_WindSource::ReadChunkBuffer(rxCursor);
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        ReadDirectionalPart(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_DirectionalWindVolume
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_DirectionalWindVolume::Tevra_ServerEntity_DirectionalWindVolume(Tevra_Guid uGuid,
                                                                                   Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DirectionalWindVolume),
      Tevra_ServerEntity_DirectionalWindSource(uGuid, TevraEntityClass_DirectionalWindVolume)
{
    // In this constructor's body virtual calls reach the volume's own overrides, so the box is
    // read after the base parts.
    ReadChunkBuffer(rxRecord);
}

Tevra_Vector_3 Tevra_ServerEntity_DirectionalWindVolume::GetWind(const Tevra_Vector_3& xPosition) const
{
    // The box is compared with the position directly, along the world axes; m_xPosition does not
    // shift it.
    const bool bInside = xPosition.x >= m_xBox.MinX && xPosition.x <= m_xBox.MaxX && xPosition.y >= m_xBox.MinY &&
                         xPosition.y <= m_xBox.MaxY && xPosition.z >= m_xBox.MinZ && xPosition.z <= m_xBox.MaxZ;
    return IsActive() && bInside ? m_xDirection * m_fStrength : Tevra_Vector_3();
}

void Tevra_ServerEntity_DirectionalWindVolume::Update()
{
    // Leaves out the claim on the global pointer, since this wind does not blow outside the box.
    if (IsActive())
        Vary();
}

void Tevra_ServerEntity_DirectionalWindVolume::FillUpdate(Tevra_WindUpdate& rxUpdate) const
{
    Tevra_ServerEntity_DirectionalWindSource::FillUpdate(rxUpdate);
    // Must follow the base call, which sets the kind to DIRECTIONAL; in the other order the
    // message would go out without the box.
    rxUpdate.m_eKind = Tevra_WindUpdate::VOLUME;
    rxUpdate.m_xBox = m_xBox;
}

void Tevra_ServerEntity_DirectionalWindVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_DirectionalWindSource::WriteChunkBuffer(rxCursor);
    // This part takes 4 + 24 = 28 bytes, bringing the total after the header to 80. Each axis goes
    // out as minimum then maximum, and ReadChunkBuffer relies on that order.
    rxCursor << VOLUME_VERSION << m_xBox.MinX << m_xBox.MaxX << m_xBox.MinY << m_xBox.MaxY << m_xBox.MinZ << m_xBox.MaxZ;
}

void Tevra_ServerEntity_DirectionalWindVolume::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_ServerEntity_DirectionalWindSource::ReadChunkBuffer(rxCursor);
    s32 iVersion = 0;
    // The refusal test comes first, so that no version is read from a cursor already refused in a
    // base part.
    if (Tevra_EntityRecord::IsRefused(rxCursor) ||
        !Tevra_EntityRecord::ReadVersion(rxCursor, 0, VOLUME_VERSION, iVersion, "Unrecognised chunk buffer version"))
        return;
    // Filled as a local so that a refusal leaves m_xBox as it was.
    Tevra_BoundingBox xBox;
    rxCursor >> xBox.MinX >> xBox.MaxX >> xBox.MinY >> xBox.MaxY >> xBox.MinZ >> xBox.MaxZ;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!AllWindNumbers({xBox.MinX, xBox.MaxX, xBox.MinY, xBox.MaxY, xBox.MinZ, xBox.MaxZ}))
    {
        RefuseWind(rxCursor, "a box that is not a number");
        return;
    }
    m_xBox = xBox;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PointWindSource
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_PointWindSource::Tevra_ServerEntity_PointWindSource(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_PointWindSource)
{
    SetClassification(TevraEntityClass_PointWindSource);
}

// Away from the source, (r^2 - d^2) / r^2 of the strength; the squared radius never below the floor.
Tevra_Vector_3 Tevra_ServerEntity_PointWindSource::GetWind(const Tevra_Vector_3& xPosition) const
{
    if (!IsActive())
        return Tevra_Vector_3();
    // A radius of 0 becomes a squared radius of 1e-5, so the division below stays defined and the
    // wind reaches only about 0.003 units.
    const f32 fRadiusSquared = std::max(m_fRadius * m_fRadius, MIN_RADIUS_SQUARED);
    Tevra_Vector_3 xAway = xPosition - m_xPosition;
    const f32 fDistanceSquared = xAway.DotProduct(xAway);
    if (fDistanceSquared > fRadiusSquared)
        return Tevra_Vector_3();
    // At distance 0 the division is skipped and xAway stays zero, so the exact centre has no wind.
    if (fDistanceSquared > 0.0f)
        xAway = xAway * (1.0f / std::sqrt(fDistanceSquared));
    // With radius 4, strength 8 and distance 2 the factor is (16 - 4) * 8 / 16 = 6. The client
    // half uses the same formula with a cached inverse, so a change here needs the same change
    // there.
    return xAway * ((fRadiusSquared - fDistanceSquared) * m_fStrength / fRadiusSquared);
}

void Tevra_ServerEntity_PointWindSource::FillUpdate(Tevra_WindUpdate& rxUpdate) const
{
    Tevra_ServerEntity_WindSource::FillUpdate(rxUpdate);
    rxUpdate.m_eKind = Tevra_WindUpdate::POINT;
    // The radius goes out without the floor, which the client applies itself in ApplyUpdate.
    rxUpdate.m_fRadius = m_fRadius;
}
