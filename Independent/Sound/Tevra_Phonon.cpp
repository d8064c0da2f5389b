#include "Independent/Sound/Tevra_Phonon.h"

#include "Independent/Core/Tevra_HashTree.h"

#include <cmath>

namespace
{
Tevra_HashTree<Tevra_Phonon> s_xPhonons;
u32 s_uNextID = Tevra_Phonon::FIRST_AUTOMATIC_ID;
} // namespace

Tevra_Phonon* Tevra_Phonon::Create(u32 uID)
{
    if (uID == NEXT_FREE_ID)
    {
        while (s_xPhonons.Find(s_uNextID))
            ++s_uNextID;
        uID = s_uNextID++;
    }
    else if (uID >= s_uNextID && uID != 0xFFFFFFFFu)
        s_uNextID = uID + 1;
    if (s_xPhonons.Find(uID) || s_xPhonons.IsTraversing())
        return nullptr;
    Tevra_Phonon* pxPhonon = TEVRA_NEW Tevra_Phonon();
    pxPhonon->m_uID = uID;
    if (!s_xPhonons.Add(uID, pxPhonon))
    {
        TEVRA_DELETE(pxPhonon);
        return nullptr;
    }
    return pxPhonon;
}

Tevra_Phonon* Tevra_Phonon::Find(u32 uID)
{
    return s_xPhonons.Find(uID);
}

u32 Tevra_Phonon::GetNumberOfPhonons()
{
    return s_xPhonons.GetNodeCount();
}

void Tevra_Phonon::Reset()
{
    s_xPhonons.DeleteAll();
    s_uNextID = FIRST_AUTOMATIC_ID;
}

void Tevra_Phonon::Shutdown()
{
    Reset();
}

void Tevra_Phonon::ComputeAudibleRadius()
{
    m_fAudibleRadius = m_bUseBoxRadii ? std::sqrt(m_xOuterHalfExtents.DotProduct(m_xOuterHalfExtents))
                                      : m_fOuterRadius;
}
