/*
 * Plays texture animations: a state's time picks a frame of a sequence, which yields a texture
 * offset and flags to set or clear. Animations sit in a registry by name hash; GetFrameOffset and
 * GetFrameFlags look them up through EvaluateCached, which runs Evaluate and keeps its last
 * result. A caller passes its own state, or null to share the animation's default state. Message
 * 81 changes that default state's sequence and speed, so it affects only users of the shared
 * state.
 */
#include "Independent/Animation/Tevra_TextureAnimation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_HashTree<Tevra_TextureAnimation> s_xTextureAnimations;

// The last evaluation: the same texture animation and state asked for again in the same frame gets it unchanged.
struct Cache
{
    bool m_bValid = false;
    u32 m_uTextureAnimationID = 0;
    // Only compared by address, never read through; it may point at an animation's default state.
    const Tevra_TextureAnimationState* m_pxState = nullptr;
    u32 m_uFrame = 0;
};
Cache s_xCache;

// A NaN fails both comparisons and is returned unchanged, so callers must deal with it themselves.
f32 Clamp(f32 f, f32 fLow, f32 fHigh)
{
    return f < fLow ? fLow : (f > fHigh ? fHigh : f);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Message 81
// ---------------------------------------------------------------------------------------------------------------
void Tevra_TextureAnimationStateData::Write(Tevra_RecordWriter& rxWriter) const
{
    // Eight bytes in a fixed order: 4 for the ID, 2 for the speed, 1 for the sequence and a zero
    // to fill up. Read must take them in the same order.
    rxWriter.WriteU32(m_uTextureAnimationID);
    rxWriter.WriteS16(m_iSpeedPercent);
    rxWriter.WriteU8(m_uSequence);
    rxWriter.WriteU8(0);
}

bool Tevra_TextureAnimationStateData::Read(Tevra_RecordReader& rxReader)
{
    m_uTextureAnimationID = rxReader.ReadU32();
    m_iSpeedPercent = rxReader.ReadS16();
    m_uSequence = rxReader.ReadU8();
    rxReader.ReadU8();
    // Data that is too short or too long is refused. The fields have been written by then, so a
    // caller must not use them after false.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

s16 Tevra_TextureAnimationStateData::EncodeSpeed(f32 fSpeed)
{
    const f32 fPercent = std::round(fSpeed * 100.0f);
    // Only NaN differs from itself. It has to go before the cast, as Clamp lets it through and
    // converting it to an integer is undefined.
    if (!(fPercent == fPercent))
        return 0;
    // Speed travels as whole percent: 1.5 becomes 150, and 400 would be 40000 but is held at
    // 32767, which is read back as 327.67.
    return static_cast<s16>(Clamp(fPercent, -32768.0f, 32767.0f));
}

// ---------------------------------------------------------------------------------------------------------------
// Lifetime and the registry
// ---------------------------------------------------------------------------------------------------------------
Tevra_TextureAnimation::~Tevra_TextureAnimation()
{
    SetSequences(0, nullptr);
}

// Takes over the array and the frame arrays inside it, which are later freed with
// TEVRA_DELETE_ARRAY and so must be allocated to match. The count must be the array's true length,
// because the freeing loop relies on it. Passing 0 and null just frees.
void Tevra_TextureAnimation::SetSequences(u32 uNumberOfSequences, Sequence* pxSequences)
{
    // The frame arrays go first, since their pointers live in the sequence array deleted next.
    for (u32 u = 0; u < m_uNumberOfSequences; ++u)
        TEVRA_DELETE_ARRAY(m_pxSequences[u].m_pxFrames);
    TEVRA_DELETE_ARRAY(m_pxSequences);
    m_uNumberOfSequences = uNumberOfSequences;
    m_pxSequences = pxSequences;
}

bool Tevra_TextureAnimation::Add(Tevra_TextureAnimation* pxTextureAnimation)
{
    // The hash is read here as the key, so it must be set before the call. An animation with hash
    // 0 is out of reach of EvaluateCached, which takes 0 as no animation.
    return pxTextureAnimation && s_xTextureAnimations.Add(pxTextureAnimation->m_uNameHash, pxTextureAnimation);
}

Tevra_TextureAnimation* Tevra_TextureAnimation::Find(u32 uNameHash)
{
    return s_xTextureAnimations.Find(uNameHash);
}

u32 Tevra_TextureAnimation::GetNumberOfTextureAnimations()
{
    return s_xTextureAnimations.GetNodeCount();
}

void Tevra_TextureAnimation::Reset()
{
    s_xTextureAnimations.DeleteAll();
    // The cached address may be that of a default state in an animation just removed; a new one at
    // the same address and with the same ID could otherwise match within the frame.
    s_xCache = Cache();
}

void Tevra_TextureAnimation::Shutdown()
{
    Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_TextureAnimation::Evaluate
//   The time runs on once a frame. A looping or ping-pong sequence wraps it into one period, any other stops at
//   its ends; only the shared default state keeps the wrapped time (a caller's own state keeps counting). On the
//   way back of a ping-pong the time mirrors. The frame is the last one that has started; the loader has made
//   sure every sequence has frames, a duration above 0 and, where it blends, rising start times.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_TextureAnimation::Evaluate(Tevra_TextureAnimationState& rxState, Result& rxResult)
{
    // A negative index is the caller's mistake; one the animation's file has no sequence for is the file's.
    if (rxState.m_iSequence < 0)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Invalid sequence index %d being used for texture animation '%s'",
                                       static_cast<int>(rxState.m_iSequence), m_xName.GetTextOrEmpty()));
        return false;
    }
    if (static_cast<u32>(rxState.m_iSequence) >= m_uNumberOfSequences)
    {
        Tevra_InputRefusal::Report("Invalid sequence index %d being used for texture animation '%s'",
                                   static_cast<int>(rxState.m_iSequence), m_xName.GetTextOrEmpty());
        return false;
    }
    const Sequence& rxSequence = m_pxSequences[rxState.m_iSequence];
    // Both conditions are needed below: the duration is a divisor, and with no frames the unsigned
    // count minus 1 would wrap round.
    if (!TEVRA_VERIFY(rxSequence.m_fDuration > 0.0f && rxSequence.m_uNumberOfFrames > 0, "fDuration"))
        return false;
    const s32 iFrame = static_cast<s32>(Tevra_Timers::GetFrameCount());
    // The frame stamp keeps several evaluations of one state in a frame from moving its time more
    // than once.
    if (rxState.m_fSpeed != 0.0f && rxState.m_iLastFrame != iFrame)
    {
        rxState.m_fTime += rxState.m_fSpeed * Tevra_Timers::GetFrameTime();
        rxState.m_iLastFrame = iFrame;
    }

    const bool bPingPong = (rxSequence.m_uFlags & SEQUENCE_PING_PONG) != 0;
    const bool bWraps = bPingPong || (rxSequence.m_uFlags & SEQUENCE_LOOP);
    const f32 fDuration = rxSequence.m_fDuration;
    // A ping-pong period covers the way out and back, so it is twice the duration.
    const f32 fPeriod = bPingPong ? 2.0f * fDuration : fDuration;
    f32 t = rxState.m_fTime;
    // With a period of 2, a time of 2.5 wraps to 0.5 and -0.5 wraps to 1.5. The clamp takes up
    // rounding at the ends.
    if (t > fPeriod)
        t = bWraps ? Clamp(t - std::trunc(t / fPeriod) * fPeriod, 0.0f, fPeriod) : fPeriod;
    else if (t < 0.0f)
        t = bWraps ? Clamp(t - (std::trunc(t / fPeriod) - 1.0f) * fPeriod, 0.0f, fPeriod) : 0.0f;
    if (&rxState == &m_xDefaultState)
        rxState.m_fTime = t;
    // With a duration of 1, a time of 1.5 is on the way back and becomes 0.5.
    if (bPingPong && t > fDuration)
        t = Clamp(fPeriod - t, 0.0f, fDuration);

    // Start times are fractions of the duration. With starts 0, 0.25, 0.5 and 0.75, a duration of
    // 2 and a time of 1.2, the position is 0.6 and the search from the end stops at frame 2. Frame
    // 0 is the fallback whatever its start.
    const f32 fPosition = t / fDuration;
    u32 uFrame = rxSequence.m_uNumberOfFrames - 1;
    while (uFrame > 0 && rxSequence.m_pxFrames[uFrame].m_fStart > fPosition)
        --uFrame;
    const Frame& rxFrame = rxSequence.m_pxFrames[uFrame];
    rxResult.m_uSetFlags = rxFrame.m_uSetFlags;
    rxResult.m_uClearFlags = rxFrame.m_uClearFlags;
    rxResult.m_xOffset = rxFrame.m_xOffset;
    // Each axis is scaled by its own random number, drawn anew on every evaluation. This flag
    // takes precedence over blending.
    if (rxSequence.m_uFlags & SEQUENCE_RANDOM_OFFSET)
    {
        rxResult.m_xOffset.x = rxFrame.m_xOffset.x * Tevra_Random::GetFloat();
        rxResult.m_xOffset.y = rxFrame.m_xOffset.y * Tevra_Random::GetFloat();
    }
    else if ((rxSequence.m_uFlags & SEQUENCE_INTERPOLATE) && uFrame + 1 < rxSequence.m_uNumberOfFrames)
    {
        const Frame& rxNext = rxSequence.m_pxFrames[uFrame + 1];
        const f32 fFrameDuration = rxNext.m_fStart - rxFrame.m_fStart;
        // Continuing the example, (0.6 - 0.5) / 0.25 blends 0.4 of the way to frame 3. The last
        // frame has no successor and holds its offset, even in a loop. Flags are not blended.
        const f32 f = fFrameDuration > 0.0f ? Clamp((fPosition - rxFrame.m_fStart) / fFrameDuration, 0.0f, 1.0f) : 0.0f;
        rxResult.m_xOffset.x = rxFrame.m_xOffset.x + (rxNext.m_xOffset.x - rxFrame.m_xOffset.x) * f;
        rxResult.m_xOffset.y = rxFrame.m_xOffset.y + (rxNext.m_xOffset.y - rxFrame.m_xOffset.y) * f;
    }
    return true;
}

bool Tevra_TextureAnimation::EvaluateCached(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState,
                                            Result& rxResult)
{
    // Outlives the call and belongs to s_xCache: it may be used only while that entry is valid and
    // matches.
    static Result s_xResult;
    if (uTextureAnimationID == 0)
        return false;
    Tevra_TextureAnimation* pxTextureAnimation = Find(uTextureAnimationID);
    if (!pxTextureAnimation)
        return false;
    Tevra_TextureAnimationState& rxState = pxState ? *pxState : pxTextureAnimation->m_xDefaultState;
    const u32 uFrame = Tevra_Timers::GetFrameCount();
    // One entry is enough for an offset query followed by a flags query on the same state, and
    // gives both the same random draw. A query for another state in between replaces it; the first
    // is then evaluated again, without its time moving on.
    if (s_xCache.m_bValid && s_xCache.m_uTextureAnimationID == uTextureAnimationID && s_xCache.m_pxState == &rxState &&
        s_xCache.m_uFrame == uFrame)
    {
        rxResult = s_xResult;
        return true;
    }
    if (!pxTextureAnimation->Evaluate(rxState, s_xResult))
    {
        s_xCache.m_bValid = false;
        return false;
    }
    s_xCache = {true, uTextureAnimationID, &rxState, uFrame};
    rxResult = s_xResult;
    return true;
}

bool Tevra_TextureAnimation::GetFrameOffset(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState,
                                            Tevra_Vector_2& rxOffset)
{
    Result xResult;
    if (!EvaluateCached(uTextureAnimationID, pxState, xResult))
        return false;
    rxOffset = xResult.m_xOffset;
    return true;
}

void Tevra_TextureAnimation::GetFrameFlags(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState,
                                           u32& ruTextureFlags)
{
    Result xResult;
    if (EvaluateCached(uTextureAnimationID, pxState, xResult))
        ruTextureFlags = (ruTextureFlags | xResult.m_uSetFlags) & ~xResult.m_uClearFlags;
}

void Tevra_TextureAnimation::SetSequence(Tevra_TextureAnimationState& rxState, s32 iSequence)
{
    // Asking for the running sequence again must not restart it, so repeated calls are harmless to
    // its time.
    if (rxState.m_iSequence == iSequence)
        return;
    rxState.m_iSequence = iSequence;
    rxState.m_fTime = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_TextureAnimation::HandleMessage
//   The data's size, then the sequence index, are checked before anything changes.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_TextureAnimation::HandleMessage(Tevra_Message* pxMessage)
{
    // Refused data and unknown animations still return true, as the message was of the right kind;
    // null gives false, and a wrong message ID gives whatever Refuse returns.
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() != TEVRA_MSG_TEXTUREANIMATION_STATE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage,
                                                 "Unexpected message sent to Tevra_TextureAnimation::HandleMessage()");
    Tevra_TextureAnimationStateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
        return true;
    }
    Tevra_TextureAnimation* pxTextureAnimation = Find(xData.m_uTextureAnimationID);
    if (!pxTextureAnimation)
        return true;
    // The index is unsigned, so this one test keeps a sequence that Evaluate would reject out of
    // the default state.
    if (xData.m_uSequence >= pxTextureAnimation->m_uNumberOfSequences)
    {
        Tevra_Network_SenderCheck::Refuse(
            *pxMessage, "Texture animation state names a sequence the texture animation lacks - refused.");
        return true;
    }
    SetSequence(pxTextureAnimation->m_xDefaultState, xData.m_uSequence);
    // Undoes EncodeSpeed: -50 gives -0.5, which runs the time backwards at half rate. The speed is
    // applied even when the sequence is unchanged, and the time then carries on from where it was.
    pxTextureAnimation->m_xDefaultState.m_fSpeed = static_cast<f32>(xData.m_iSpeedPercent) * 0.01f;
    return true;
}
