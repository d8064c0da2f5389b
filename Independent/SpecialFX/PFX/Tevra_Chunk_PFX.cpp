/*
 * Turns the bodies of the FXPT, FXST and FXET chunks into particle, source and effect templates
 * and hands them to Tevra_PFX_System. Each kind has two overloads: the one given a file handle
 * loads the body, then calls the one that parses it from memory. The parser checks the version,
 * makes a template and fills it through a BodyReader. A failure in that reader sticks, so parsing
 * runs on to Finish, which gives the verdict: the template is then either offered to the system or
 * deleted. Fields carry no tags, so reads must keep exactly to the file's order.
 */
#include "Independent/SpecialFX/PFX/Tevra_Chunk_PFX.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_ChunkFormat.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"

namespace
{
// Particle templates are tagged with their own resource type.
constexpr u32 RESOURCE_PARTICLE_TEMPLATES = 14;

// A bounded stream over a chunk's body. A read that would leave the body reads nothing and fails the stream for
// good, without a report of its own: the reader checks once and reports the chunk.
class BodyReader : public Tevra_Chunk_MemoryStream
{
public:
    // A null body counts as 0 bytes whatever size is passed, so the first read of a field fails
    // instead of touching the pointer.
    BodyReader(u32 uType, const u8* pucBody, u32 uBodyBytes)
        : Tevra_Chunk_MemoryStream(uBodyBytes, static_cast<const void*>(pucBody)), m_uType(uType),
          m_uBodyBytes(pucBody ? uBodyBytes : 0)
    {
    }

    u32 Read(u32 uNumBytes, void* pDestination) override
    {
        // The request is compared with what is left, not added to the position, so a huge size
        // cannot wrap round. With 10 bytes left, 10 passes, while 11 and 0xFFFFFFFF both fail.
        if (HasFailed() || uNumBytes > Left())
        {
            NoteFailure();
            return 0;
        }
        return Tevra_Chunk_MemoryStream::Read(uNumBytes, pDestination);
    }
    u32 Skip(u32 uNumBytes) override
    {
        // Skipping has the same bound as reading. A size taken from the file therefore cannot move
        // the position past the body's end, which Left depends on.
        if (HasFailed() || uNumBytes > Left())
        {
            NoteFailure();
            return 0;
        }
        return Tevra_Chunk_MemoryStream::Skip(uNumBytes);
    }

    // The subtraction is unsigned and would wrap if the position passed the end. Read and Skip
    // prevent that as long as the position moves only through them.
    u32 Left() { return m_uBodyBytes - static_cast<u32>(Tell()); }
    // True when uCount records of uRecordBytes bytes each fit in what is left; reported otherwise.
    bool CheckCount(u32 uCount, u32 uRecordBytes, const char* pcWhat)
    {
        // Dividing avoids a product that could overflow: 0x10000001 records of 16 bytes would
        // multiply to just 16 in 32 bits. With 100 bytes left and 16-byte records, 100 / 16 is 6,
        // so 6 records pass and 7 are refused. The zero test comes first to keep the division
        // valid, and lets any count through. After a true result the caller may multiply count by
        // size without wrapping.
        if (!HasFailed() && (uRecordBytes == 0 || uCount <= Left() / uRecordBytes))
            return true;
        if (!HasFailed())
            Tevra_InputRefusal::Report("Chunk %c%c%c%c: %s (%u) does not fit in the chunk - refusing it.",
                                       TEVRA_CHUNK_TYPE_CHARS(m_uType), pcWhat, static_cast<unsigned>(uCount));
        NoteFailure();
        m_bReported = true;
        return false;
    }
    // The end of a reader: a body cut short or not read to its end is reported and refused.
    bool Finish()
    {
        // A failed stream is dealt with first, because the number of bytes left says nothing
        // useful once reading has stopped early. The general message is held back when m_bReported
        // is set.
        if (HasFailed())
        {
            if (!m_bReported)
                Tevra_InputRefusal::Report("Chunk %c%c%c%c ends before its data - refusing it.",
                                           TEVRA_CHUNK_TYPE_CHARS(m_uType));
            return false;
        }
        // The body must be used up exactly. Even one byte over refuses the chunk, so a field added
        // to a reader or dropped from it without a matching version test makes whole chunks fail
        // here.
        const u32 uLeft = Left();
        Tevra_InputRefusal::Verify(uLeft == 0, "Chunk %c%c%c%c has %u bytes after its data - refusing it.",
                                   TEVRA_CHUNK_TYPE_CHARS(m_uType), static_cast<unsigned>(uLeft));
        return uLeft == 0;
    }
    // Refuses the chunk for a value that fails its check (already reported).
    void Refuse()
    {
        // Failing the stream makes later reads do nothing and later CheckCount calls return false.
        // Callers can therefore carry on without a test of their own and still end up refused in
        // Finish.
        NoteFailure();
        m_bReported = true;
    }

private:
    // The chunk type serves only to print its four characters in the messages.
    u32 m_uType;
    u32 m_uBodyBytes;
    bool m_bReported = false;
};

// Tags allocations with the particle template resource type for as long as the object lives. The
// destructor does the pop, so every return path of a reader stays balanced. Copying is deleted
// since a copy would pop a second time. It has to be declared before the template is allocated.
class ResourceScope
{
public:
    ResourceScope() { Tevra_ResourceAllocator::PushResourceType(RESOURCE_PARTICLE_TEMPLATES); }
    ~ResourceScope() { Tevra_ResourceAllocator::PopResourceType(); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
};

// The version check shared by the three readers: a version newer than the reader knows is refused, since its
// layout cannot be known. (An older one than the oldest supported is reported by each reader and read as that.)
bool CheckVersion(s32 Version, s32 CHUNK_VERSION)
{
    // Negative versions are refused as well. The accepted range includes both ends, so a chunk at
    // exactly CHUNK_VERSION is read.
    return Tevra_InputRefusal::Verify(0 <= Version && Version <= CHUNK_VERSION,
                                      "Wrong version number - refusing the chunk");
}

// ---------------------------------------------------------------------------------------------------------------
// ReadGraph
//   One graph record (its layout is drawn in Tevra_PFX_ChunkFormat.h). Spline keys are passed over; only the
//   samples are kept.
// ---------------------------------------------------------------------------------------------------------------
void ReadGraph(BodyReader& rxReader, Tevra_Graph& rxGraph, u32 uKeyBytes)
{
    // The first word selects the layout. Below TEVRA_GRAPH_CHUNK_VERSION_PLAIN it is itself the
    // spline key count; from there up to TEVRA_GRAPH_CHUNK_VERSION_FLAGS it is a version and the
    // key count follows; from the flags version on, a flags word follows and no keys are skipped.
    // All layouts then meet at the sample count.
    u32 uWord = 0;
    rxReader >> uWord;
    if (uWord < TEVRA_GRAPH_CHUNK_VERSION_FLAGS)
    {
        u32 uKeys = uWord;
        if (uWord >= TEVRA_GRAPH_CHUNK_VERSION_PLAIN)
            rxReader >> uKeys;
        // This has to pass before the skip below, as it is what keeps uKeys * uKeyBytes from
        // wrapping to a small number and leaving the stream in the middle of the keys.
        if (!rxReader.CheckCount(uKeys, uKeyBytes, "spline key count"))
            return;
        rxReader.Skip(uKeys * uKeyBytes);
        if (uWord == TEVRA_GRAPH_CHUNK_VERSION_EXTRA)
            rxReader.Skip(TEVRA_GRAPH_CHUNK_VERSION_EXTRA_BYTES);
    }
    else
    {
        u32 uChunkFlags = 0;
        rxReader >> uChunkFlags;
        // A missing samples flag is only reported, and reading goes on with the sample count. The
        // HasFailed test keeps a flags word that could not be read from causing this message.
        Tevra_InputRefusal::Verify(rxReader.HasFailed() || (uChunkFlags & TEVRA_GRAPH_CHUNK_FLAG_SAMPLES),
                                   "Should not be loading spline data outside tools");
    }
    u32 uSamples = 0;
    rxReader >> uSamples;
    const u32 uComponents = rxGraph.GetComponents();
    // A sample is one 4-byte value per component. For a graph with 3 components that is 12 bytes,
    // so 60 bytes left allow at most 5 samples. The check comes before SetNumSamples so that a
    // false count cannot ask for a huge allocation.
    if (!rxReader.CheckCount(uSamples, 4 * uComponents, "graph sample count"))
        return;
    // A graph is read at any time of the effect's life: it needs a sample to read.
    if (!Tevra_InputRefusal::Verify(rxReader.HasFailed() || uSamples > 0, "a graph without samples"))
    {
        rxReader.Refuse();
        return;
    }
    if (!rxGraph.SetNumSamples(uSamples))
    {
        TEVRA_FAIL("Could not allocate graph samples");
        rxReader.Refuse();
        return;
    }
    // The samples are stored one after another with their components together, so the component
    // loop must be the inner one. CheckCount has already shown that all of these reads fit.
    for (u32 u = 0; u < uSamples; ++u)
    {
        f32* pfSample = rxGraph.GetSample(u);
        for (u32 uComponent = 0; uComponent < uComponents; ++uComponent)
            rxReader >> pfSample[uComponent];
    }
}

// The name is read only to move past it, since its length varies. Templates are filed under the
// hash in the chunk header, not under this text.
void SkipName(BodyReader& rxReader)
{
    Tevra_String xName;
    rxReader >> xName;
}

// The shared path of the file overloads. The parser is a template argument whose signature picks
// the in-memory overload from the two of the same name. xBody stays alive until that parser has
// returned.
template <bool (*Reader)(const Tevra_Chunk_Header&, const u8*, u32)>
bool ReadFromFile(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!TEVRA_VERIFY(xBody.IsRead(), "Could not read the particle template chunk"))
        return false;
    return Reader(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

// Offers a template to its table; a refused one is freed. True either way.
template <class T> bool Offer(s32 (*pfnAdd)(u32, T*), u32 uNameHash, T*& rpxTemplate)
{
    // A negative result means the table did not take the template, so it is still ours to free.
    // Otherwise it now belongs to the table.
    if (pfnAdd(uNameHash, rpxTemplate) < 0)
        TEVRA_DELETE(rpxTemplate);
    // Cleared in both cases, so the caller is not left with a pointer to a template it no longer
    // owns.
    rpxTemplate = nullptr;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_PFX::ReadParticleTemplate (FXPT)
//   Before version 10 the far fades take 100 and 200; before version 11 the frame rate is 1 and the frames neither
//   loop nor run at a rate. The angle steps come before the lighting amount in the file.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_PFX::ReadParticleTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return ReadFromFile<&Tevra_Chunk_PFX::ReadParticleTemplate>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_PFX::ReadParticleTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    s32 iVersion = rxHeader.m_iVersion;
    if (!CheckVersion(iVersion, TEVRA_CHUNK_FXPT_VERSION))
        return false;
    Tevra_InputRefusal::Verify(iVersion >= 9, "This chunk version is no longer supported outside tools.");
    if (iVersion < TEVRA_CHUNK_FXPT_OLDEST_VERSION)
        iVersion = TEVRA_CHUNK_FXPT_OLDEST_VERSION;
    const u32 uNameHash = rxHeader.GetWord(TEVRA_CHUNK_PFX_NAME_HASH_OFFSET);
    ResourceScope xScope;
    BodyReader xReader(TEVRA_CHUNK_FXPT, pucBody, uBodyBytes);
    // From here to Finish there is no early return, so the template has just two ways out: deleted
    // when Finish fails, or passed to Offer. An added return in between would leak it.
    Tevra_PFX_ParticleTemplate* pxTemplate = TEVRA_NEW Tevra_PFX_ParticleTemplate();
    if (!pxTemplate)
        return false;
    Tevra_PFX_ParticleTemplate& rxTemplate = *pxTemplate;

    SkipName(xReader);
    ReadGraph(xReader, rxTemplate.m_xColourGraph, TEVRA_GRAPH_COLOUR_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xSizeGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xRotationGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xSizeVariationGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);

    u32 uFrames = 0;
    xReader >> uFrames;
    // A particle always shows a frame: a template without one cannot be drawn.
    if (!xReader.HasFailed() &&
        !Tevra_InputRefusal::Verify(uFrames >= 1, "Particle template without texture frames - refusing it."))
        xReader.Refuse();
    // A frame count of 0 was refused just above, which makes this check false too, so no frames
    // are allocated for it.
    if (xReader.CheckCount(uFrames, TEVRA_PFX_TEXTURE_FRAME_BYTES, "texture frame count"))
    {
        if (!rxTemplate.SetNumTextureFrames(uFrames))
            xReader.Refuse();
        // The loop runs to the template's own count, not the one from the file, so it stays within
        // what SetNumTextureFrames set up. If that call failed, the stream has failed too and the
        // reads take nothing.
        for (u32 u = 0; u < rxTemplate.m_uNumTextureFrames; ++u)
        {
            Tevra_PFX_TextureFrame& rxFrame = rxTemplate.m_pxTextureFrames[u];
            xReader >> rxFrame.m_fLeftU >> rxFrame.m_fTopV >> rxFrame.m_fRightU >> rxFrame.m_fBottomV >>
                rxFrame.m_fStartTime;
        }
    }
    xReader >> rxTemplate.m_uBlendMode >> rxTemplate.m_fLife >> rxTemplate.m_fLifeVariation >>
        rxTemplate.m_fMaxTrailTime >> rxTemplate.m_fFixedAngle >> rxTemplate.m_uAngleSteps >>
        rxTemplate.m_fLightingAmount >> rxTemplate.m_fNearFadeFullDistance >> rxTemplate.m_fNearFadeZeroDistance >>
        rxTemplate.m_uFlags;
    // Nothing is assigned for an older version, so these two fields keep the values the new
    // template came with.
    if (iVersion >= TEVRA_CHUNK_FXPT_FAR_FADE_VERSION)
        xReader >> rxTemplate.m_fFarFadeFullDistance >> rxTemplate.m_fFarFadeZeroDistance;
    if (iVersion >= TEVRA_CHUNK_FXPT_FRAME_RATE_VERSION)
    {
        xReader >> rxTemplate.m_fFrameRate;
    }
    else
    {
        rxTemplate.m_fFrameRate = Tevra_PFX_ParticleTemplate::DEFAULT_FRAME_RATE;
        // This must follow the read of m_uFlags above, which would otherwise put the two bits
        // back.
        rxTemplate.m_uFlags &= ~(Tevra_PFX_ParticleTemplate::FLAG_FRAMES_LOOP |
                                 Tevra_PFX_ParticleTemplate::FLAG_FRAMES_AT_FRAME_RATE);
    }

    if (!xReader.Finish())
    {
        TEVRA_DELETE(pxTemplate);
        return false;
    }
    return Offer(&Tevra_PFX_System::AddParticleTemplate, uNameHash, pxTemplate);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_PFX::ReadSourceTemplate (FXST)
//   Before version 5 a source has no sibling.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_PFX::ReadSourceTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return ReadFromFile<&Tevra_Chunk_PFX::ReadSourceTemplate>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_PFX::ReadSourceTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    s32 iVersion = rxHeader.m_iVersion;
    if (!CheckVersion(iVersion, TEVRA_CHUNK_FXST_VERSION))
        return false;
    Tevra_InputRefusal::Verify(iVersion >= 4, "This chunk version is no longer supported outside tools.");
    if (iVersion < TEVRA_CHUNK_FXST_OLDEST_VERSION)
        iVersion = TEVRA_CHUNK_FXST_OLDEST_VERSION;
    const u32 uNameHash = rxHeader.GetWord(TEVRA_CHUNK_PFX_NAME_HASH_OFFSET);
    ResourceScope xScope;
    BodyReader xReader(TEVRA_CHUNK_FXST, pucBody, uBodyBytes);
    Tevra_PFX_SourceTemplate* pxTemplate = TEVRA_NEW Tevra_PFX_SourceTemplate();
    if (!pxTemplate)
        return false;
    Tevra_PFX_SourceTemplate& rxTemplate = *pxTemplate;

    SkipName(xReader);
    ReadGraph(xReader, rxTemplate.m_xSpeedGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xDirectionGraph, TEVRA_GRAPH_VECTOR_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xSpeedVariationGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xSpreadGraph, TEVRA_GRAPH_VECTOR_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xReleaseRateGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xEmissionProbabilityGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xAccelerationGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xTurbulenceGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);
    // The particle template is stored as read, without a check that it is loaded. Only the
    // particle limit below is tested.
    xReader >> rxTemplate.m_xGravityVector >> rxTemplate.m_uParticleTemplate >> rxTemplate.m_fDuration >>
        rxTemplate.m_fDrag >> rxTemplate.m_fRestitution >> rxTemplate.m_fMovingSourceRestitution >>
        rxTemplate.m_fFriction >> rxTemplate.m_fTimeScale >> rxTemplate.m_fInheritedVelocityFactor >>
        rxTemplate.m_fTurbulenceFrequency >> rxTemplate.m_fActivationNearDistance >>
        rxTemplate.m_fActivationFarDistance >> rxTemplate.m_fActivationDelay >> rxTemplate.m_uMaxParticles;
    // Every source built from the template makes an array of this many particles.
    if (!xReader.HasFailed() &&
        !Tevra_InputRefusal::Verify(rxTemplate.m_uMaxParticles <= TEVRA_PFX_MAX_PARTICLES_PER_SOURCE,
                                    "Source template asks for too many particles - refusing it."))
        xReader.Refuse();
    // The sibling lies between the particle limit and the flags in the file, so it has to be read
    // at this point. Reading it later would take the flags word for the sibling.
    if (iVersion >= TEVRA_CHUNK_FXST_SIBLING_VERSION)
        xReader >> rxTemplate.m_iSiblingSource;
    else
        rxTemplate.m_iSiblingSource = Tevra_PFX_SourceTemplate::NO_SIBLING;
    xReader >> rxTemplate.m_uFlags;

    if (!xReader.Finish())
    {
        TEVRA_DELETE(pxTemplate);
        return false;
    }
    return Offer(&Tevra_PFX_System::AddSourceTemplate, uNameHash, pxTemplate);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_PFX::ReadEffectTemplate (FXET)
//   A source entry whose template is not loaded yet is kept: an effect built from it gets a silent source. Flags
//   an older version did not know are cleared, and so is the sound flag without a sound record.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_PFX::ReadEffectTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return ReadFromFile<&Tevra_Chunk_PFX::ReadEffectTemplate>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_PFX::ReadEffectTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    s32 iVersion = rxHeader.m_iVersion;
    if (!CheckVersion(iVersion, TEVRA_CHUNK_FXET_VERSION))
        return false;
    Tevra_InputRefusal::Verify(iVersion >= 6, "This chunk version is no longer supported outside tools.");
    if (iVersion < TEVRA_CHUNK_FXET_OLDEST_VERSION)
        iVersion = TEVRA_CHUNK_FXET_OLDEST_VERSION;
    const u32 uNameHash = rxHeader.GetWord(TEVRA_CHUNK_PFX_NAME_HASH_OFFSET);
    ResourceScope xScope;
    BodyReader xReader(TEVRA_CHUNK_FXET, pucBody, uBodyBytes);
    Tevra_PFX_EffectTemplate* pxTemplate = TEVRA_NEW Tevra_PFX_EffectTemplate();
    if (!pxTemplate)
        return false;
    Tevra_PFX_EffectTemplate& rxTemplate = *pxTemplate;

    SkipName(xReader);
    ReadGraph(xReader, rxTemplate.m_xLightColourGraph, TEVRA_GRAPH_COLOUR_KEY_BYTES);
    ReadGraph(xReader, rxTemplate.m_xLightRadiusGraph, TEVRA_GRAPH_FLOAT_KEY_BYTES);

    u32 uSources = 0;
    xReader >> uSources;
    // The size given is the least a source entry can take, so this only bounds the allocation. The
    // entries can still run out of bytes, which is why the loop below also tests HasFailed.
    if (xReader.CheckCount(uSources, TEVRA_CHUNK_FXET_MIN_SOURCE_BYTES, "source count"))
    {
        if (!rxTemplate.SetNumSources(uSources))
            xReader.Refuse();
        for (u32 u = 0; u < rxTemplate.m_uNumSources && !xReader.HasFailed(); ++u)
        {
            Tevra_PFX_EffectSourceEntry& rxEntry = rxTemplate.m_pxSources[u];
            xReader >> rxEntry.m_uSourceTemplate;
            // An unknown source template is reported without failing the stream. The HasFailed
            // test avoids looking up a hash that was never read.
            Tevra_InputRefusal::Verify(
                xReader.HasFailed() || Tevra_PFX_System::HasSourceTemplate(rxEntry.m_uSourceTemplate),
                "Failed to find source template with hash %x", static_cast<unsigned>(rxEntry.m_uSourceTemplate));
            xReader >> rxEntry.m_xOffset >> rxEntry.m_xOrientation >> rxEntry.m_xDirection >> rxEntry.m_fStartDelay;
            // The volume takes its own bytes from the same stream, so it must be read between the
            // start delay and the attachment group.
            rxEntry.m_xVolume.Read(xReader);
            xReader >> rxEntry.m_uAttachmentGroup;
        }
    }
    xReader >> rxTemplate.m_fLifeTime;

    if (iVersion < TEVRA_CHUNK_FXET_SOUND_VERSION)
    {
        // The old sound block is passed over unread and no sound record is made, so the sound flag
        // is cleared further down.
        xReader.Skip(TEVRA_CHUNK_FXET_OLD_SOUND_BYTES);
    }
    else
    {
        u32 uSounds = 0;
        xReader >> uSounds;
        // The size of the values ahead of the sound names: 8 bytes for the two pitch limits, or 20
        // when the two radii and the volume follow them, which makes five values of 4 bytes.
        const u32 uLevelBytes = iVersion >= TEVRA_CHUNK_FXET_SOUND_RADII_VERSION ? 20 : 8;
        if (uSounds == 0)
        {
            // A count of 0 still has a block of fixed size behind it. Without this skip the flags
            // would be read from the wrong place.
            xReader.Skip(iVersion >= TEVRA_CHUNK_FXET_SOUND_RADII_VERSION ? TEVRA_CHUNK_FXET_NO_SOUND_BYTES
                                                                          : TEVRA_CHUNK_FXET_NO_SOUND_BYTES_V10);
        }
        else if (xReader.CheckCount(uLevelBytes, 1, "sound record") &&
                 xReader.CheckCount(uSounds, 4, "sound count"))
        {
            // Reached only when the level values fit and there are at least 4 bytes for each
            // sound. With 100 bytes left, at most 25 sounds get this far. The level bytes are not
            // taken off first, so the names may still run short; their reads catch that. The
            // record is hung on the template at once, and this reader does not free it separately.
            rxTemplate.m_pxSound = TEVRA_NEW Tevra_PFX_EffectSound();
            Tevra_PFX_EffectSound* pxSound = rxTemplate.m_pxSound;
            if (!pxSound || !pxSound->SetCount(uSounds))
            {
                xReader.Refuse();
            }
            else
            {
                xReader >> pxSound->m_fPitchMin >> pxSound->m_fPitchMax;
                if (iVersion >= TEVRA_CHUNK_FXET_SOUND_RADII_VERSION)
                    xReader >> pxSound->m_fInnerRadius >> pxSound->m_fOuterRadius >> pxSound->m_fVolume;
                for (u32 u = 0; u < uSounds && !xReader.HasFailed(); ++u)
                {
                    Tevra_String xSoundName;
                    xReader >> xSoundName;
                    // Only the hash of each name is kept. If the name was cut short, the loop ends
                    // after this store and Finish refuses the whole template.
                    pxSound->m_puNameHashes[u] = Tevra_HashName(xSoundName.GetText());
                }
            }
        }
    }

    xReader >> rxTemplate.m_uFlags;
    // This depends on the sound section having been handled already, as m_pxSound tells whether a
    // record was made. Both it and the version masks below must come after the flags are read.
    if (!rxTemplate.m_pxSound)
        rxTemplate.m_uFlags &= ~u32(Tevra_PFX_EffectTemplate::FLAG_SOUND);
    if (iVersion < TEVRA_CHUNK_FXET_LATE_GROUP_VERSION)
        rxTemplate.m_uFlags &= ~u32(Tevra_PFX_EffectTemplate::FLAG_LATE_GROUP);
    if (iVersion < TEVRA_CHUNK_FXET_PARTICLE_PHOTONS_VERSION)
        rxTemplate.m_uFlags &= ~u32(Tevra_PFX_EffectTemplate::FLAG_PHOTON_PER_PARTICLE);
    if (iVersion >= TEVRA_CHUNK_FXET_TRAILER_VERSION)
    {
        u32 uRecords = 0;
        xReader >> uRecords;
        // The records are not used, but they have to be stepped over for Finish to find the body
        // fully read. The check also keeps the product in the skip from wrapping.
        if (xReader.CheckCount(uRecords, TEVRA_CHUNK_FXET_TRAILER_RECORD_BYTES, "trailing record count"))
            xReader.Skip(uRecords * TEVRA_CHUNK_FXET_TRAILER_RECORD_BYTES);
    }

    if (!xReader.Finish())
    {
        TEVRA_DELETE(pxTemplate);
        return false;
    }
    return Offer(&Tevra_PFX_System::AddEffectTemplate, uNameHash, pxTemplate);
}

void Tevra_Chunk_PFX::RegisterReaders(bool bRegister)
{
    // The reader names are overloaded, and the declared type of these locals selects the file
    // handle versions. The names could not be written straight into the conditionals below, where
    // nothing would say which overload is meant. With bRegister false, null is passed for each
    // chunk type.
    const Tevra_Chunk_Reader pfnParticles = &ReadParticleTemplate;
    const Tevra_Chunk_Reader pfnSources = &ReadSourceTemplate;
    const Tevra_Chunk_Reader pfnEffects = &ReadEffectTemplate;
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FXPT, bRegister ? pfnParticles : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FXST, bRegister ? pfnSources : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FXET, bRegister ? pfnEffects : nullptr);
}
