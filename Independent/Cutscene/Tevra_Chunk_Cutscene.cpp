/*
 * Turns cutscene chunk bodies into records that are then looked up by index or name hash. Each
 * reader takes counts and kinds from the chunk header, reads the body in file order into a local
 * record, and moves that record into the loaded set only after Finish accepts the body. Two
 * file-scope pointers carry the context between calls: a CUTS sets the current cutscene, a CTAC
 * the current actor. Chunks must therefore come as CUTS, then an actor followed by its own tracks
 * and attachments, then the next actor. Events should follow the actors they name, because names
 * are resolved as each event is read.
 */
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"

#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Cutscene/Tevra_CutsceneChunkFormat.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

// Returns a reference in both cases, into the list for an index it holds and to a shared empty
// string otherwise. A reference into the list goes stale when Add resizes m_xNames, so it must not
// be held across an Add.
const std::string& Tevra_CutsceneNameList::GetName(s32 iIndex) const
{
    static const std::string s_xEmpty;
    // The sign is tested as well because the cast would turn -1 into 4294967295, far past the end
    // of the vector.
    return IsValidIndex(iIndex) && iIndex >= 0 ? m_xNames[static_cast<u32>(iIndex)] : s_xEmpty;
}

// Puts the name in the first empty slot and grows the list only when there is none. An empty
// string marks a free slot, so an empty name cannot be stored and gives -1. Equal names are not
// looked for: adding one twice takes two slots.
s32 Tevra_CutsceneNameList::Add(const std::string& xName)
{
    if (xName.empty())
        return -1;
    for (u32 u = 0; u < m_xNames.size(); ++u)
        if (m_xNames[u].empty())
        {
            m_xNames[u] = xName;
            return static_cast<s32>(u);
        }
    // With 8 slots all taken, the new name goes to index 8 and the list grows to 16, leaving 9 to
    // 15 free. Slots are never moved, so indices handed out earlier keep their meaning.
    const u32 uIndex = GetCapacity();
    m_xNames.resize(uIndex == 0 ? TEVRA_CUTSCENE_NAME_LIST_CAPACITY : uIndex * 2);
    m_xNames[uIndex] = xName;
    return static_cast<s32>(uIndex);
}

namespace
{
// The loading context and the loaded cutscenes.
std::vector<std::unique_ptr<Tevra_CutsceneRecord>> s_xCutscenes;
// Does not own the record. The list holds unique_ptrs, so the record stays at its address when
// s_xCutscenes grows. It is null until a CUTS has been read completely, and again after Reset.
Tevra_CutsceneRecord* s_pxCurrentCutscene = nullptr;
// Points into the current cutscene's m_xActors, which holds actors by value, so a push_back there
// can leave it dangling. ProcessActor clears it first and takes it again after the push.
Tevra_CutsceneActorRecord* s_pxCurrentActor = nullptr;

// The least space a text can take in a body. With its 4-byte index a name list entry needs at
// least 8 bytes, so 80 remaining bytes can hold no more than 10 entries.
constexpr u32 SMALLEST_STRING_BYTES = 4;
constexpr const char* DEFAULT_CAMERA_TARGET = "Camera Target";

// Gives no sign of a failed read. Callers ask Intact or Finish before they keep or act on the
// text.
std::string ReadText(Tevra_Chunk_HierarchyReader& rxReader)
{
    Tevra_String xText;
    rxReader >> xText;
    return std::string(xText.GetTextOrEmpty());
}

// Returns false so that a reader can report and leave in one return statement.
bool Refuse(u32 uType, const char* pcWhy)
{
    Tevra_InputRefusal::Report("Chunk %c%c%c%c: %s - refusing it.", TEVRA_CHUNK_TYPE_CHARS(uType), pcWhy);
    return false;
}

// Accepts 0 to iNewest without a report. The outcome is not handed back, so the caller reads on
// after a report, and a version it cannot read needs a test of its own.
void ReportVersion(u32 uType, s32 iVersion, s32 iNewest)
{
    Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= iNewest, "Chunk %c%c%c%c: unknown chunk version %d",
                               TEVRA_CHUNK_TYPE_CHARS(uType), static_cast<int>(iVersion));
}

// A cut-short body is reported and refused; true when the reads so far stayed inside the body.
bool Intact(Tevra_Chunk_HierarchyReader& rxReader)
{
    if (!rxReader.HasFailed())
        return true;
    rxReader.ReportCutShort();
    return false;
}

// Name list: count, highest index, entries. The list grows to the highest index only as far as the chunk could
// name entries (one word each), so a file cannot ask for storage beyond its own size.
bool ReadNameList(Tevra_Chunk_HierarchyReader& rxReader, u32 uBodyBytes, Tevra_CutsceneNameList& rxList)
{
    s32 iCount = 0;
    s32 iHighest = 0;
    rxReader >> iCount >> iHighest;
    // Checked before the loop, so that a count the body cannot hold is refused before entries are
    // read.
    if (!rxReader.CheckCount(iCount, 4 + SMALLEST_STRING_BYTES, "name list entry count"))
        return false;
    u32 uCapacity = TEVRA_CUTSCENE_NAME_LIST_CAPACITY;
    if (iHighest >= static_cast<s32>(uCapacity))
    {
        // In a body of 400 bytes the limit is 100: a highest index of 99 gives 100 slots, while
        // 100 is refused. A highest index below the default capacity, even a negative one, never
        // gets here and leaves the default in place.
        if (static_cast<u32>(iHighest) >= uBodyBytes / 4)
            return Refuse(rxReader.GetType(), "a name list is wider than its chunk");
        uCapacity = static_cast<u32>(iHighest) + 1;
    }
    // Slots that no entry names stay empty, which is what Add later takes as free.
    rxList.m_xNames.assign(uCapacity, std::string());
    for (s32 i = 0; i < iCount; ++i)
    {
        s32 iIndex = -1;
        rxReader >> iIndex;
        std::string xName = ReadText(rxReader);
        // Asked for each entry, so that an index or text from a failed read is not stored and a
        // long count stops at the first missing entry.
        if (!Intact(rxReader))
            return false;
        if (iIndex < 0 || static_cast<u32>(iIndex) >= uCapacity)
            return Refuse(rxReader.GetType(), "a name list entry lies past its list");
        // When two entries give the same index, the later one replaces the earlier.
        rxList.m_xNames[static_cast<u32>(iIndex)] = std::move(xName);
    }
    return true;
}

// Refuse runs only when there is no current cutscene, and its false then becomes the result. The
// readers call this before they dereference s_pxCurrentCutscene.
bool NeedsCutscene(u32 uType)
{
    return s_pxCurrentCutscene != nullptr || Refuse(uType, "no cutscene to belong to");
}

// Equal sizes are settled first, which lets the loop index both strings by the length of one.
bool SameIgnoringCase(const std::string& xA, const std::string& xB)
{
    if (xA.size() != xB.size())
        return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (std::size_t u = 0; u < xA.size(); ++u)
        if (std::tolower(static_cast<unsigned char>(xA[u])) != std::tolower(static_cast<unsigned char>(xB[u])))
            return false;
    return true;
}

// Gives the place in m_xActors of the first actor with this name, or -1 for an empty or unknown
// one. Actors are only ever appended, so the index stays right as more are read.
s32 FindActorIgnoringCase(const Tevra_CutsceneRecord& rxCutscene, const std::string& xName)
{
    if (xName.empty())
        return -1;
    for (u32 u = 0; u < rxCutscene.m_xActors.size(); ++u)
        if (SameIgnoringCase(rxCutscene.m_xActors[u].m_xName, xName))
            return static_cast<s32>(u);
    return -1;
}

// The animation fields of events 0 and 3. Old files name the animation and its file; both go into the
// cutscene's lists, and both must land at the same index.
bool ReadAnimationEvent(Tevra_Chunk_HierarchyReader& rxReader, s32 iVersion, Tevra_CutsceneRecord& rxCutscene,
                        Tevra_CutsceneEventRecord& rxEvent)
{
    Tevra_CutsceneNameList& rxNames = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES];
    // From version 5 the body holds an index into the animation names, which only needs checking.
    // Older bodies hold the texts themselves and are turned into an index further down, so both
    // forms end in m_iAnimationIndex.
    if (iVersion >= 5)
    {
        rxReader >> rxEvent.m_uAnimationFlags >> rxEvent.m_fTween >> rxEvent.m_iAnimationIndex;
        if (!Intact(rxReader))
            return false;
        if (!rxNames.IsValidIndex(rxEvent.m_iAnimationIndex))
            return Refuse(rxReader.GetType(), "an animation index lies past the animation names");
    }
    else
    {
        rxReader >> rxEvent.m_uAnimationFlags;
        const std::string xAnimation = ReadText(rxReader);
        // The tween sits between the two texts in the file, so these reads cannot be regrouped. A
        // version 2 body has the tween but no file name.
        if (iVersion >= 2)
            rxReader >> rxEvent.m_fTween;
        const std::string xFile = iVersion >= 3 ? ReadText(rxReader) : std::string();
        // Must come before the two Adds, or a text from a cut-short body would take a slot in the
        // cutscene's lists.
        if (!Intact(rxReader))
            return false;
        const s32 iIndex = rxNames.Add(xAnimation);
        const s32 iFileIndex = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_FILES].Add(xFile);
        if (iIndex != iFileIndex)
            return Refuse(rxReader.GetType(), "an animation and its file land at different indices");
        rxEvent.m_iAnimationIndex = iIndex;
    }
    if (iVersion >= 7)
        rxReader >> rxEvent.m_fStartTime >> rxEvent.m_fEndTime;
    // Relies on the caller having set m_iType from the header. These two fields follow the start
    // and end times in the body.
    if (rxEvent.m_iType == TCET_SecondaryAnimation)
        rxReader >> rxEvent.m_fWeight >> rxEvent.m_fDuration;
    return Intact(rxReader);
}

// Reads the fields that depend on the event type, which ProcessEvent has already checked against
// the known range. The order of the reads within a case is the layout of the file. Cases that just
// break are covered by the Intact at the end.
bool ReadEventKind(Tevra_Chunk_HierarchyReader& rxReader, s32 iVersion, Tevra_CutsceneRecord& rxCutscene,
                   Tevra_CutsceneEventRecord& rxEvent)
{
    switch (rxEvent.m_iType)
    {
    case TCET_PrimaryAnimation:
    case TCET_SecondaryAnimation:
        return ReadAnimationEvent(rxReader, iVersion, rxCutscene, rxEvent);
    case TCET_TimeScale:
        rxReader >> rxEvent.m_fValue;
        break;
    case TCET_FieldOfView:
        rxReader >> rxEvent.m_fDuration >> rxEvent.m_fValue;
        break;
    case TCET_SendMessages:
        rxReader >> rxEvent.m_uMessageBlock;
        // Only the low 16 bits are kept, so 0x00012345 becomes 0x2345. ProcessCutscene does the
        // same with its own message block.
        rxEvent.m_uMessageBlock &= 0xFFFF;
        break;
    case TCET_LoopBack:
        rxReader >> rxEvent.m_fLoopLength;
        if (iVersion >= 6)
            rxReader >> rxEvent.m_iLoopEventIndex;
        // The bound is the count the CUTS declared, not the events read so far, so a loop may name
        // an event that is still to come. With 5 declared events, 0 to 4 pass.
        if (Intact(rxReader) && (rxEvent.m_iLoopEventIndex < 0 ||
                                 static_cast<u32>(rxEvent.m_iLoopEventIndex) >= rxCutscene.m_uNumberOfEvents))
            return Refuse(rxReader.GetType(), "a loop goes back to an event past the cutscene's events");
        break;
    case TCET_ActivateAttachment:
    case TCET_DeactivateAttachment:
    case TCET_RestartAttachment:
        rxReader >> rxEvent.m_uAttachmentID;
        break;
    case TCET_Beam:
        rxReader >> rxEvent.m_xStart >> rxEvent.m_xEnd >> rxEvent.m_uTextureKey;
        for (u32 u = 0; u < 4; ++u)
            rxReader >> rxEvent.m_afBeamParameters[u];
        // The duration lies in the middle of the beam parameters: the first four are read before
        // it and the rest after it, from slot 4 on. m_afBeamParameters must hold 4 +
        // TEVRA_CUTSCENE_BEAM_PARAMETERS values.
        rxReader >> rxEvent.m_fDuration;
        for (u32 u = 0; u < TEVRA_CUTSCENE_BEAM_PARAMETERS; ++u)
            rxReader >> rxEvent.m_afBeamParameters[4 + u];
        break;
    case TCET_Fade:
        rxReader >> rxEvent.m_afColour[0] >> rxEvent.m_afColour[1] >> rxEvent.m_afColour[2] >> rxEvent.m_fDuration >>
            rxEvent.m_uFadeFlags;
        break;
    case TCET_DepthOfField:
        rxReader >> rxEvent.m_fValue >> rxEvent.m_fSecondValue;
        break;
    case TCET_TextureAnimation:
        rxReader >> rxEvent.m_uSequence >> rxEvent.m_fValue >> rxEvent.m_uWhich;
        break;
    case TCET_Subtitle:
        rxReader >> rxEvent.m_uTextHash >> rxEvent.m_fDuration;
        break;
    case TCET_Reserved16:
    case TCET_CameraTarget:
        rxEvent.m_xName = ReadText(rxReader);
        break;
    default: // 8, 13, 17: nothing more
        break;
    }
    return Intact(rxReader);
}

// Reads the fields that depend on the attachment type, which ProcessAttachment has range-checked.
// The cutscene is needed for its name lists, against which a child animation's two indices are
// checked.
bool ReadAttachmentKind(Tevra_Chunk_HierarchyReader& rxReader, const Tevra_CutsceneRecord& rxCutscene,
                        Tevra_CutsceneAttachmentRecord& rxAttachment)
{
    switch (rxAttachment.m_iType)
    {
    case Tevra_CutsceneAttachmentRecord::CHILD_ANIMATION:
        rxReader >> rxAttachment.m_iSkinIndex >> rxAttachment.m_iAnimationIndex;
        if (Intact(rxReader) &&
            (!rxCutscene.m_axNameLists[Tevra_CutsceneRecord::SKIN_NAMES].IsValidIndex(rxAttachment.m_iSkinIndex) ||
             !rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES].IsValidIndex(
                 rxAttachment.m_iAnimationIndex)))
            return Refuse(rxReader.GetType(), "a skin or animation index lies past its name list");
        break;
    case Tevra_CutsceneAttachmentRecord::SHAPE:
        rxReader >> rxAttachment.m_uShapeID;
        break;
    case Tevra_CutsceneAttachmentRecord::ACTOR:
        rxAttachment.m_xLinkName = ReadText(rxReader);
        break;
    case Tevra_CutsceneAttachmentRecord::ENTITY:
        rxReader >> rxAttachment.m_uEntityGUID;
        break;
    case Tevra_CutsceneAttachmentRecord::CORONA:
        // A texture index of -1 is kept as it is. Another value is converted only while the body
        // is intact, so a failed read is not looked up as a texture.
        rxReader >> rxAttachment.m_afColour[0] >> rxAttachment.m_afColour[1] >> rxAttachment.m_afColour[2] >>
            rxAttachment.m_fSize >> rxAttachment.m_uCoronaFlags >> rxAttachment.m_iTexture;
        // An index into the file's textures: the texture the level loaded for it.
        if (rxAttachment.m_iTexture != -1 && Intact(rxReader))
            rxAttachment.m_iTexture = Tevra_TextureManagement::ConvertTextureIndex(rxAttachment.m_iTexture);
        break;
    default:
        // Reached by the types without a case of their own, which all carry an effect template ID.
        rxReader >> rxAttachment.m_uEffectTemplateID;
        break;
    }
    return Intact(rxReader);
}
} // namespace

// Splits the name at either slash and turns it down if a part is exactly "..". An empty name, a
// leading slash and a colon anywhere are turned down before that.
bool Tevra_Chunk_Cutscene::IsSoundTrackNameInsideFolder(const std::string& xName)
{
    if (xName.empty() || xName[0] == '/' || xName[0] == '\\' || xName.find(':') != std::string::npos)
        return false;
    std::size_t uStart = 0;
    while (uStart <= xName.size())
    {
        std::size_t uEnd = xName.find_first_of("/\\", uStart);
        // The last part has no slash after it and ends with the name. uStart then becomes size +
        // 1, which ends the loop. For a name ending in a slash, uStart equals the size for one
        // more turn and an empty part is compared, which compare allows.
        if (uEnd == std::string::npos)
            uEnd = xName.size();
        // The whole part must match: "a/../b" splits into "a", ".." and "b" and is refused, while
        // "a..b" is a single part and passes.
        if (xName.compare(uStart, uEnd - uStart, "..") == 0)
            return false;
        uStart = uEnd + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CUTS
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessCutscene(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    // Cleared before anything can fail, so that an early return cannot leave the previous cutscene
    // to collect the chunks that follow.
    s_pxCurrentCutscene = nullptr;
    s_pxCurrentActor = nullptr;
    ReportVersion(TEVRA_CHUNK_CUTS, iVersion, TEVRA_CHUNK_CUTSCENE_VERSION);
    Tevra_InputRefusal::Verify(iVersion != TEVRA_CHUNK_CUTSCENE_DROPPED_VERSION && iVersion >= TEVRA_CHUNK_CUTSCENE_OLDEST_VERSION,
                               "This cutscene version no longer supported. (unless really , really , really needed).");
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_CUTS, pucBody, uBodyBytes);
    auto pxCutscene = std::make_unique<Tevra_CutsceneRecord>();
    Tevra_CutsceneRecord& rxCutscene = *pxCutscene;
    rxCutscene.m_iVersion = iVersion;
    rxCutscene.m_xName = ReadText(xReader);
    if (!Intact(xReader))
        return false;
    rxCutscene.m_uNameHash = Tevra_HashName(rxCutscene.m_xName.c_str());
    // Compares hashes, not names, so two different names with the same hash also count as the same
    // cutscene. That keeps FindCutscene unambiguous.
    if (FindCutscene(rxCutscene.m_uNameHash))
        return Refuse(TEVRA_CHUNK_CUTS, "This cutscene already exists");
    // Both counts come from the header and size nothing here. They are the limits ProcessActor and
    // ProcessEvent hold later chunks to, and the range for loop targets.
    const s32 iActors = static_cast<s32>(rxHeader.GetWord(16));
    const s32 iEvents = static_cast<s32>(rxHeader.GetWord(20));
    if (iActors < 0 || iEvents < 0)
        return Refuse(TEVRA_CHUNK_CUTS, "a negative actor or event count");
    rxCutscene.m_uNumberOfActors = static_cast<u32>(iActors);
    rxCutscene.m_uNumberOfEvents = static_cast<u32>(iEvents);
    // Takes the header words at byte offsets 24, 28 and 32.
    for (u32 u = 0; u < 3; ++u)
        rxCutscene.m_auHeaderWords[u] = rxHeader.GetWord(24 + 4 * u);

    u32 uIgnored = 0;
    if (iVersion >= 5)
        xReader >> rxCutscene.m_iType;
    // The word is read and dropped. Without the read, every field after it would be taken from the
    // wrong place.
    if (iVersion >= 6)
        xReader >> uIgnored;
    rxCutscene.m_xFolderName = ReadText(xReader);
    rxCutscene.m_xSoundTrackName = ReadText(xReader);
    xReader >> rxCutscene.m_fDuration;
    if (!Intact(xReader))
        return false;
    // An empty name fails the folder test, so the test is made only when there is a soundtrack.
    if (rxCutscene.HasSoundTrack() && !IsSoundTrackNameInsideFolder(rxCutscene.m_xSoundTrackName))
        return Refuse(TEVRA_CHUNK_CUTS, "the soundtrack name leaves its folder");
    // The lists are stored back to back, so the order of m_axNameLists is part of the file layout.
    for (Tevra_CutsceneNameList& rxList : rxCutscene.m_axNameLists)
        if (!ReadNameList(xReader, uBodyBytes, rxList))
            return false;
    u32 uMessageBlock = 0;
    xReader >> rxCutscene.m_uFlags >> uMessageBlock;
    rxCutscene.m_uStaticMessageBlock = static_cast<u16>(uMessageBlock & 0xFFFF);
    // Only versions 10 to 15 have this word, and it must be consumed for the count below to be
    // read from its own place.
    if (iVersion >= 10 && iVersion <= 15)
        xReader >> uIgnored;
    s32 iExtra = 0;
    xReader >> iExtra;
    // The count has to pass before the cast and the multiplication. These extras are counted in
    // words: 3 of them skip 12 bytes.
    if (!xReader.CheckCount(iExtra, 4, "extra word count"))
        return false;
    xReader.Skip(static_cast<u32>(iExtra) * 4);
    xReader >> rxCutscene.m_fVolume;
    if (iVersion >= 15)
        xReader >> rxCutscene.m_fStartTime;
    if (!xReader.Finish())
        return false;
    // Taken before the move, which leaves pxCutscene null. Finish has passed by now, so only a
    // fully read cutscene becomes current.
    s_pxCurrentCutscene = pxCutscene.get();
    s_xCutscenes.push_back(std::move(pxCutscene));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CTAC
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessActor(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    ReportVersion(TEVRA_CHUNK_CTAC, iVersion, TEVRA_CHUNK_ACTOR_VERSION);
    // A refused actor leaves none current. Its tracks and attachments are then refused too and do
    // not end up on the actor before it.
    s_pxCurrentActor = nullptr;
    if (!NeedsCutscene(TEVRA_CHUNK_CTAC))
        return false;
    Tevra_CutsceneRecord& rxCutscene = *s_pxCurrentCutscene;
    // Together with the check on tracks and attachments, this keeps the stored records within the
    // counts their parent declared. Fewer than declared is accepted.
    if (rxCutscene.m_xActors.size() >= rxCutscene.m_uNumberOfActors)
        return Refuse(TEVRA_CHUNK_CTAC, "an actor beyond the cutscene's actor count");
    Tevra_CutsceneActorRecord xActor;
    xActor.m_iType = static_cast<s32>(rxHeader.GetWord(16));
    const s32 iTracks = static_cast<s32>(rxHeader.GetWord(20));
    if (xActor.m_iType < 0 || xActor.m_iType >= Tevra_CutsceneActorRecord::NUMBER_OF_TYPES)
        return Refuse(TEVRA_CHUNK_CTAC, "an unknown actor type");
    if (iTracks < 0)
        return Refuse(TEVRA_CHUNK_CTAC, "a negative track count");
    xActor.m_uNumberOfTracks = static_cast<u32>(iTracks);

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_CTAC, pucBody, uBodyBytes);
    xActor.m_xName = ReadText(xReader);
    // The optional fields stand in file order, not in order of the version that brought them: 5,
    // then 14, then 12. A version 12 body has the GUID and the flags but no linked entity.
    if (iVersion >= 5)
        xReader >> xActor.m_uGUID;
    if (iVersion >= 14)
        xReader >> xActor.m_uLinkedEntityGUID;
    if (iVersion >= 12)
        xReader >> xActor.m_uFlags;
    switch (xActor.m_iType)
    {
    case Tevra_CutsceneActorRecord::PROP:
        xReader >> xActor.m_uShapeID;
        if (iVersion >= 10)
            xReader >> xActor.m_uPropFlags;
        break;
    case Tevra_CutsceneActorRecord::CAMERA:
        if (iVersion >= 12)
            xActor.m_xTargetName = ReadText(xReader);
        else
        {
            // Older cameras look at the first marker before them, or at the actor of the usual name.
            xActor.m_xTargetName = DEFAULT_CAMERA_TARGET;
            // Only actors already read are searched, so the marker has to come before the camera
            // in the file. With none there, the default name stays.
            for (const Tevra_CutsceneActorRecord& rxOther : rxCutscene.m_xActors)
                if (rxOther.m_iType == Tevra_CutsceneActorRecord::MARKER)
                {
                    xActor.m_xTargetName = rxOther.m_xName;
                    break;
                }
        }
        if (iVersion >= 13)
            xReader >> xActor.m_fFieldOfView;
        break;
    case Tevra_CutsceneActorRecord::CHARACTER:
    {
        if (iVersion < 9)
            return Refuse(TEVRA_CHUNK_CTAC, "a character actor older than version 9");
        s32 iAttachments = 0;
        xReader >> xActor.m_iSkinIndex >> xActor.m_iAnimationIndex >> xActor.m_uAnimationFlags >> xActor.m_fTweenTime >>
            iAttachments >> xActor.m_uRenderFlags;
        if (iVersion >= 11)
            xReader >> xActor.m_uTextureHash;
        // Asked here and not left to Finish, because the count and the indices just read are used
        // below.
        if (!Intact(xReader))
            return false;
        if (iAttachments < 0)
            return Refuse(TEVRA_CHUNK_CTAC, "a negative attachment count");
        xActor.m_uNumberOfAttachments = static_cast<u32>(iAttachments);
        // The indices refer to the lists of the current cutscene, which its CUTS has already
        // filled.
        if (!rxCutscene.m_axNameLists[Tevra_CutsceneRecord::SKIN_NAMES].IsValidIndex(xActor.m_iSkinIndex) ||
            !rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES].IsValidIndex(xActor.m_iAnimationIndex))
            return Refuse(TEVRA_CHUNK_CTAC, "a skin or animation index lies past its name list");
        break;
    }
    default: // a marker has nothing more
        break;
    }
    if (!xReader.Finish())
        return false;
    rxCutscene.m_xActors.push_back(std::move(xActor));
    // Taken after the push_back, which may have moved the actors to new storage.
    s_pxCurrentActor = &rxCutscene.m_xActors.back();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CTTR
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessTrack(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    // The two checks bound the version from both sides with the same constant, so just one version
    // goes unreported.
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_CUTSCENETRACK_VERSION, "incompatible cutscene track chunk version");
    Tevra_InputRefusal::Verify(iVersion >= TEVRA_CHUNK_CUTSCENETRACK_VERSION, "Cutscene track chunk version %d is older than 6",
                               static_cast<int>(iVersion));
    if (!NeedsCutscene(TEVRA_CHUNK_CTTR))
        return false;
    // Tracks go to the actor read last, so an actor's tracks must come before the next CTAC.
    if (!s_pxCurrentActor)
        return Refuse(TEVRA_CHUNK_CTTR, "no actor to belong to");
    Tevra_CutsceneActorRecord& rxActor = *s_pxCurrentActor;
    if (rxActor.m_xTracks.size() >= rxActor.m_uNumberOfTracks)
        return Refuse(TEVRA_CHUNK_CTTR, "a track beyond the actor's track count");
    const s32 iPivots = static_cast<s32>(rxHeader.GetWord(16));
    // A flag in the header, not the version, says whether the body has hold times. It changes both
    // the size of a pivot and the layout below.
    const bool bHolds = (static_cast<u32>(rxHeader.m_iFlags) & TEVRA_CHUNK_CTTR_FLAG_HOLD_TIMES) != 0;
    if (iPivots < 1)
        return Refuse(TEVRA_CHUNK_CTTR, "a track needs a pivot");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_CTTR, pucBody, uBodyBytes);
    Tevra_CutsceneTrackRecord xTrack;
    xTrack.m_iVersion = iVersion;
    xTrack.m_xName = ReadText(xReader);
    // position, time, flags, rotation and perhaps a hold for each pivot
    const u32 uPivotBytes = 12 + 4 + 4 + 16 + (bHolds ? 4 : 0);
    // A pivot takes 36 bytes, or 40 with a hold, so 10 pivots need 360 or 400 bytes. The check
    // comes before the resizes, so the storage asked for is tied to what the body can hold.
    if (!xReader.CheckCount(iPivots, uPivotBytes, "pivot count"))
        return false;
    const u32 uPivots = static_cast<u32>(iPivots);
    xTrack.m_axPositions.resize(uPivots);
    xTrack.m_afTimes.resize(uPivots);
    xTrack.m_auPivotFlags.resize(uPivots);
    xTrack.m_axRotations.resize(uPivots);
    // The body keeps each field as an array of its own: the positions of all pivots, then the
    // times, and so on. The loops must stay in this order.
    for (Tevra_Vector_3& rxPosition : xTrack.m_axPositions)
        xReader >> rxPosition;
    for (f32& rfTime : xTrack.m_afTimes)
        xReader >> rfTime;
    for (u32& ruFlags : xTrack.m_auPivotFlags)
        xReader >> ruFlags;
    if (bHolds)
    {
        // Without the flag m_afHoldTimes stays empty, so its size has to be tested before it is
        // indexed by pivot.
        xTrack.m_afHoldTimes.resize(uPivots);
        for (f32& rfHold : xTrack.m_afHoldTimes)
            xReader >> rfHold;
    }
    // The track flags are a single word between the holds and the rotations.
    xReader >> xTrack.m_uTrackFlags;
    for (Tevra_Quat& rxRotation : xTrack.m_axRotations)
        xReader >> rxRotation;
    if (!xReader.Finish())
        return false;
    rxActor.m_xTracks.push_back(std::move(xTrack));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CTAT
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessAttachment(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    ReportVersion(TEVRA_CHUNK_CTAT, iVersion, TEVRA_CHUNK_CUTSCENEATTACHMENT_VERSION);
    if (!NeedsCutscene(TEVRA_CHUNK_CTAT))
        return false;
    // Only ProcessActor's character case reads an attachment count, so other actor types have no
    // attachments to fill.
    if (!s_pxCurrentActor || s_pxCurrentActor->m_iType != Tevra_CutsceneActorRecord::CHARACTER)
        return Refuse(TEVRA_CHUNK_CTAT, "an attachment needs a character actor");
    Tevra_CutsceneActorRecord& rxActor = *s_pxCurrentActor;
    if (rxActor.m_xAttachments.size() >= rxActor.m_uNumberOfAttachments)
        return Refuse(TEVRA_CHUNK_CTAT, "Error finding next attachment");
    Tevra_CutsceneAttachmentRecord xAttachment;
    xAttachment.m_iType = static_cast<s32>(rxHeader.GetWord(16));
    if (xAttachment.m_iType < 0 || xAttachment.m_iType >= Tevra_CutsceneAttachmentRecord::NUMBER_OF_TYPES)
        return Refuse(TEVRA_CHUNK_CTAT, "an unknown attachment type");
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_CTAT, pucBody, uBodyBytes);
    xAttachment.m_xMarkerName = ReadText(xReader);
    // Version 0 has only the marker name ahead of the fields of its type.
    if (iVersion >= 1)
    {
        xAttachment.m_xName = ReadText(xReader);
        xReader >> xAttachment.m_uID >> xAttachment.m_uFlags;
    }
    // The order of the operands is the order of reading, and the first failure stops the rest.
    // Finish comes last because it closes the body.
    if (!Intact(xReader) || !ReadAttachmentKind(xReader, *s_pxCurrentCutscene, xAttachment) || !xReader.Finish())
        return false;
    rxActor.m_xAttachments.push_back(std::move(xAttachment));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CTEV
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessEvent(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    ReportVersion(TEVRA_CHUNK_CTEV, iVersion, TEVRA_CHUNK_CUTSCENEEVENT_VERSION);
    if (!NeedsCutscene(TEVRA_CHUNK_CTEV))
        return false;
    Tevra_CutsceneRecord& rxCutscene = *s_pxCurrentCutscene;
    if (rxCutscene.m_xEvents.size() >= rxCutscene.m_uNumberOfEvents)
        return Refuse(TEVRA_CHUNK_CTEV, "an event beyond the cutscene's event count");
    Tevra_CutsceneEventRecord xEvent;
    xEvent.m_iType = static_cast<s32>(rxHeader.GetWord(16));
    const u32 uTriggerTime = rxHeader.GetWord(20);
    static_assert(sizeof(uTriggerTime) == sizeof(xEvent.m_fTriggerTime));
    // The header word holds the bits of a float. Copying the bytes keeps them, where a cast would
    // convert the integer: 0x3F800000 has to become 1.0.
    std::memcpy(&xEvent.m_fTriggerTime, &uTriggerTime, sizeof(uTriggerTime));
    if (xEvent.m_iType < 0 || xEvent.m_iType >= TCET_NumberOfTypes)
        return Refuse(TEVRA_CHUNK_CTEV, "an unknown event type");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_CTEV, pucBody, uBodyBytes);
    xEvent.m_xTargetName = ReadText(xReader);
    if (iVersion >= 4)
        xReader >> xEvent.m_uKept;
    if (iVersion >= 8)
    {
        xEvent.m_xTriggerActorName = ReadText(xReader);
        xReader >> xEvent.m_uTriggerMask;
    }
    if (iVersion >= 10)
        xReader >> xEvent.m_uFlags;
    if (iVersion >= 11)
        xReader >> xEvent.m_uVariant;
    // Comes after the fields of versions 10 and 11 although it is older, since that is where the
    // file has it.
    if (iVersion >= 9)
    {
        s32 iExtra = 0;
        xReader >> iExtra;
        // These extras are counted in bytes, unlike the words of a CUTS: a count of 6 skips 6
        // bytes.
        if (!xReader.CheckCount(iExtra, 1, "extra byte count"))
            return false;
        xReader.Skip(static_cast<u32>(iExtra));
    }
    if (!Intact(xReader) || !ReadEventKind(xReader, iVersion, rxCutscene, xEvent) || !xReader.Finish())
        return false;
    // Names are matched against the actors read so far. An empty name, an unknown one, or an actor
    // that comes later in the file gives -1, and the event is kept all the same.
    xEvent.m_iTargetActor = FindActorIgnoringCase(rxCutscene, xEvent.m_xTargetName);
    xEvent.m_iTriggerActor = FindActorIgnoringCase(rxCutscene, xEvent.m_xTriggerActorName);
    rxCutscene.m_xEvents.push_back(std::move(xEvent));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The loader's forms, registration and the loaded set
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Cutscene::ProcessCutscene(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // ProcessCutscene is overloaded, so the type of the helper's template parameter decides which
    // form is meant. The other four file forms work the same way.
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_Cutscene::ProcessCutscene>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_Cutscene::ProcessActor(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_Cutscene::ProcessActor>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_Cutscene::ProcessTrack(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_Cutscene::ProcessTrack>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_Cutscene::ProcessAttachment(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_Cutscene::ProcessAttachment>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_Cutscene::ProcessEvent(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_Cutscene::ProcessEvent>(rxHeader, iFileHandle);
}

// Passing false registers a null reader for the same five chunk types. The casts pick the overload
// that matches Tevra_Chunk_Reader, because the bare names are ambiguous inside the conditional.
void Tevra_Chunk_Cutscene::RegisterReaders(bool bRegister)
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CUTS, bRegister ? static_cast<Tevra_Chunk_Reader>(&ProcessCutscene) : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CTAC, bRegister ? static_cast<Tevra_Chunk_Reader>(&ProcessActor) : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CTTR, bRegister ? static_cast<Tevra_Chunk_Reader>(&ProcessTrack) : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CTAT, bRegister ? static_cast<Tevra_Chunk_Reader>(&ProcessAttachment) : nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CTEV, bRegister ? static_cast<Tevra_Chunk_Reader>(&ProcessEvent) : nullptr);
}

u32 Tevra_Chunk_Cutscene::GetNumberOfCutscenes()
{
    return static_cast<u32>(s_xCutscenes.size());
}

// Gives null past the end. The record stays owned by the loaded set, so the pointer is good until
// Reset.
const Tevra_CutsceneRecord* Tevra_Chunk_Cutscene::GetCutscene(u32 uIndex)
{
    return uIndex < s_xCutscenes.size() ? s_xCutscenes[uIndex].get() : nullptr;
}

// Searches in load order. ProcessCutscene relies on the null for an unknown hash to let a new
// cutscene in.
const Tevra_CutsceneRecord* Tevra_Chunk_Cutscene::FindCutscene(u32 uNameHash)
{
    for (const std::unique_ptr<Tevra_CutsceneRecord>& rxCutscene : s_xCutscenes)
        if (rxCutscene->m_uNameHash == uNameHash)
            return rxCutscene.get();
    return nullptr;
}

void Tevra_Chunk_Cutscene::Reset()
{
    // Frees the records, so pointers from GetCutscene and FindCutscene are dead after this. The
    // two context pointers refer into the same records and must be cleared along with them.
    s_xCutscenes.clear();
    s_xCutscenes.shrink_to_fit();
    s_pxCurrentCutscene = nullptr;
    s_pxCurrentActor = nullptr;
}
