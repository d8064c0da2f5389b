/*
 * Builds a cutscene from the parsed lines of a description and writes it out as chunks. Begin
 * starts a fresh record from the opening line, Field adds one skin, animation, actor, attachment,
 * track or event for each further line, and End checks the result and writes it. The calls must
 * come in that order, and the lines are order-dependent too: an attachment or track joins the
 * actor added last. Each step returns false with a message in rxError when a line is wrong, and
 * that string must be empty when a step starts.
 */
#include "tools/ContentWriter/Tevra_CutsceneDescription.h"

#include "tools/ContentWriter/Tevra_RenderContent.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Cutscene/Tevra_CutsceneChunkFormat.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
// Radians in one degree: a field of view of 90 becomes about 1.5708.
constexpr f32 CUTSCENE_DESCRIPTION_DEGREES = 3.14159265f / 180.0f;

// The keys of one line, each read once and checked; a bad value sets the error.
class CutsceneKeys
{
public:
    // Keeps references only, so the line and the error string must outlive this object. The error
    // must be empty at this point: a missing optional key reports success by testing that it is
    // empty, so an older message would make good lines fail.
    CutsceneKeys(const Tevra_DescriptionLine& rxLine, std::string& rxError) : m_rxLine(rxLine), m_rxError(rxError) {}

    bool Has(const char* pcKey) const { return m_rxLine.xKeys.count(pcKey) != 0; }
    // A missing optional key succeeds and leaves rxValue alone, so callers set their defaults
    // first. Only a missing required key fails, through the message Find sets.
    bool Text(const char* pcKey, std::string& rxValue, bool bRequired = false)
    {
        const std::string* pxText = Find(pcKey, bRequired);
        if (pxText)
            rxValue = *pxText;
        return m_rxError.empty();
    }
    bool Float(const char* pcKey, f32& rfValue)
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        // strtof sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would reject a good number. The test below needs the whole text used up:
        // "1.5x" stops at the x and is refused, as is "1e99", which does not fit a float.
        errno = 0;
        char* pcEnd = nullptr;
        const f32 fValue = std::strtof(pxText->c_str(), &pcEnd);
        if (pxText->empty() || *pcEnd != '\0' || errno != 0)
            return Bad(pcKey);
        rfValue = fValue;
        return true;
    }
    bool Integer(const char* pcKey, u32& ruValue)
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        return ParseWord(*pxText, ruValue) || Bad(pcKey);
    }
    bool Signed(const char* pcKey, s32& riValue)
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        errno = 0;
        char* pcEnd = nullptr;
        // Parsed wider than the result so that a number beyond 32 bits is refused and not cut.
        // Base 0 takes decimal and 0x forms, and a leading zero means octal: "010" is 8.
        const long long iValue = std::strtoll(pxText->c_str(), &pcEnd, 0);
        if (pxText->empty() || *pcEnd != '\0' || errno != 0 || iValue < INT32_MIN || iValue > INT32_MAX)
            return Bad(pcKey);
        riValue = static_cast<s32>(iValue);
        return true;
    }
    // Floats separated by commas, groups by semicolons.
    bool Floats(const char* pcKey, std::vector<f32>& rxValues, char cSeparator = ',')
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        std::string xText = *pxText;
        // Groups are flattened before splitting: "1,2,3;4,5,6" gives six values in a row. The
        // grouping itself is not checked here, so callers test the number of values.
        for (char& rc : xText)
            if (rc == ';')
                rc = ',';
        std::istringstream xList(xText);
        std::string xPart;
        // A blank part is an error, so "1,,2" fails, but one separator at the end leaves no
        // further part and "1,2," gives two values. Values are appended to the caller's vector,
        // and those before a bad part stay in it.
        while (std::getline(xList, xPart, cSeparator))
        {
            errno = 0;
            char* pcEnd = nullptr;
            const f32 fValue = std::strtof(xPart.c_str(), &pcEnd);
            if (xPart.empty() || *pcEnd != '\0' || errno != 0)
                return Bad(pcKey);
            rxValues.push_back(fValue);
        }
        // A key given with an empty text never enters the loop and is refused here.
        return !rxValues.empty() || Bad(pcKey);
    }
    bool Integers(const char* pcKey, std::vector<u32>& rxValues)
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        std::istringstream xList(*pxText);
        std::string xPart;
        while (std::getline(xList, xPart, ','))
        {
            u32 uValue = 0;
            if (!ParseWord(xPart, uValue))
                return Bad(pcKey);
            rxValues.push_back(uValue);
        }
        return !rxValues.empty() || Bad(pcKey);
    }

private:
    // Accepts a whole unsigned number of at most 0xFFFFFFFF and leaves ruValue alone on failure.
    // The caller adds the message.
    static bool ParseWord(const std::string& xText, u32& ruValue)
    {
        errno = 0;
        char* pcEnd = nullptr;
        const unsigned long long uValue = std::strtoull(xText.c_str(), &pcEnd, 0);
        // strtoull accepts a minus sign and wraps the value round, so "-18446744073709551615"
        // would come out as 1. The range test cannot see that, hence the look at the first
        // character.
        if (xText.empty() || *pcEnd != '\0' || errno != 0 || uValue > 0xFFFFFFFFull || xText[0] == '-')
            return false;
        ruValue = static_cast<u32>(uValue);
        return true;
    }
    // Returns a pointer into the line's own map, or null when the key is absent. Null is an error
    // only for a required key, so callers must look at the error string to tell the two cases
    // apart.
    const std::string* Find(const char* pcKey, bool bRequired)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        if (xFound != m_rxLine.xKeys.end())
            return &xFound->second;
        if (bRequired)
            m_rxError = std::string(m_rxLine.xWords.empty() ? "" : m_rxLine.xWords[0]) + ": " + pcKey + "= is needed";
        return nullptr;
    }
    // Returns false in every case so that a caller can set the message and fail in one expression.
    // The message starts with the line's first word, as in "actor: bad fov".
    bool Bad(const char* pcKey)
    {
        m_rxError = std::string(m_rxLine.xWords.empty() ? "" : m_rxLine.xWords[0]) + ": bad " + pcKey;
        return false;
    }

    const Tevra_DescriptionLine& m_rxLine;
    std::string& m_rxError;
};

// The position in the table is the type number, so the names must stay in the order of the TCET_
// values and there must be one for each: a missing entry would be a null pointer in the
// comparison. A number in range is taken as well, so "fade", "10" and "0xA" all give 10. Anything
// else gives -1.
s32 CutsceneEventKind(const std::string& xName)
{
    static const char* const s_apcNames[TCET_NumberOfTypes] = {
        "primaryanimation", "timescale", "fieldofview", "secondaryanimation", "sendmessages", "loopback",
        "activateattachment", "deactivateattachment", "reserved8", "beam", "fade", "restartattachment",
        "depthoffield", "reserved13", "textureanimation", "subtitle", "reserved16", "cameracut", "cameratarget"};
    for (s32 i = 0; i < TCET_NumberOfTypes; ++i)
        if (xName == s_apcNames[i])
            return i;
    char* pcEnd = nullptr;
    const long iKind = std::strtol(xName.c_str(), &pcEnd, 0);
    return (!xName.empty() && *pcEnd == '\0' && iKind >= 0 && iKind < TCET_NumberOfTypes) ? static_cast<s32>(iKind) : -1;
}

// Also accepts a number, but unlike the event version does not limit it: "7" comes back as 7. The
// caller has to check the range, as Field does.
s32 CutsceneActorKind(const std::string& xName)
{
    static const char* const s_apcNames[] = {"camera", "marker", "character", "prop"};
    for (s32 i = 0; i < 4; ++i)
        if (xName == s_apcNames[i])
            return i;
    char* pcEnd = nullptr;
    const long iKind = std::strtol(xName.c_str(), &pcEnd, 0);
    return (!xName.empty() && *pcEnd == '\0') ? static_cast<s32>(iKind) : -1;
}

// Takes names only; a number gives -1. The table must have an entry for each value below
// NUMBER_OF_TYPES, in the same order.
s32 CutsceneAttachmentKind(const std::string& xName)
{
    static const char* const s_apcNames[] = {"childanimation", "shape", "actor", "entity", "corona", "effect"};
    for (s32 i = 0; i < Tevra_CutsceneAttachmentRecord::NUMBER_OF_TYPES; ++i)
        if (xName == s_apcNames[i])
            return i;
    return -1;
}
} // namespace

// Lays out the controller's entity record as bytes: version, name, then flags from version 1, time
// from version 4 and options from version 5. Version 3 thus ends after the flags.
std::vector<u8> Tevra_CutsceneDescription::WriteControllerRecord(s32 iVersion, const std::string& xName, u32 uFlags,
                                                                 f32 fTime, u32 uOptions)
{
    std::vector<u8> xRecord;
    // Shifting out the low byte first gives the same little-endian bytes on any host.
    auto Word = [&](u32 uWord) {
        for (u32 u = 0; u < 4; ++u)
            xRecord.push_back(static_cast<u8>(uWord >> (8 * u)));
    };
    Word(static_cast<u32>(iVersion));
    // An empty name is one fixed word and skips the padding below; it goes out as the bytes 00 FF
    // FF 00.
    if (xName.empty())
        Word(0x00FFFF00u);
    else
    {
        xRecord.insert(xRecord.end(), xName.begin(), xName.end());
        // The loop body runs before its test, so at least one zero ends the name even when its
        // length is a multiple of four: "abc" takes 4 bytes and "abcd" takes 8. The record starts
        // with a whole word, so its total size gives the alignment.
        do
            xRecord.push_back(0);
        while (xRecord.size() % 4 != 0);
    }
    if (iVersion >= 1)
        Word(uFlags);
    if (iVersion >= 4)
    {
        u32 uTime = 0;
        std::memcpy(&uTime, &fTime, 4);
        Word(uTime);
    }
    if (iVersion >= 5)
        Word(uOptions);
    return xRecord;
}

bool Tevra_CutsceneDescription::Begin(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    m_xRecord = Tevra_CutsceneRecord();
    m_xRecord.m_uFlags = 0;
    m_xRecord.m_uStaticMessageBlock = 0xFFFF;
    CutsceneKeys xKeys(rxLine, rxError);
    u32 uVersion = TEVRA_CHUNK_CUTSCENE_VERSION;
    // Read as 32 bits although the record keeps 16, so that the range check can refuse 0x10000
    // before the cast below would turn it into 0.
    u32 uBlock = 0xFFFF;
    // The chain stops at the first bad key, so the message names that key. Keys that are absent
    // keep the defaults set above.
    if (!xKeys.Text("name", m_xRecord.m_xName, true) || !xKeys.Float("duration", m_xRecord.m_fDuration) ||
        !xKeys.Integer("flags", m_xRecord.m_uFlags) || !xKeys.Float("start", m_xRecord.m_fStartTime) ||
        !xKeys.Float("volume", m_xRecord.m_fVolume) || !xKeys.Text("soundtrack", m_xRecord.m_xSoundTrackName) ||
        !xKeys.Integer("block", uBlock) || !xKeys.Signed("type", m_xRecord.m_iType) ||
        !xKeys.Integer("version", uVersion) || !xKeys.Integer("controller", m_uController) ||
        !xKeys.Integer("controllerflags", m_uControllerFlags) || !xKeys.Integer("controllerversion", m_uControllerVersion) ||
        !xKeys.Integer("options", m_uOptions) || !xKeys.Float("time", m_fControllerTime))
        return false;
    if (uVersion < static_cast<u32>(TEVRA_CHUNK_CUTSCENE_OLDEST_VERSION) || uVersion > static_cast<u32>(TEVRA_CHUNK_CUTSCENE_VERSION) ||
        m_uControllerVersion > 6 || uBlock > 0xFFFF)
    {
        rxError = "cutscene: version, controllerversion or block out of range";
        return false;
    }
    m_iVersion = static_cast<s32>(uVersion);
    m_xRecord.m_uStaticMessageBlock = static_cast<u16>(uBlock);
    m_xRecord.m_uNameHash = Tevra_HashName(m_xRecord.m_xName.c_str());
    return true;
}

// Picks the kind of line by its first word. In each branch the values are read into locals and
// checked first, and the record changes only after the last check, so a refused line adds nothing.
bool Tevra_CutsceneDescription::Field(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    CutsceneKeys xKeys(rxLine, rxError);
    const std::string xWord = rxLine.xWords.empty() ? std::string() : rxLine.xWords[0];
    if (xWord == "skin" || xWord == "animation")
    {
        std::string xName;
        std::string xFile;
        if (!xKeys.Text("name", xName, true) || !xKeys.Text("file", xFile))
            return false;
        const bool bSkin = xWord == "skin";
        Tevra_CutsceneNameList& rxNames = m_xRecord.m_axNameLists[bSkin ? Tevra_CutsceneRecord::SKIN_NAMES : Tevra_CutsceneRecord::ANIMATION_NAMES];
        Tevra_CutsceneNameList& rxFiles = m_xRecord.m_axNameLists[bSkin ? Tevra_CutsceneRecord::SKIN_FILES : Tevra_CutsceneRecord::ANIMATION_FILES];
        rxNames.m_xNames.push_back(xName);
        // Names and files are parallel lists joined by their index. The file list is grown to the
        // length of the name list even when no file is given, so a skin without a file leaves a
        // blank and the next one still lands beside its own name.
        rxFiles.m_xNames.resize(rxNames.m_xNames.size());
        rxFiles.m_xNames.back() = xFile;
        return true;
    }
    if (xWord == "actor")
    {
        std::string xType;
        Tevra_CutsceneActorRecord xActor;
        f32 fDegrees = 0.0f;
        std::string xShape;
        if (!xKeys.Text("type", xType, true) || !xKeys.Text("name", xActor.m_xName, true) ||
            !xKeys.Integer("guid", xActor.m_uGUID) || !xKeys.Integer("linked", xActor.m_uLinkedEntityGUID) ||
            !xKeys.Integer("flags", xActor.m_uFlags) || !xKeys.Text("target", xActor.m_xTargetName) ||
            !xKeys.Float("fov", fDegrees) || !xKeys.Signed("skin", xActor.m_iSkinIndex) ||
            !xKeys.Signed("animation", xActor.m_iAnimationIndex) || !xKeys.Integer("animflags", xActor.m_uAnimationFlags) ||
            !xKeys.Float("tween", xActor.m_fTweenTime) || !xKeys.Integer("render", xActor.m_uRenderFlags) ||
            !xKeys.Text("shape", xShape) || !xKeys.Integer("propflags", xActor.m_uPropFlags))
            return false;
        xActor.m_iType = CutsceneActorKind(xType);
        // Catches both the -1 of an unknown name and a number outside the known types.
        if (xActor.m_iType < 0 || xActor.m_iType >= Tevra_CutsceneActorRecord::NUMBER_OF_TYPES)
        {
            rxError = "actor: type is camera, marker, character or prop";
            return false;
        }
        xActor.m_fFieldOfView = fDegrees * CUTSCENE_DESCRIPTION_DEGREES;
        if (!xShape.empty())
            xActor.m_uShapeID = Tevra_HashName(xShape.c_str());
        m_xRecord.m_xActors.push_back(xActor);
        // The chunk headers are written from this declared count and not from the list, so it must
        // be renewed whenever an actor is added. The track, attachment and event counts below
        // follow the same rule.
        m_xRecord.m_uNumberOfActors = static_cast<u32>(m_xRecord.m_xActors.size());
        return true;
    }
    if (xWord == "attachment")
    {
        // Only the character form of the actor chunk stores a number of attachments, so other
        // actors cannot take one.
        if (m_xRecord.m_xActors.empty() || m_xRecord.m_xActors.back().m_iType != Tevra_CutsceneActorRecord::CHARACTER)
        {
            rxError = "attachment: a character actor comes first";
            return false;
        }
        std::string xType;
        std::string xShape;
        std::string xEffect;
        std::string xTexture;
        std::vector<f32> xColour;
        Tevra_CutsceneAttachmentRecord xAttachment;
        if (!xKeys.Text("type", xType, true) || !xKeys.Text("marker", xAttachment.m_xMarkerName, true) ||
            !xKeys.Text("name", xAttachment.m_xName) || !xKeys.Integer("id", xAttachment.m_uID) ||
            !xKeys.Integer("flags", xAttachment.m_uFlags) || !xKeys.Signed("skin", xAttachment.m_iSkinIndex) ||
            !xKeys.Signed("animation", xAttachment.m_iAnimationIndex) || !xKeys.Text("shape", xShape) ||
            !xKeys.Text("link", xAttachment.m_xLinkName) || !xKeys.Integer("entity", xAttachment.m_uEntityGUID) ||
            !xKeys.Floats("colour", xColour) || !xKeys.Float("size", xAttachment.m_fSize) ||
            !xKeys.Integer("coronaflags", xAttachment.m_uCoronaFlags) ||
            !xKeys.Text("texture", xTexture) || !xKeys.Text("effect", xEffect))
            return false;
        xAttachment.m_iType = CutsceneAttachmentKind(xType);
        if (xAttachment.m_iType < 0)
        {
            rxError = "attachment: type is childanimation, shape, actor, entity, corona or effect";
            return false;
        }
        // Leaving the colour out keeps the record's default. Otherwise exactly three values are
        // needed, which also bounds the copy below.
        if (!xColour.empty() && xColour.size() != 3)
        {
            rxError = "attachment: colour is R,G,B";
            return false;
        }
        for (std::size_t u = 0; u < xColour.size(); ++u)
            xAttachment.m_afColour[u] = xColour[u];
        if (!xShape.empty())
            xAttachment.m_uShapeID = Tevra_HashName(xShape.c_str());
        if (!xEffect.empty())
            xAttachment.m_uEffectTemplateID = Tevra_HashName(xEffect.c_str());
        if (!xTexture.empty())
        {
            auto xFound = std::find(m_xTextures.begin(), m_xTextures.end(), xTexture);
            // The index is taken before the push, which can invalidate the iterator. For a new
            // name the search ends at the end of the list, so the difference is its size, which is
            // the slot the name is about to get: with two textures stored, a third gets 2. A
            // repeated name shares the earlier index.
            xAttachment.m_iTexture = static_cast<s32>(xFound - m_xTextures.begin());
            if (xFound == m_xTextures.end())
                m_xTextures.push_back(xTexture);
        }
        Tevra_CutsceneActorRecord& rxActor = m_xRecord.m_xActors.back();
        rxActor.m_xAttachments.push_back(xAttachment);
        rxActor.m_uNumberOfAttachments = static_cast<u32>(rxActor.m_xAttachments.size());
        return true;
    }
    if (xWord == "track")
    {
        if (m_xRecord.m_xActors.empty())
        {
            rxError = "track: an actor comes first";
            return false;
        }
        Tevra_CutsceneTrackRecord xTrack;
        xTrack.m_iVersion = TEVRA_CHUNK_CUTSCENETRACK_VERSION;
        std::vector<f32> xPoints;
        std::vector<u32> xPivotFlags;
        if (!xKeys.Floats("points", xPoints) || !xKeys.Floats("times", xTrack.m_afTimes) ||
            !xKeys.Floats("holds", xTrack.m_afHoldTimes) || !xKeys.Integers("pivotflags", xPivotFlags) ||
            !xKeys.Integer("flags", xTrack.m_uTrackFlags) || !xKeys.Text("name", xTrack.m_xName))
            return false;
        // A missing points key also ends here, since the key itself is not marked as required.
        if (xPoints.empty() || xPoints.size() % 3 != 0)
        {
            rxError = "track: points are X,Y,Z;X,Y,Z;...";
            return false;
        }
        const std::size_t uPivots = xPoints.size() / 3;
        for (std::size_t u = 0; u < uPivots; ++u)
            xTrack.m_axPositions.emplace_back(xPoints[3 * u], xPoints[3 * u + 1], xPoints[3 * u + 2]);
        // Without times the points are placed at 0, 1, 2 and so on.
        if (xTrack.m_afTimes.empty())
            for (std::size_t u = 0; u < uPivots; ++u)
                xTrack.m_afTimes.push_back(static_cast<f32>(u));
        xTrack.m_auPivotFlags = xPivotFlags.empty() ? std::vector<u32>(uPivots, 0) : xPivotFlags;
        // The line has no key for rotations, but the track chunk needs one for each point, so each
        // gets a default quaternion.
        xTrack.m_axRotations.assign(uPivots, Tevra_Quat());
        // The chunk stores only the number of points, so a list of another length could not be
        // read back. Hold times may be left out as a whole but not in part.
        if (xTrack.m_afTimes.size() != uPivots || xTrack.m_auPivotFlags.size() != uPivots ||
            (!xTrack.m_afHoldTimes.empty() && xTrack.m_afHoldTimes.size() != uPivots))
        {
            rxError = "track: times, holds and pivotflags need one value a point";
            return false;
        }
        Tevra_CutsceneActorRecord& rxActor = m_xRecord.m_xActors.back();
        rxActor.m_xTracks.push_back(xTrack);
        rxActor.m_uNumberOfTracks = static_cast<u32>(rxActor.m_xTracks.size());
        return true;
    }
    if (xWord == "event")
    {
        std::string xType;
        std::string xText;
        std::vector<f32> xColour;
        Tevra_CutsceneEventRecord xEvent;
        xEvent.m_uTriggerMask = 1;
        xEvent.m_iLoopEventIndex = -1;
        xEvent.m_uMessageBlock = 0xFFFF;
        // All event types share one set of keys, and a key the type does not use is accepted.
        // WriteEventChunk later writes only the fields of the type; "value", for one, serves time
        // scale, field of view, depth of field and texture animation.
        if (!xKeys.Text("type", xType, true) || !xKeys.Float("time", xEvent.m_fTriggerTime) ||
            !xKeys.Text("target", xEvent.m_xTargetName) || !xKeys.Text("trigger", xEvent.m_xTriggerActorName) ||
            !xKeys.Integer("mask", xEvent.m_uTriggerMask) || !xKeys.Integer("flags", xEvent.m_uFlags) ||
            !xKeys.Integer("variant", xEvent.m_uVariant) || !xKeys.Signed("animation", xEvent.m_iAnimationIndex) ||
            !xKeys.Integer("animflags", xEvent.m_uAnimationFlags) || !xKeys.Float("tween", xEvent.m_fTween) ||
            !xKeys.Float("weight", xEvent.m_fWeight) || !xKeys.Float("duration", xEvent.m_fDuration) ||
            !xKeys.Float("value", xEvent.m_fValue) || !xKeys.Float("second", xEvent.m_fSecondValue) ||
            !xKeys.Integer("block", xEvent.m_uMessageBlock) || !xKeys.Float("loop", xEvent.m_fLoopLength) ||
            !xKeys.Signed("loopevent", xEvent.m_iLoopEventIndex) || !xKeys.Integer("attachment", xEvent.m_uAttachmentID) ||
            !xKeys.Floats("colour", xColour) || !xKeys.Integer("fadeflags", xEvent.m_uFadeFlags) ||
            !xKeys.Text("text", xText) || !xKeys.Integer("hash", xEvent.m_uTextHash) ||
            !xKeys.Integer("sequence", xEvent.m_uSequence) || !xKeys.Integer("which", xEvent.m_uWhich) ||
            !xKeys.Text("name", xEvent.m_xName))
            return false;
        xEvent.m_iType = CutsceneEventKind(xType);
        if (xEvent.m_iType < 0)
        {
            rxError = "event: unknown type " + xType;
            return false;
        }
        if (!xColour.empty() && xColour.size() != 3)
        {
            rxError = "event: colour is R,G,B";
            return false;
        }
        for (std::size_t u = 0; u < xColour.size(); ++u)
            xEvent.m_afColour[u] = xColour[u];
        // Runs after the keys are read, so a text wins over a hash given on the same line.
        if (!xText.empty())
            xEvent.m_uTextHash = Tevra_HashName(xText.c_str());
        m_xRecord.m_xEvents.push_back(xEvent);
        m_xRecord.m_uNumberOfEvents = static_cast<u32>(m_xRecord.m_xEvents.size());
        return true;
    }
    // The word "end" would land here as well, so the caller has to turn that line into a call of
    // End.
    rxError = "expected skin, animation, actor, track, event or end";
    return false;
}

// Checks all actors before the first write, so a failure leaves the writer as it was. The check
// must also come before the lists are widened, as the blank slots added there would let an index
// through that names nothing.
bool Tevra_CutsceneDescription::End(Tevra_ChunkWriter& rxWriter, std::string& rxError)
{
    for (const Tevra_CutsceneActorRecord& rxActor : m_xRecord.m_xActors)
    {
        const u32 uSkins = m_xRecord.m_axNameLists[Tevra_CutsceneRecord::SKIN_NAMES].GetCapacity();
        const u32 uAnimations = m_xRecord.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES].GetCapacity();
        // The sizes are cast to signed so that a negative index passes as "none"; compared as
        // unsigned, -1 would become the largest number and be refused.
        if (rxActor.m_iSkinIndex >= static_cast<s32>(uSkins) || rxActor.m_iAnimationIndex >= static_cast<s32>(uAnimations))
        {
            rxError = "cutscene: actor " + rxActor.m_xName + " names a skin or animation the lists do not have";
            return false;
        }
    }
    // Every list is written at least as wide as a new list, as the reader keeps them.
    for (Tevra_CutsceneNameList& rxList : m_xRecord.m_axNameLists)
        if (rxList.m_xNames.size() < TEVRA_CUTSCENE_NAME_LIST_CAPACITY)
            rxList.m_xNames.resize(TEVRA_CUTSCENE_NAME_LIST_CAPACITY);
    // The version key sets the cutscene chunk only; actors, tracks, attachments and events are
    // written in their default versions.
    Tevra_CutsceneChunks::Versions xVersions;
    xVersions.iCutscene = m_iVersion;
    // The corona attachments hold indices into this list, so the names are written in the order
    // they were collected, ahead of the cutscene that refers to them.
    if (!m_xTextures.empty())
        Tevra_RenderContent::WriteTextureNames(rxWriter, m_xTextures);
    Tevra_CutsceneChunks::WriteCutscene(rxWriter, m_xRecord, xVersions);
    // A controller of 0 means that no controller entity is wanted. Otherwise the entity's record
    // repeats the cutscene's name.
    if (m_uController != 0)
        Tevra_EntityChunks::WriteEntity(rxWriter, m_uController, TevraEntityClass_CutsceneController,
                                        WriteControllerRecord(static_cast<s32>(m_uControllerVersion), m_xRecord.m_xName,
                                                              m_uControllerFlags, m_fControllerTime, m_uOptions));
    return true;
}
