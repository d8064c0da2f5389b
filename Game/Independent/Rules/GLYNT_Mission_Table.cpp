/*
 * Builds the linked lists of playable missions and answers lookups and spawn-mask tests. Build
 * clears the old table, then the folder search calls OnLevelFile, which loads a level file into a
 * new entry and hands it to AddMission. During a load, two shared pointers let the chunk reader
 * reach the entry and name the file. An entry can hang on several lists through one link per list;
 * the list of all missions is the one used to free it. Lookups return pointers into the table,
 * which hold until the next Build or Shutdown.
 */
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>
#include <string>

namespace
{
GLYNT_Mission* s_apxHeads[GLYNT_NUM_MISSION_LISTS] = {};
u32 s_auCounts[GLYNT_NUM_MISSION_LISTS] = {};
GLYNT_Mission* s_pxMissionBeingLoaded = nullptr;
const char* s_pcFileBeingLoaded = nullptr;
// Read after the load, so a damaged chunk can drop its entry even when LoadFile reports success.
bool s_bMissionRejected = false;

// A mask counts as a category mask when all the bits of this mark are set; anything else is taken
// as a raw mask and converted.
constexpr u32 CATEGORY_MASK_MARK = 0x55000000u;
constexpr u32 RAW_FIRST_TEAM = 0x10000u;
constexpr u32 RAW_SECOND_TEAM = 0x20000u;

// An entry has one link per list, so it may go on a given list once; pushing it again at the head
// would make it point to itself.
void PushFront(u32 uList, GLYNT_Mission* pxMission)
{
    pxMission->m_apxNext[uList] = s_apxHeads[uList];
    s_apxHeads[uList] = pxMission;
    ++s_auCounts[uList];
}

char ToLowerNarrow(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares the first uLength characters of pcBase with the whole of pcName, without regard to case.
bool BaseEqualsIgnoringCase(const char* pcBase, u32 uLength, const char* pcName)
{
    for (u32 u = 0; u < uLength; ++u)
    {
        // The end test comes first, so a name shorter than the base stops here and is not read
        // past its terminator.
        if (pcName[u] == '\0' || ToLowerNarrow(pcName[u]) != ToLowerNarrow(pcBase[u]))
            return false;
    }
    return pcName[uLength] == '\0';
}
// One match of the level folder search: a level file is a mission when a platform file of the same base name
// exists beside it and its mission data loads.
void OnLevelFile(const char* pcFileName, bool bFolder, void*)
{
    if (bFolder)
        return;
    // The base ends at the last dot: Dock.lvl leaves 4 characters. A name without a dot is used
    // whole.
    const char* pcDot = std::strrchr(pcFileName, '.');
    const std::size_t uBaseLength = pcDot ? static_cast<std::size_t>(pcDot - pcFileName) : std::strlen(pcFileName);
    const std::string xPlatformPath = GLYNT_Platform::GetLevelFilePath(std::string_view(pcFileName, uBaseLength),
                                                                       GLYNT_Platform::LEVEL_PATH_NAMED);
    if (!Tevra_PlatformFileAccess::FileExists(xPlatformPath.c_str()))
        return;
    const std::string xLevelPath = std::string("Environments\\") + pcFileName;

    GLYNT_Mission* pxMission = GLYNT_Mission::Create();
    if (!pxMission)
        return;
    s_pxMissionBeingLoaded = pxMission;
    // Points into the local xLevelPath, so it must be cleared before this function returns.
    s_pcFileBeingLoaded = xLevelPath.c_str();
    // Cleared for each file, or one rejected mission would make the later ones fail as well.
    s_bMissionRejected = false;
    const bool bLoaded = Tevra_Chunk_Loaders::LoadFile(xLevelPath.c_str());
    s_pxMissionBeingLoaded = nullptr;
    s_pcFileBeingLoaded = nullptr;
    if (!bLoaded || s_bMissionRejected)
    {
        GLYNT_Mission::Destroy(pxMission);
        return;
    }
    GLYNT_Mission_Table::AddMission(pxMission);
}
} // namespace

GLYNT_Mission* GLYNT_Mission::Create()
{
    GLYNT_Mission* pxMission = TEVRA_NEW GLYNT_Mission();
    return pxMission;
}

// The names are separate arrays, so they go before the entry that holds their pointers.
void GLYNT_Mission::Destroy(GLYNT_Mission*& rpxMission)
{
    if (!rpxMission)
        return;
    for (char16_t*& rpwcName : rpxMission->m_apwszDisplayNames)
        TEVRA_DELETE_ARRAY(rpwcName);
    TEVRA_DELETE(rpxMission);
}

// The length counts UTF-16 units without a terminator, which is added to the copy. The old name is
// released before the text is read, so pwcText must not point into it.
void GLYNT_Mission::SetDisplayName(u32 uLanguage, const char16_t* pwcText, u32 uLength)
{
    if (!TEVRA_VERIFY(uLanguage < GLYNT_NUM_LANGUAGES, "Language out of range"))
        return;
    TEVRA_DELETE_ARRAY(m_apwszDisplayNames[uLanguage]);
    if (!pwcText || uLength == 0)
        return;
    char16_t* pwcCopy = TEVRA_NEW_ARRAY(char16_t, uLength + 1);
    if (!pwcCopy)
        return;
    for (u32 u = 0; u < uLength; ++u)
        pwcCopy[u] = pwcText[u];
    pwcCopy[uLength] = u'\0';
    m_apwszDisplayNames[uLanguage] = pwcCopy;
}

void GLYNT_Mission_Table::Build()
{
    // A second build starts from an empty table rather than filing every level twice.
    Shutdown();
    GLYNT_Platform::FindFiles("Environments", "*.lvl", &OnLevelFile, nullptr);
}

// Walks the list of all missions because each filed entry is on it once; walking the game-type
// lists would free shared entries twice.
void GLYNT_Mission_Table::Shutdown()
{
    GLYNT_Mission* pxMission = s_apxHeads[GLYNT_MISSION_LIST_ALL];
    while (pxMission)
    {
        // Read before Destroy, which frees the entry that holds the link.
        GLYNT_Mission* pxNext = pxMission->m_apxNext[GLYNT_MISSION_LIST_ALL];
        GLYNT_Mission::Destroy(pxMission);
        pxMission = pxNext;
    }
    // The game-type and campaign heads still point at freed entries until they are reset here.
    for (u32 u = 0; u < GLYNT_NUM_MISSION_LISTS; ++u)
    {
        s_apxHeads[u] = nullptr;
        s_auCounts[u] = 0;
    }
}

// An entry must be added once only. One that fits no game type is freed through the local copy of
// the pointer, which leaves the caller's pointer unchanged, so the caller must not use it
// afterwards.
void GLYNT_Mission_Table::AddMission(GLYNT_Mission* pxMission)
{
    if (!TEVRA_VERIFY(pxMission, "NULL mission passed"))
        return;
    bool bFiled = false;
    for (s32 eType = 0; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (!(pxMission->m_uCategoryMask & (1u << eType)))
            continue;
        PushFront(static_cast<u32>(eType), pxMission);
        bFiled = true;
    }
    if (!bFiled)
    {
        // Playable with no game type: nothing could ever reach it.
        GLYNT_Mission::Destroy(pxMission);
        return;
    }
    if ((pxMission->m_uCategoryMask & (1u << GLYNT_GAME_TYPE_SINGLEPLAYER)) && !pxMission->m_bUnnumbered)
        PushFront(GLYNT_MISSION_LIST_CAMPAIGN, pxMission);
    PushFront(GLYNT_MISSION_LIST_ALL, pxMission);
}

u32 GLYNT_Mission_Table::GetNumMissions(s32 eGameType)
{
    if (eGameType < 0 || eGameType >= GLYNT_NUM_PLAYABLE_GAME_TYPES)
        return 0;
    return s_auCounts[eGameType];
}

u32 GLYNT_Mission_Table::GetNumSPLevels()
{
    return s_auCounts[GLYNT_GAME_TYPE_SINGLEPLAYER];
}

const GLYNT_Mission* GLYNT_Mission_Table::GetMission(s32 eGameType, u32 uIndex)
{
    if (eGameType < 0 || eGameType >= GLYNT_NUM_PLAYABLE_GAME_TYPES || uIndex >= s_auCounts[eGameType])
        return nullptr;
    const GLYNT_Mission* pxMission = s_apxHeads[eGameType];
    for (u32 u = 0; u < uIndex && pxMission; ++u)
        pxMission = pxMission->m_apxNext[eGameType];
    return pxMission;
}

// Matches the stored campaign order, not the place in the list. The count is the upper bound: with
// three numbered missions, orders 0 to 2 are looked for and 3 gives null at once.
const GLYNT_Mission* GLYNT_Mission_Table::GetCampaignMission(u32 uOrder)
{
    if (uOrder >= s_auCounts[GLYNT_MISSION_LIST_CAMPAIGN])
        return nullptr;
    for (const GLYNT_Mission* pxMission = s_apxHeads[GLYNT_MISSION_LIST_CAMPAIGN]; pxMission;
         pxMission = pxMission->m_apxNext[GLYNT_MISSION_LIST_CAMPAIGN])
    {
        if (pxMission->m_uCampaignOrder == uOrder)
            return pxMission;
    }
    return nullptr;
}

u32 GLYNT_Mission_Table::GetCampaignOrder(const GLYNT_Mission* pxMission)
{
    if (pxMission && (pxMission->m_uCategoryMask & (1u << GLYNT_GAME_TYPE_SINGLEPLAYER)))
        return pxMission->m_uCampaignOrder;
    return GLYNT_NOT_A_CAMPAIGN_MISSION;
}

bool GLYNT_Mission_Table::HasCategory(const GLYNT_Mission* pxMission, s32 eGameType)
{
    if (!pxMission || eGameType < 0 || eGameType >= 32)
        return false;
    return (pxMission->m_uCategoryMask & (1u << eGameType)) != 0;
}

const GLYNT_Mission* GLYNT_Mission_Table::FindMission(u32 uMissionID)
{
    for (u32 uList = 0; uList < GLYNT_NUM_GAME_TYPES; ++uList)
    {
        for (const GLYNT_Mission* pxMission = s_apxHeads[uList]; pxMission; pxMission = pxMission->m_apxNext[uList])
        {
            if (pxMission->m_uMissionID == uMissionID)
                return pxMission;
        }
    }
    return nullptr;
}

const GLYNT_Mission* GLYNT_Mission_Table::FindMissionByName(const char* pcName)
{
    // The base name: after the last folder separator, up to the extension.
    const char* pcBase = pcName ? pcName : "";
    for (const char* pc = pcBase; *pc; ++pc)
    {
        if (*pc == '/' || *pc == '\\')
            pcBase = pc + 1;
    }
    // Searched from the base on, so a dot in a folder name does not count. "Environments\Dock.lvl"
    // gives the base "Dock" with length 4.
    const char* pcDot = std::strrchr(pcBase, '.');
    const u32 uLength = pcDot ? static_cast<u32>(pcDot - pcBase) : static_cast<u32>(std::strlen(pcBase));

    for (u32 uList = 0; uList < GLYNT_NUM_GAME_TYPES; ++uList)
    {
        for (const GLYNT_Mission* pxMission = s_apxHeads[uList]; pxMission; pxMission = pxMission->m_apxNext[uList])
        {
            // An unnamed entry matches only an empty request, which is also what a null name
            // becomes.
            if (pxMission->m_strName.IsEmpty())
            {
                if (uLength == 0)
                    return pxMission;
                continue;
            }
            if (BaseEqualsIgnoringCase(pcBase, uLength, pxMission->m_strName.GetText()))
                return pxMission;
        }
    }
    return nullptr;
}

const GLYNT_Mission* GLYNT_Mission_Table::FindMissionByName(const char16_t* pwcName)
{
    // The whole name: a longer one cut short could match a mission it does not name.
    std::string xName;
    for (const char16_t* pwc = pwcName; pwc && *pwc != u'\0'; ++pwc)
        xName.push_back(Tevra_String::NarrowChar(*pwc));
    return FindMissionByName(xName.c_str());
}

// The position belongs to the first game-type list that holds the ID, so it fits GetMission for
// that type. An unknown ID gives 0 as well, the same as a list head.
u32 GLYNT_Mission_Table::GetListIndex(u32 uMissionID)
{
    for (u32 uList = 0; uList < GLYNT_NUM_GAME_TYPES; ++uList)
    {
        u32 uIndex = 0;
        for (const GLYNT_Mission* pxMission = s_apxHeads[uList]; pxMission;
             pxMission = pxMission->m_apxNext[uList], ++uIndex)
        {
            if (pxMission->m_uMissionID == uMissionID)
                return uIndex;
        }
    }
    return 0;
}

bool GLYNT_Mission_Table::GetLevelPath(const GLYNT_Mission* pxMission, char* pcBuffer, u32 uBufferSize)
{
    if (!pcBuffer || uBufferSize == 0)
        return false;
    pcBuffer[0] = '\0';
    if (!TEVRA_VERIFY(pxMission, "NULL mission passed"))
        return false;
    // A length equal to the buffer size is already too long because of the terminator:
    // "Environments/Dock.lvl" has 21 characters and needs 22 bytes.
    if (Tevra_String::Printf(pcBuffer, "Environments/%s.lvl", uBufferSize, false,
                             pxMission->m_strName.GetTextOrEmpty()) >= uBufferSize)
    {
        pcBuffer[0] = '\0';
        return false;
    }
    return true;
}

GLYNT_Mission* GLYNT_Mission_Table::GetMissionBeingLoaded()
{
    return s_pxMissionBeingLoaded;
}

const char* GLYNT_Mission_Table::GetFileBeingLoaded()
{
    return s_pcFileBeingLoaded;
}

void GLYNT_Mission_Table::RejectMissionBeingLoaded()
{
    s_bMissionRejected = true;
}

bool GLYNT_Mission_Table::IsCategoryMask(u32 uMask)
{
    return (uMask & CATEGORY_MASK_MARK) == CATEGORY_MASK_MARK;
}

// Turns a raw mask into a marked one with at most one team bit. 0x30004 carries both teams: the
// second is dropped, bit 2 lets the mask through, and the result is 0x55000002. Without bit 2 or
// bit 3 the result is the bare mark, which matches no mode and no team.
u32 GLYNT_Mission_Table::ConvertRawMask(u32 uMask)
{
    TEVRA_ASSERT(!IsCategoryMask(uMask), "Invalid bitfield");
    if (uMask & RAW_FIRST_TEAM)
        uMask &= ~RAW_SECOND_TEAM;
    if (!(uMask & (1u << 2)) && !(uMask & (1u << 3)))
        return CATEGORY_MASK_MARK;
    if (uMask & RAW_FIRST_TEAM)
        return CATEGORY_MASK_MARK | 0x2u;
    if (uMask & RAW_SECOND_TEAM)
        return CATEGORY_MASK_MARK | 0x4u;
    return CATEGORY_MASK_MARK;
}

u32 GLYNT_Mission_Table::NormaliseCategoryMask(u32 uMask)
{
    if (!IsCategoryMask(uMask))
        return ConvertRawMask(uMask);
    // When both are set the first wins: 0x55000006 becomes 0x55000002, so MaskHasTeam answers true
    // for alpha and false for beta.
    if ((uMask & 0x2u) && (uMask & 0x4u))
        uMask &= ~0x4u;
    if ((uMask & 0x8u) && (uMask & 0x10u))
        uMask &= ~0x10u;
    if ((uMask & 0x20u) && (uMask & 0x40u))
        uMask &= ~0x20u;
    return uMask;
}

bool GLYNT_Mission_Table::MaskHasGameMode(u32 uMask, s32 eGameType)
{
    uMask = NormaliseCategoryMask(uMask);
    if (!TEVRA_VERIFY(IsCategoryMask(uMask), "Invalid bitfield"))
        return false;
    // A converted raw mask never has 0x80, so it fails the campaign test.
    if (GLYNT_IsCampaignGameType(eGameType))
        return (uMask & 0x80u) != 0;
    // Every multiplayer mode uses the multiplayer spawn points.
    if (!TEVRA_VERIFY(GLYNT_IsMultiplayerGameType(eGameType), "Invalid Game Type"))
        return false;
    return (uMask & 0x6u) != 0;
}

bool GLYNT_Mission_Table::MaskHasTeam(u32 uMask, s32 iTeam)
{
    uMask = NormaliseCategoryMask(uMask);
    if (!TEVRA_VERIFY(IsCategoryMask(uMask), "Invalid bitfield"))
        return false;
    switch (iTeam)
    {
    case GLYNT_TEAM_NEUTRAL:
    case GLYNT_TEAM_USARMY:
    case GLYNT_TEAM_MILITIA:
        return false;
    case GLYNT_TEAM_DEATHMATCH:
        return (uMask & 0x1u) != 0;
    case GLYNT_TEAM_MP_ALPHA:
        return (uMask & (0x2u | 0x8u | 0x20u)) != 0;
    case GLYNT_TEAM_MP_BETA:
        return (uMask & (0x4u | 0x10u | 0x40u)) != 0;
    default:
        TEVRA_FAIL("Invalid Team.");
        return false;
    }
}
