/*
 * Keeps a table of fragment types by shape ID and turns a broken shape into spawned pieces. Each
 * type is held twice: a hash tree answers lookups by shape ID, while an array in order of adding
 * gives indices and is what the types are freed through. Initialise has to create the tree before
 * AddFragmentType can register a type, and SetEntries then fills that type's list. Breaking runs
 * from BreakShapeInstance or SpawnFragmentsForShape, through a lookup, to SpawnFragments, which
 * works out starts and velocities and hands each piece to Tevra_Project_Entity_Fragment.
 * ResetLevel empties both tables but keeps the tree; Shutdown deletes it too.
 */
#include "Independent/SpecialFX/Tevra_Fragment_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"

namespace
{
// Pushed on the resource allocator while an entry array is allocated in SetEntries.
constexpr u32 FRAGMENT_RESOURCE_TYPE = 6;

// Also serves as the initialised flag: it is non-null from Initialise to Shutdown.
Tevra_HashTree<Tevra_FragmentType>* s_pxFragmentTree = nullptr;
// Filled from the front without gaps, so the slots below s_iNumberOfFragmentTypes hold the live
// types and an index stays valid until FreeTypes runs.
Tevra_FragmentType* s_apxFragmentTypes[Tevra_Fragment_System::TEVRA_MAX_FRAGMENT_TYPES] = {};
s32 s_iNumberOfFragmentTypes = 0;

f32 Random01()
{
    return Tevra_Random::ToUnitFloat(Tevra_Random::Next());
}

f32 RandomBetween(f32 fMin, f32 fMax)
{
    return fMin + (fMax - fMin) * Random01();
}

// Works without a tree as well, so Shutdown may be called when Initialise never ran.
void FreeTypes()
{
    for (s32 iType = 0; iType < s_iNumberOfFragmentTypes; ++iType)
    {
        if (s_apxFragmentTypes[iType])
        {
            // The entry array goes first, since it is reached through the type deleted next.
            TEVRA_DELETE_ARRAY(s_apxFragmentTypes[iType]->m_pxEntries);
            TEVRA_DELETE(s_apxFragmentTypes[iType]);
        }
        s_apxFragmentTypes[iType] = nullptr;
    }
    s_iNumberOfFragmentTypes = 0;
    // The tree holds the same pointers, so it has to be emptied with the array; otherwise a later
    // Find would return a freed type.
    if (s_pxFragmentTree)
        s_pxFragmentTree->RemoveAll();
}
} // namespace

// Read must take the fields in exactly this order; together they fix the record at 4 + 12 + 4 + 4
// = 24 bytes, the value of SIZE.
void Tevra_FragmentEntry::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU32(m_uFragmentShapeID);
    xWriter.WriteF32(m_xOffset.x);
    xWriter.WriteF32(m_xOffset.y);
    xWriter.WriteF32(m_xOffset.z);
    xWriter.WriteU32(m_uFlags);
    xWriter.WriteU32(m_uCount);
}

void Tevra_FragmentEntry::Read(Tevra_RecordReader& xReader)
{
    m_uFragmentShapeID = xReader.ReadU32();
    m_xOffset.x = xReader.ReadF32();
    m_xOffset.y = xReader.ReadF32();
    m_xOffset.z = xReader.ReadF32();
    m_uFlags = xReader.ReadU32();
    m_uCount = xReader.ReadU32();
}

void Tevra_Fragment_System::Initialise()
{
    // A repeated call keeps the existing tree and the types already in it.
    if (s_pxFragmentTree)
        return;
    s_pxFragmentTree = TEVRA_NEW Tevra_HashTree<Tevra_FragmentType>();
    s_iNumberOfFragmentTypes = 0;
}

void Tevra_Fragment_System::ResetLevel()
{
    FreeTypes();
}

void Tevra_Fragment_System::Shutdown()
{
    FreeTypes();
    TEVRA_DELETE(s_pxFragmentTree);
    s_pxFragmentTree = nullptr;
}

bool Tevra_Fragment_System::IsInitialised()
{
    return s_pxFragmentTree != nullptr;
}

bool Tevra_Fragment_System::AddFragmentType(u32 uShapeID, Tevra_FragmentType*& rpxType)
{
    // Cleared first so that each refusal below leaves the caller with null, which tells it apart
    // from a false that comes with an existing type.
    rpxType = nullptr;
    if (!TEVRA_VERIFY(s_pxFragmentTree, "Not Initialised"))
        return false;
    // Looked up before the limit is tested, so a shape already registered still gets its type back
    // when the table is full.
    if (Tevra_FragmentType* pxExisting = s_pxFragmentTree->Find(uShapeID))
    {
        rpxType = pxExisting;
        return false;
    }
    // A full table refuses the type: the level keeps the ones it has.
    if (!TEVRA_VERIFY(s_iNumberOfFragmentTypes < TEVRA_MAX_FRAGMENT_TYPES, "Maximum number of fragment types reached"))
        return false;
    Tevra_FragmentType* pxType = TEVRA_NEW Tevra_FragmentType();
    if (!pxType)
        return false;
    pxType->m_uShapeID = uShapeID;
    // The array is written only after the tree has accepted the type. On refusal the type is
    // deleted here, and the two tables stay in step.
    if (!s_pxFragmentTree->Add(uShapeID, pxType))
    {
        TEVRA_DELETE(pxType);
        return false;
    }
    s_apxFragmentTypes[s_iNumberOfFragmentTypes++] = pxType;
    rpxType = pxType;
    return true;
}

// Replaces the whole list. The old array is freed before the new one is copied, so pxEntries must
// not point into the type's own entries.
bool Tevra_Fragment_System::SetEntries(Tevra_FragmentType& rxType, const Tevra_FragmentEntry* pxEntries, s32 iCount)
{
    TEVRA_DELETE_ARRAY(rxType.m_pxEntries);
    // The count stays 0 until the copy is complete, so after a failed allocation the type reads as
    // empty and loops over its entries do nothing.
    rxType.m_iNumEntries = 0;
    if (iCount <= 0)
        return true;
    Tevra_ResourceAllocator::PushResourceType(FRAGMENT_RESOURCE_TYPE);
    rxType.m_pxEntries = TEVRA_NEW_ARRAY(Tevra_FragmentEntry, static_cast<u32>(iCount));
    // Popped before the null test, so the push is balanced on the failure path too.
    Tevra_ResourceAllocator::PopResourceType();
    if (!rxType.m_pxEntries)
        return false;
    for (s32 iEntry = 0; iEntry < iCount; ++iEntry)
        rxType.m_pxEntries[iEntry] = pxEntries[iEntry];
    rxType.m_iNumEntries = iCount;
    return true;
}

Tevra_FragmentType* Tevra_Fragment_System::FindFragmentType(u32 uShapeID)
{
    if (!TEVRA_VERIFY(s_pxFragmentTree, "Not Initialised"))
        return nullptr;
    return s_pxFragmentTree->Find(uShapeID);
}

// Indices follow the order in which types were added; one out of range is reported and gives null.
Tevra_FragmentType* Tevra_Fragment_System::GetFragmentType(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < s_iNumberOfFragmentTypes,
                      "iIndex>=0 && iIndex<s_iNumberOfFragmentTypes"))
        return nullptr;
    return s_apxFragmentTypes[iIndex];
}

s32 Tevra_Fragment_System::GetNumberOfFragmentTypes()
{
    return s_iNumberOfFragmentTypes;
}

// The tree rules out unknown shapes quickly, then the array is searched for the same pointer to
// get its position. On false, ruIndex is left as it was.
bool Tevra_Fragment_System::FindFragmentTypeIndex(u32 uShapeID, u32& ruIndex)
{
    const Tevra_FragmentType* pxType = s_pxFragmentTree ? s_pxFragmentTree->Find(uShapeID) : nullptr;
    if (!pxType)
        return false;
    for (s32 iType = 0; iType < s_iNumberOfFragmentTypes; ++iType)
        if (s_apxFragmentTypes[iType] == pxType)
        {
            ruIndex = static_cast<u32>(iType);
            return true;
        }
    return false;
}

// The first entry flagged as main wins if several are. Before Initialise this returns 0 without a
// report, unlike FindFragmentType.
u32 Tevra_Fragment_System::GetMainFragmentShape(u32 uShapeID)
{
    const Tevra_FragmentType* pxType = s_pxFragmentTree ? s_pxFragmentTree->Find(uShapeID) : nullptr;
    if (!pxType)
        return 0;
    for (s32 iEntry = 0; iEntry < pxType->m_iNumEntries; ++iEntry)
        if (pxType->m_pxEntries[iEntry].m_uFlags & Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT)
            return pxType->m_pxEntries[iEntry].m_uFragmentShapeID;
    return 0;
}

void Tevra_Fragment_System::BreakShapeInstance(const Tevra_ShapeInstance* pxShapeInstance,
                                               const Tevra_Vector_3* pxVelocity, f32 fSpeed)
{
    if (!TEVRA_VERIFY(pxShapeInstance, "pxShapeInstance"))
        return;
    const Tevra_Shape* pxShape = pxShapeInstance->GetShape();
    if (!pxShape)
        return;
    const Tevra_FragmentType* pxType = FindFragmentType(pxShape->GetShapeID());
    if (!pxType)
        return;
    // A shape without line-of-sight data passes a null box, and SpawnFragments then falls back to
    // UNBOXED_SPREAD.
    const Tevra_CollisionMesh* pxMesh = pxShape->GetLOSCollisionData();
    SpawnFragments(*pxType, pxShapeInstance->GetPosition(), pxShapeInstance->GetOrientation(),
                   pxMesh ? &pxMesh->GetBox() : nullptr, pxVelocity, fSpeed);
}

void Tevra_Fragment_System::SpawnFragments(const Tevra_FragmentType& rxType, const Tevra_Vector_3& xPosition,
                                           const Tevra_Matrix& xOrientation, const Tevra_BoundingBox* pxBox,
                                           const Tevra_Vector_3* pxVelocity, f32 fSpeed)
{
    // The shape's own ID is passed for both arguments, and the entries, box, velocity and speed
    // play no part.
    if (rxType.m_bWholeObject)
    {
        Tevra_Project_Entity_Fragment::CreateFragmentObject(rxType.m_uShapeID, rxType.m_uShapeID, xPosition,
                                                            xOrientation);
        return;
    }
    for (s32 iEntry = 0; iEntry < rxType.m_iNumEntries; ++iEntry)
    {
        const Tevra_FragmentEntry& rxEntry = rxType.m_pxEntries[iEntry];
        // Main fragments are skipped whatever their count; callers get that shape from
        // GetMainFragmentShape.
        if (rxEntry.m_uFlags & Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT)
            continue;
        for (u32 uPiece = 0; uPiece < rxEntry.m_uCount; ++uPiece)
        {
            // The offset is in the broken shape's frame and is turned by xOrientation only when
            // the piece is created. With FLAG_USE_OFFSET all copies of an entry start at the same
            // point; otherwise each copy draws its own.
            Tevra_Vector_3 xOffset;
            if (rxEntry.m_uFlags & Tevra_FragmentEntry::FLAG_USE_OFFSET)
                xOffset = rxEntry.m_xOffset;
            else if (pxBox)
            {
                xOffset.x = RandomBetween(pxBox->MinX, pxBox->MaxX);
                xOffset.y = RandomBetween(pxBox->MinY, pxBox->MaxY);
                xOffset.z = RandomBetween(pxBox->MinZ, pxBox->MaxZ);
            }
            else
            {
                xOffset.x = RandomBetween(-UNBOXED_SPREAD, UNBOXED_SPREAD);
                xOffset.y = RandomBetween(-UNBOXED_SPREAD, UNBOXED_SPREAD);
                xOffset.z = RandomBetween(-UNBOXED_SPREAD, UNBOXED_SPREAD);
            }

            // A given velocity is used as it stands, without turning it by xOrientation. The
            // outward direction below comes from the offset, so it is in the shape's frame and has
            // to be turned.
            Tevra_Vector_3 xVelocity;
            if (pxVelocity)
                xVelocity = *pxVelocity + Tevra_Maths::RandomUnitVector() * fSpeed;
            else
            {
                Tevra_Vector_3 xDirection = xOffset;
                // A piece starting exactly at the origin has no outward direction and a zero
                // vector cannot be normalised, so it gets a fixed one along negative y.
                if (xDirection.MagnitudeSquared() > 0.0f)
                    xDirection.Normalise();
                else
                    xDirection = Tevra_Vector_3(0.0f, -1.0f, 0.0f);
                // Each axis shifts by up to 0.3 either way, and the result is not normalised
                // again, so speed varies as well as direction. Draws of 0.75, 0.5 and 0.25 turn
                // (1, 0, 0) into (1.15, 0, -0.15); at fSpeed 5 that is (11.5, 0, -1.5) before the
                // orientation.
                xDirection.x += 0.6f * Random01() - 0.3f;
                xDirection.y += 0.6f * Random01() - 0.3f;
                xDirection.z += 0.6f * Random01() - 0.3f;
                xVelocity = xOrientation.Transform(xDirection * (2.0f * fSpeed));
            }
            // Pieces take the broken shape's orientation, whichever way they fly.
            Tevra_Project_Entity_Fragment::CreatePiece(rxEntry.m_uFragmentShapeID,
                                                       xPosition + xOrientation.Transform(xOffset), xOrientation,
                                                       xVelocity);
        }
    }
}

// For callers with no shape instance: the box comes from them and may be null. A shape without a
// type spawns nothing.
void Tevra_Fragment_System::SpawnFragmentsForShape(u32 uShapeID, const Tevra_Vector_3& xPosition,
                                                   const Tevra_Matrix& xOrientation, const Tevra_BoundingBox* pxBox,
                                                   const Tevra_Vector_3* pxVelocity, f32 fSpeed)
{
    const Tevra_FragmentType* pxType = FindFragmentType(uShapeID);
    if (pxType)
        SpawnFragments(*pxType, xPosition, xOrientation, pxBox, pxVelocity, fSpeed);
}
