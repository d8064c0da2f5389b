#include "Independent/Sound/Tevra_Phonon.h"

#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cmath>

namespace
{
Tevra_HashTree<Tevra_Phonon> s_xPhonons;
u32 s_uNextID = Tevra_Phonon::FIRST_AUTOMATIC_ID;
f32 s_fVolumeScale = 1.0f;
constexpr f32 PLAYS_ONCE = 1e30f; // the wait of a phonon that does not repeat, after its one play

// A draw in [min, max): the minimum when the maximum is not greater.
f32 Draw(f32 fMin, f32 fMax)
{
    if (!(fMax > fMin))
        return fMin;
    return fMin + Tevra_Random::ToUnitFloat(Tevra_Random::Next()) * (fMax - fMin);
}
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
    StopAll();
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

void Tevra_Phonon::Destroy(Tevra_Phonon* pxPhonon)
{
    if (!pxPhonon)
        return;
    Tevra_Sound_System::DestroySound(pxPhonon->m_iHandle);
    s_xPhonons.Remove(pxPhonon->m_uID);
    if (!s_xPhonons.IsTraversing())
        TEVRA_DELETE(pxPhonon);
}

void Tevra_Phonon::UpdateAll()
{
    s_xPhonons.Traverse([](const auto& rxNode) { rxNode.GetRecord()->Update(); });
}

void Tevra_Phonon::StopAll()
{
    s_xPhonons.Traverse([](const auto& rxNode) { Tevra_Sound_System::DestroySound(rxNode.GetRecord()->m_iHandle); });
}

void Tevra_Phonon::SetVolumeScale(f32 fScale)
{
    TEVRA_ASSERT(fScale >= 0.0f && fScale <= 1.5f, "Volume scale should be between 0 and 1.5");
    if (fScale == s_fVolumeScale)
        return;
    s_fVolumeScale = fScale;
    s_xPhonons.Traverse([](const auto& rxNode) {
        Tevra_Phonon& rxPhonon = *rxNode.GetRecord();
        if (rxPhonon.m_iHandle != TEVRA_INVALID_HANDLE)
            Tevra_Sound_System::SetSoundVolume(rxPhonon.m_iHandle, rxPhonon.m_fVolume * s_fVolumeScale);
    });
}

f32 Tevra_Phonon::GetVolumeScale()
{
    return s_fVolumeScale;
}

void Tevra_Phonon::Restart()
{
    m_bEnabled = true;
    m_fTimer = 0.0f;
}

void Tevra_Phonon::Trigger()
{
    m_bTriggered = true;
    m_fTimer = 0.0f;
}

void Tevra_Phonon::SetPosition(const Tevra_Vector_3& xPosition)
{
    m_xPosition = xPosition;
    if (m_iHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPosition(m_iHandle, m_xPosition, true);
}

void Tevra_Phonon::DrawVolume()
{
    m_fVolume = Draw(m_fMinVolume, m_fMaxVolume);
    Tevra_Sound_System::SetSoundVolume(m_iHandle, m_fVolume * s_fVolumeScale);
}

void Tevra_Phonon::DrawPitch()
{
    Tevra_Sound_System::SetSoundPitch(m_iHandle, Draw(m_fMinPitch, m_fMaxPitch));
}

void Tevra_Phonon::SetUpSound()
{
    DrawVolume();
    DrawPitch();
    Tevra_Sound_System::SetSoundPosition(m_iHandle, m_xPosition, true);
    if (m_bUseBoxRadii)
        Tevra_Sound_System::SetSoundBoxRadii(m_iHandle, m_xInnerHalfExtents, m_xOuterHalfExtents);
    else
        Tevra_Sound_System::SetSoundRadii(m_iHandle, m_fInnerRadius, m_fOuterRadius);
    Tevra_Sound_System::SetSoundUseBoxRadii(m_iHandle, m_bUseBoxRadii);
    Tevra_Sound_System::SetSound3DPanning(m_iHandle, m_bUse3DPanning);
    Tevra_Sound_System::SetSoundUseGateBox(m_iHandle, m_bUseGateBox);
    if (m_bUseGateBox)
    {
        Tevra_Sound_System::SetSoundGateExcludesInside(m_iHandle, m_bGateExcludesInside);
        Tevra_Sound_System::SetSoundGateBox(m_iHandle, Tevra_BoundingBox(m_afGateBox[0], m_afGateBox[1], m_afGateBox[2],
                                                                         m_afGateBox[3], m_afGateBox[4], m_afGateBox[5]));
    }
    Tevra_Sound_System::SetSoundUseOrientation(m_iHandle, m_bUseOrientation);
    if (m_bUseOrientation)
        Tevra_Sound_System::SetSoundOrientation(
            m_iHandle, Tevra_Quat(m_afOrientation[0], m_afOrientation[1], m_afOrientation[2], m_afOrientation[3]));
    if (m_bRandomStartDelay)
        m_fTimer = Draw(m_fMinDelay, m_fMaxDelay);
    m_bNeedsSetup = false;
}

void Tevra_Phonon::Update()
{
    if (Tevra_Sound_System::AreSoundSourcesSuspended())
    {
        Tevra_Sound_System::DestroySound(m_iHandle);
        return;
    }
    const bool bInRange = Tevra_Sound_System::GetVolumeAtPosition(m_xPosition, m_fAudibleRadius, 1.0f) > 0.0f;
    // A triggered play is heard once by whoever is in range, and is gone for whoever is not.
    if (!bInRange)
        m_bTriggered = false;
    const bool bMayPlay = m_bEnabled || m_bTriggered;
    if (m_iHandle == TEVRA_INVALID_HANDLE)
    {
        if (!bMayPlay || !bInRange)
            return;
        m_iHandle = Tevra_Sound_System::CreateSound(m_iSoundID);
        m_bNeedsSetup = m_iHandle != TEVRA_INVALID_HANDLE;
        if (!m_bNeedsSetup)
        {
            TEVRA_ASSERT_FORMATTED(false, ("Failed to create sound for phonon.\nUsing sound ID %d", m_iSoundID));
            return;
        }
    }
    else if (!bInRange || (!bMayPlay && !(m_bTriggeredPlay && Tevra_Sound_System::IsSoundPlaying(m_iHandle))))
    {
        Tevra_Sound_System::DestroySound(m_iHandle);
        return;
    }
    if (m_bNeedsSetup)
        SetUpSound();
    m_bPlaying = Tevra_Sound_System::IsSoundPlaying(m_iHandle);
    if (m_bPlaying)
        return;
    if (m_bRepeat && m_fMaxDelay == 0.0f && m_bEnabled)
    {
        Tevra_Sound_System::PlaySound(m_iHandle, true);
        return;
    }
    m_fTimer -= Tevra_Timers::GetGameFrameTime();
    if (m_fTimer > 0.0f)
        return;
    DrawVolume();
    DrawPitch();
    Tevra_Sound_System::PlaySound(m_iHandle, false);
    m_fTimer = m_bRepeat ? Draw(m_fMinDelay, m_fMaxDelay) : PLAYS_ONCE;
    m_bTriggeredPlay = m_bTriggered && !m_bEnabled;
    m_bTriggered = false;
}
