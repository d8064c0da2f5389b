/*
 * Builds one particle, source or effect template from parsed description lines and writes it as a
 * chunk. Begin picks the kind, resets that kind's template and reads the block line's keys; Field
 * then takes one line at a time and adds graphs, frames, emitters or sounds; End hands the result
 * to the matching writer in Tevra_PFXChunks. The kind, version, hash and template are members that
 * carry over between these calls, so Begin must come first. Failures return false with a message
 * in rxError, and defaults stay in place for whatever a description leaves out.
 */
#include "tools/ContentWriter/Tevra_PFXDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
// Accepts the text when the whole of it is one finite number: "1.5" passes, while "1.5x", "inf"
// and an empty text fail. rfValue is left alone on failure, so a default in it survives.
bool ParseFloat(const std::string& xText, f32& rfValue)
{
    if (xText.empty())
        return false;
    char* pcEnd = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise be taken for this call's.
    errno = 0;
    const f64 fValue = std::strtod(xText.c_str(), &pcEnd);
    if (errno != 0 || !pcEnd || *pcEnd != '\0' || !std::isfinite(fValue))
        return false;
    rfValue = static_cast<f32>(fValue);
    return true;
}

// Reads the whole text as one integer. Unlike ParseFloat it can change ruValue even when it fails,
// so callers pass a local.
bool ParseInteger(const std::string& xText, u64& ruValue)
{
    if (xText.empty())
        return false;
    char* pcEnd = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16 and "010" is 8. A leading minus goes through the
    // signed parser and is kept as its 64-bit pattern, which Keys::Integer narrows back, so "-1"
    // reaches an s32 as -1.
    ruValue = xText[0] == '-' ? static_cast<u64>(std::strtoll(xText.c_str(), &pcEnd, 0))
                              : std::strtoull(xText.c_str(), &pcEnd, 0);
    return errno == 0 && pcEnd && *pcEnd == '\0';
}

// A comma-separated list of floats.
bool ParseList(const std::string& xText, std::vector<f32>& rxValues)
{
    // "1,2,3" gives three values. "1,,2" fails on its empty middle part, and an empty text fails
    // for want of a value. Values are appended, so the caller starts with an empty vector, and
    // those read before a bad part stay in it.
    std::istringstream xList(xText);
    std::string xPart;
    while (std::getline(xList, xPart, ','))
    {
        f32 fValue = 0.0f;
        if (!ParseFloat(xPart, fValue))
            return false;
        rxValues.push_back(fValue);
    }
    return !rxValues.empty();
}

// Typed access to one line's key=value pairs. A missing optional key returns true and leaves the
// target at its default, so calls can be chained with && and stop at the first bad key, which is
// the one the error names.
class Keys
{
public:
    Keys(const Tevra_DescriptionLine& rxLine, std::string& rxError) : m_rxLine(rxLine), m_rxError(rxError) {}

    bool Float(const char* pcKey, f32& rfValue)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        if (xFound == m_rxLine.xKeys.end())
            return true;
        return ParseFloat(xFound->second, rfValue) || Fail(pcKey);
    }
    // Parses into a 64-bit local and then casts, so one template serves signed and unsigned
    // targets and a bad text leaves rValue untouched. "-1" gives 4294967295 in a u32.
    template <class T> bool Integer(const char* pcKey, T& rValue)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        if (xFound == m_rxLine.xKeys.end())
            return true;
        u64 uValue = 0;
        if (!ParseInteger(xFound->second, uValue))
            return Fail(pcKey);
        rValue = static_cast<T>(uValue);
        return true;
    }
    bool Vector(const char* pcKey, Tevra_Vector_3& rxValue)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        if (xFound == m_rxLine.xKeys.end())
            return true;
        std::vector<f32> xValues;
        // Exactly three values are needed; "0,-9.8" is refused and the vector keeps what it had.
        if (!ParseList(xFound->second, xValues) || xValues.size() != 3)
            return Fail(pcKey);
        rxValue = {xValues[0], xValues[1], xValues[2]};
        return true;
    }
    bool Text(const char* pcKey, std::string& rxValue, bool bRequired)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        // The one accessor that can insist on a key: its absence is an error when bRequired is
        // set, and otherwise leaves the default in rxValue.
        if (xFound == m_rxLine.xKeys.end())
            return !bRequired || Fail(pcKey);
        rxValue = xFound->second;
        return true;
    }

private:
    // Returns false so that a caller can set the message and fail in one expression, as in "parse
    // || Fail(key)".
    bool Fail(const char* pcKey)
    {
        m_rxError = std::string("bad or missing ") + pcKey;
        return false;
    }

    // Both are borrowed, so a Keys must not outlive the line and the error string it was made
    // from.
    const Tevra_DescriptionLine& m_rxLine;
    std::string& m_rxError;
};

// A graph line: the samples after the word, a whole number of samples of uComponents floats.
bool ReadGraph(const Tevra_DescriptionLine& rxLine, u32 uComponents, Tevra_PFXChunks::Graph& rxGraph,
               std::string& rxError)
{
    std::vector<f32> xSamples;
    // Word 0 is the field's name, so the samples start at 1.
    for (std::size_t u = 1; u < rxLine.xWords.size(); ++u)
    {
        f32 fValue = 0.0f;
        if (!ParseFloat(rxLine.xWords[u], fValue))
        {
            rxError = "bad sample '" + rxLine.xWords[u] + "'";
            return false;
        }
        xSamples.push_back(fValue);
    }
    // With 4 floats a sample, 8 floats make two samples and 6 are refused. This keeps WriteGraph,
    // which rounds down to whole samples, from dropping the tail.
    if (xSamples.empty() || xSamples.size() % uComponents)
    {
        rxError = rxLine.xWords[0] + " takes samples of " + std::to_string(uComponents) + " floats";
        return false;
    }
    // Replaces the whole graph, so a second line for the same field overrides the first instead of
    // adding to it, and the form goes back to the default one with flags.
    rxGraph = Tevra_PFXChunks::Graph::Of(xSamples);
    return true;
}

bool VolumeType(const std::string& xName, u32& ruType)
{
    // The position in this table is the type number that goes into the file, so the order must
    // follow Tevra_PFX_Volume's types and there must be a name for each number below NUM_TYPES.
    static const char* const s_apcNames[] = {"point", "box", "sphere", "ellipsoid"};
    for (u32 u = 0; u < Tevra_PFX_Volume::NUM_TYPES; ++u)
        if (xName == s_apcNames[u])
        {
            ruType = u;
            return true;
        }
    return false;
}
} // namespace

// The words that may open a block. Begin treats a word other than "particle" and "source" as an
// effect, so this test has to come before it.
bool Tevra_PFXDescription::IsBlock(const std::string& xWord)
{
    return xWord == "particle" || xWord == "source" || xWord == "effect";
}

// Starts a block. The line must have at least one word, as the first is read unchecked. On failure
// the template may be partly filled, and a later Begin of the same kind resets it.
bool Tevra_PFXDescription::Begin(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    Keys xKeys(rxLine, rxError);
    const std::string& rxWord = rxLine.xWords[0];
    // Cleared per block, so that neither the frame state nor a forced hash of the previous block
    // carries over.
    m_bFramesGiven = false;
    m_uHash = 0;
    if (rxWord == "particle")
    {
        m_eKind = KIND_PARTICLE;
        m_xParticle = Tevra_PFXChunks::ParticleTemplate();
        // The default must be in place before the keys are read, since the "version" key
        // overwrites it when the description asks for another layout.
        m_iVersion = TEVRA_CHUNK_FXPT_VERSION;
        Tevra_PFXChunks::ParticleTemplate& rxT = m_xParticle;
        return xKeys.Text("name", rxT.xName, true) && xKeys.Integer("version", m_iVersion) &&
               xKeys.Integer("hash", m_uHash) && xKeys.Integer("blend", rxT.uBlendMode) &&
               xKeys.Float("life", rxT.fLife) &&
               xKeys.Float("lifevariation", rxT.fLifeVariation) && xKeys.Float("trail", rxT.fMaxTrailTime) &&
               xKeys.Float("angle", rxT.fFixedAngle) && xKeys.Integer("steps", rxT.uAngleSteps) &&
               xKeys.Float("lighting", rxT.fLightingAmount) && xKeys.Float("nearfull", rxT.fNearFadeFull) &&
               xKeys.Float("nearzero", rxT.fNearFadeZero) && xKeys.Float("farfull", rxT.fFarFadeFull) &&
               xKeys.Float("farzero", rxT.fFarFadeZero) && xKeys.Float("framerate", rxT.fFrameRate) &&
               xKeys.Integer("flags", rxT.uFlags);
    }
    if (rxWord == "source")
    {
        m_eKind = KIND_SOURCE;
        m_xSource = Tevra_PFXChunks::SourceTemplate();
        m_iVersion = TEVRA_CHUNK_FXST_VERSION;
        Tevra_PFXChunks::SourceTemplate& rxT = m_xSource;
        // A source must name its particle template as well as itself, because the chunk stores a
        // reference to it.
        return xKeys.Text("name", rxT.xName, true) && xKeys.Text("particle", rxT.xParticleTemplate, true) &&
               xKeys.Integer("version", m_iVersion) && xKeys.Float("duration", rxT.fDuration) &&
               xKeys.Float("drag", rxT.fDrag) && xKeys.Float("restitution", rxT.fRestitution) &&
               xKeys.Float("movingrestitution", rxT.fMovingSourceRestitution) &&
               xKeys.Float("friction", rxT.fFriction) && xKeys.Float("timescale", rxT.fTimeScale) &&
               xKeys.Float("inherit", rxT.fInheritedVelocity) &&
               xKeys.Float("turbulencefrequency", rxT.fTurbulenceFrequency) &&
               xKeys.Float("near", rxT.fActivationNear) && xKeys.Float("far", rxT.fActivationFar) &&
               xKeys.Float("delay", rxT.fActivationDelay) && xKeys.Integer("max", rxT.uMaxParticles) &&
               xKeys.Integer("sibling", rxT.iSiblingSource) && xKeys.Integer("flags", rxT.uFlags) &&
               xKeys.Vector("gravity", rxT.xGravity);
    }
    // Reached for "effect", the remaining block word.
    m_eKind = KIND_EFFECT;
    m_xEffect = Tevra_PFXChunks::EffectTemplate();
    m_iVersion = TEVRA_CHUNK_FXET_VERSION;
    Tevra_PFXChunks::EffectTemplate& rxT = m_xEffect;
    return xKeys.Text("name", rxT.xName, true) && xKeys.Integer("version", m_iVersion) &&
           xKeys.Integer("hash", m_uHash) && xKeys.Float("life", rxT.fLifeTime) && xKeys.Integer("flags", rxT.uFlags);
}

// Adds one line to the block opened by Begin. The same word can be valid in one kind and unknown
// in another: "size" is a graph in a particle block and an unknown field in a source block.
bool Tevra_PFXDescription::Field(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    if (rxLine.xWords.empty())
    {
        rxError = "expected a field";
        return false;
    }
    const std::string& rxWord = rxLine.xWords[0];
    Keys xKeys(rxLine, rxError);
    if (m_eKind == KIND_PARTICLE)
    {
        Tevra_PFXChunks::ParticleTemplate& rxT = m_xParticle;
        if (rxWord == "colour")
            return ReadGraph(rxLine, 4, rxT.xColour, rxError);
        if (rxWord == "size")
            return ReadGraph(rxLine, 1, rxT.xSize, rxError);
        if (rxWord == "rotation")
            return ReadGraph(rxLine, 1, rxT.xRotation, rxError);
        if (rxWord == "sizevariation")
            return ReadGraph(rxLine, 1, rxT.xSizeVariation, rxError);
        if (rxWord == "frame")
        {
            // The values are gathered first and stored once the five are good, so a bad one leaves
            // the frame list as it was. The expected 6 words are the field name and five numbers.
            f32 afValues[5] = {};
            if (rxLine.xWords.size() != 6)
            {
                rxError = "frame LEFT TOP RIGHT BOTTOM START";
                return false;
            }
            for (u32 u = 0; u < 5; ++u)
                if (!ParseFloat(rxLine.xWords[u + 1], afValues[u]))
                {
                    rxError = "bad frame value";
                    return false;
                }
            // A new template already holds one full-texture frame. The first frame line removes
            // it, and later lines append, so two frame lines give two frames and none leaves the
            // default.
            if (!m_bFramesGiven)
                rxT.xFrames.clear();
            m_bFramesGiven = true;
            rxT.xFrames.push_back({afValues[0], afValues[1], afValues[2], afValues[3], afValues[4]});
            return true;
        }
    }
    else if (m_eKind == KIND_SOURCE)
    {
        // Pairs a field word with its sample width and a pointer to the member it fills. The
        // pointer names a member, not an object, so the static table can serve whichever source is
        // being built.
        struct GraphField
        {
            const char* pcWord;
            u32 uComponents;
            Tevra_PFXChunks::Graph Tevra_PFXChunks::SourceTemplate::*pxGraph;
        };
        // The widths here must equal those WriteSourceTemplate passes to WriteGraph; with
        // "direction" read as 3 and written as another number, the samples would be cut at the
        // wrong places.
        static const GraphField s_axGraphs[] = {
            {"speed", 1, &Tevra_PFXChunks::SourceTemplate::xSpeed},
            {"direction", 3, &Tevra_PFXChunks::SourceTemplate::xDirection},
            {"speedvariation", 1, &Tevra_PFXChunks::SourceTemplate::xSpeedVariation},
            {"spread", 3, &Tevra_PFXChunks::SourceTemplate::xSpread},
            {"rate", 1, &Tevra_PFXChunks::SourceTemplate::xReleaseRate},
            {"probability", 1, &Tevra_PFXChunks::SourceTemplate::xEmissionProbability},
            {"acceleration", 1, &Tevra_PFXChunks::SourceTemplate::xAcceleration},
            {"turbulence", 1, &Tevra_PFXChunks::SourceTemplate::xTurbulence},
        };
        for (const GraphField& rxField : s_axGraphs)
            if (rxWord == rxField.pcWord)
                return ReadGraph(rxLine, rxField.uComponents, m_xSource.*rxField.pxGraph, rxError);
    }
    else
    {
        Tevra_PFXChunks::EffectTemplate& rxT = m_xEffect;
        if (rxWord == "lightcolour")
            return ReadGraph(rxLine, 4, rxT.xLightColour, rxError);
        if (rxWord == "lightradius")
            return ReadGraph(rxLine, 1, rxT.xLightRadius, rxError);
        if (rxWord == "emitter")
        {
            // Built in a local and added to the effect after the last check, so a refused line
            // leaves no partial emitter. There is no key for the orientation, which keeps
            // Tevra_Matrix's initial value.
            Tevra_PFXChunks::EffectSource xSource;
            std::string xVolume = "point";
            if (!xKeys.Text("source", xSource.xSourceTemplate, true) || !xKeys.Vector("offset", xSource.xOffset) ||
                !xKeys.Vector("direction", xSource.xDirection) || !xKeys.Float("delay", xSource.fStartDelay) ||
                !xKeys.Integer("group", xSource.uAttachmentGroup) || !xKeys.Text("volume", xVolume, false) ||
                !xKeys.Integer("volumeflags", xSource.xVolume.m_uFlags))
                return false;
            // The type has to be known before the size is read, as it sets how many floats are
            // wanted.
            if (!VolumeType(xVolume, xSource.xVolume.m_uType))
            {
                rxError = "volume is point, box, sphere or ellipsoid";
                return false;
            }
            const u32 uCount = Tevra_PFX_Volume::GetDataCount(xSource.xVolume.m_uType);
            std::vector<f32> xSize;
            const auto xFound = rxLine.xKeys.find("size");
            // The order of the tests matters: the key is looked at when the type has data, and its
            // text is parsed once it is known to exist. A type without data needs no "size" and
            // ignores one that is given.
            if (uCount && (xFound == rxLine.xKeys.end() || !ParseList(xFound->second, xSize) || xSize.size() != uCount))
            {
                rxError = "size takes " + std::to_string(uCount) + " floats for a " + xVolume;
                return false;
            }
            for (u32 u = 0; u < uCount; ++u)
                xSource.xVolume.m_afData[u] = xSize[u];
            rxT.xSources.push_back(xSource);
            return true;
        }
        if (rxWord == "sound")
        {
            // The first sound line creates the sound and later ones share it. Each adds a name,
            // while the numbers belong to the whole list: with "pitchmin" 0.9 on the first line
            // and "volume" 0.5 on the second, both names get both settings.
            if (!rxT.xSound)
                rxT.xSound.emplace();
            Tevra_PFXChunks::EffectSound& rxSound = *rxT.xSound;
            std::string xName;
            if (!xKeys.Text("name", xName, true) || !xKeys.Float("pitchmin", rxSound.fPitchMin) ||
                !xKeys.Float("pitchmax", rxSound.fPitchMax) || !xKeys.Float("inner", rxSound.fInnerRadius) ||
                !xKeys.Float("outer", rxSound.fOuterRadius) || !xKeys.Float("volume", rxSound.fVolume))
                return false;
            // Added once the keys are good. If the first line fails, the sound exists without
            // names, which WriteEffectTemplate writes as no sound.
            rxSound.xNames.push_back(xName);
            return true;
        }
    }
    // A recognised field has returned by now, so what arrives here matched no word of the current
    // kind.
    rxError = "unknown field '" + rxWord + "'";
    return false;
}

// Writes the chunk of the kind set by the last Begin. The template is not cleared, so a second
// call would write the same chunk again.
void Tevra_PFXDescription::End(Tevra_ChunkWriter& rxWriter)
{
    switch (m_eKind)
    {
    case KIND_PARTICLE:
        Tevra_PFXChunks::WriteParticleTemplate(rxWriter, m_xParticle, m_iVersion, m_uHash);
        break;
    case KIND_SOURCE:
        // No hash is passed, as a source block reads no "hash" key; the chunk goes under its
        // name's hash.
        Tevra_PFXChunks::WriteSourceTemplate(rxWriter, m_xSource, m_iVersion);
        break;
    case KIND_EFFECT:
        Tevra_PFXChunks::WriteEffectTemplate(rxWriter, m_xEffect, m_iVersion, m_uHash);
        break;
    }
}
