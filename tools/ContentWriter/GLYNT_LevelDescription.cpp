/*
 * Turns the lines of a textual level description into level chunks and entity records, written
 * through a Tevra_ChunkWriter. Statement picks a branch by the line's first word; a branch reads
 * its keys through LevelKeys, checks them and writes, or opens a block. While a block is open,
 * m_eBlock says which, Field takes its lines and End writes what they collected, so the order is
 * Statement, Field lines, End. The navigation graph is kept after its block ends, because later
 * door statements look their connections up in it. Failure is a false return with the reason in
 * rxError.
 */
#include "tools/ContentWriter/GLYNT_LevelDescription.h"

#include "tools/ContentWriter/GLYNT_CameraRecords.h"
#include "tools/ContentWriter/GLYNT_SpeechRecords.h"
#include "tools/ContentWriter/GLYNT_CharacterContent.h"
#include "tools/ContentWriter/GLYNT_VehicleContent.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/GLYNT_FragmentContent.h"
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"
#include "tools/ContentWriter/GLYNT_HazardRecords.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"
#include "tools/ContentWriter/GLYNT_MissionRecords.h"
#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"
#include "tools/ContentWriter/Tevra_FragmentChunks.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include "tools/ContentWriter/Tevra_TreeContent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
// Multiplying degrees by this gives radians, so 90 becomes about 1.5708. It is applied once, while
// a key is being read or turned into its record; a value that has already been through
// LevelKeys::Angle must not be scaled again.
constexpr f32 DEGREES = 3.14159265f / 180.0f;
// The number of rows the weap statement writes. The armoury statement spells out the highest
// index, 48, by itself, so a change here has to be made there and in its error text as well.
constexpr u32 WEAPON_TYPES = 49;

// Reads the whole text as one number and leaves rfValue untouched when it refuses. Callers rely on
// that: they put the default into the variable first and pass it in.
bool ParseLevelFloat(const std::string& xText, f32& rfValue)
{
    char* pcEnd = nullptr;
    const f64 fValue = std::strtod(xText.c_str(), &pcEnd);
    // Empty text needs its own test, since strtod then stops at the terminator and would look like
    // a complete read of 0. The finite test catches 1e999, which strtod returns as infinity. The
    // size limit accepts 1000000 and refuses 1000001.
    if (xText.empty() || !pcEnd || *pcEnd != '\0' || !std::isfinite(fValue) || std::fabs(fValue) > 1e6)
        return false;
    rfValue = static_cast<f32>(fValue);
    return true;
}

// Appends to rxValues without clearing it, so callers hand in an empty vector. On a bad part it
// returns at once and leaves the values read so far in the vector; a caller that carries on after
// a failure has to reset it.
bool ParseFloats(const std::string& xText, char cSeparator, std::vector<f32>& rxValues)
{
    std::istringstream xList(xText);
    std::string xPart;
    // With a comma, "1,2" gives two values. "1,,2" is refused, because its middle part is empty
    // and ParseLevelFloat does not take empty text.
    while (std::getline(xList, xPart, cSeparator))
    {
        f32 fValue = 0.0f;
        if (!ParseLevelFloat(xPart, fValue))
            return false;
        rxValues.push_back(fValue);
    }
    // Empty text yields no parts at all, so the loop never fails on it; this test is what turns it
    // into a failure.
    return !rxValues.empty();
}

// Goes through a local list so that rxPoint changes only when exactly three numbers were read.
// "1,2" and "1,2,3,4" both leave the caller's default in place.
bool ParseLevelPoint(const std::string& xText, Tevra_Vector_3& rxPoint)
{
    std::vector<f32> xValues;
    if (!ParseFloats(xText, ',', xValues) || xValues.size() != 3)
        return false;
    rxPoint = Tevra_Vector_3(xValues[0], xValues[1], xValues[2]);
    return true;
}

// A door's connection: A>B, the connection from waypoint A to B of the graph, or a connection index word.
bool ParseDoorConnection(const std::string& xText, const Tevra_NavigationChunks::Graph& rxGraph, u32& ruWord)
{
    // The arrow decides the form: "3>7" is looked up in the graph, text without an arrow is taken
    // as the finished index word and is not compared with the graph here.
    const std::size_t uArrow = xText.find('>');
    char* pcEnd = nullptr;
    // The strto functions set errno on overflow but never clear it, so it is cleared before the
    // first conversion. An old error would otherwise refuse a good number.
    errno = 0;
    if (uArrow == std::string::npos)
    {
        const unsigned long long uValue = std::strtoull(xText.c_str(), &pcEnd, 0);
        // The minus sign is refused by name because strtoull accepts it and negates in unsigned
        // arithmetic: -18446744073709551615 would come back as 1 and pass the range test.
        if (xText.empty() || *pcEnd != '\0' || errno != 0 || uValue > 0xFFFFFFFFull || xText[0] == '-')
            return false;
        ruWord = static_cast<u32>(uValue);
        return true;
    }
    const std::string xFrom = xText.substr(0, uArrow);
    const std::string xTo = xText.substr(uArrow + 1);
    // Waypoint numbers are read in base 10, so a leading zero does not mean octal here as it does
    // in the word form. Both must fit the 16 bits that the graph's connections use for their ends.
    const unsigned long uFrom = std::strtoul(xFrom.c_str(), &pcEnd, 10);
    if (xFrom.empty() || *pcEnd != '\0' || uFrom > 0xFFFF)
        return false;
    const unsigned long uTo = std::strtoul(xTo.c_str(), &pcEnd, 10);
    // One errno test covers both conversions, since nothing clears it between them.
    if (xTo.empty() || *pcEnd != '\0' || uTo > 0xFFFF || errno != 0)
        return false;
    // The lookup's answer is the result, so a pair the graph cannot resolve is refused just like
    // unreadable text. The navigation block has to come before the door for the graph to hold
    // anything.
    return rxGraph.FindConnectionWord(static_cast<u16>(uFrom), static_cast<u16>(uTo), ruWord);
}

// The key=value words of a line, read with their defaults; the first bad or missing one is remembered.
class LevelKeys
{
public:
    // Both references are borrowed, so the line and the error text must outlive this object. The
    // error text should be empty at the start: the readers answer an absent key with
    // m_rxError.empty(), and a leftover error would make good lines fail.
    LevelKeys(const Tevra_DescriptionLine& rxLine, std::string& rxError) : m_rxLine(rxLine), m_rxError(rxError) {}

    // For the places where "not given" differs from "given with the default value", such as a
    // link's time scale or a particle effect's bounce plane.
    bool Has(const char* pcKey) const { return m_rxLine.xKeys.count(pcKey) != 0; }

    // An absent optional key leaves rfValue as it was and counts as success. That is how
    // statements declare defaults: they initialise the variable, then pass it in.
    bool Float(const char* pcKey, f32& rfValue, bool bRequired = false)
    {
        const std::string* pxText = Find(pcKey, bRequired);
        return !pxText || ParseLevelFloat(*pxText, rfValue) || Bad(pcKey);
    }
    // Base 0 lets a description write 0x10 for 16, and also makes 010 mean 8. An absent key
    // succeeds only while no error is recorded, so a missing required key, recorded by Find, makes
    // this return false.
    bool Integer(const char* pcKey, u32& ruValue, bool bRequired = false)
    {
        const std::string* pxText = Find(pcKey, bRequired);
        if (!pxText)
            return m_rxError.empty();
        errno = 0;
        char* pcEnd = nullptr;
        const unsigned long long uValue = std::strtoull(pxText->c_str(), &pcEnd, 0);
        // The value is held in 64 bits until it has been compared with 4294967295, so a larger
        // number is refused instead of losing its upper bits in the cast.
        if (pxText->empty() || *pcEnd != '\0' || errno != 0 || uValue > 0xFFFFFFFFull || (*pxText)[0] == '-')
            return Bad(pcKey);
        ruValue = static_cast<u32>(uValue);
        return true;
    }
    // Like Integer but for keys where a negative number has a meaning, such as a version of -1 or
    // a corona without a texture. The accepted range is -2147483648 to 2147483647, and there is no
    // required form.
    bool Signed(const char* pcKey, s32& riValue)
    {
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        errno = 0;
        char* pcEnd = nullptr;
        const long long iValue = std::strtoll(pxText->c_str(), &pcEnd, 0);
        if (pxText->empty() || *pcEnd != '\0' || errno != 0 || iValue < INT32_MIN || iValue > INT32_MAX)
            return Bad(pcKey);
        riValue = static_cast<s32>(iValue);
        return true;
    }
    // An angle given in degrees, kept in radians.
    bool Angle(const char* pcKey, f32& rfRadians)
    {
        f32 fDegrees = 0.0f;
        // Without the key, rfRadians keeps the caller's default, which is already in radians.
        // Passing it through the conversion below would scale it a second time.
        if (!Has(pcKey))
            return m_rxError.empty();
        if (!Float(pcKey, fDegrees))
            return false;
        rfRadians = fDegrees * DEGREES;
        return true;
    }
    // A list of whole numbers separated by commas (GUIDs, blocks).
    bool Integers(const char* pcKey, std::vector<u32>& rxValues)
    {
        // Values are appended, so a record's list should be empty beforehand. An absent key is
        // fine and adds nothing, but a key that is present with empty text is bad, which the last
        // line of the method sees to.
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        std::istringstream xList(*pxText);
        std::string xPart;
        while (std::getline(xList, xPart, ','))
        {
            errno = 0;
            char* pcEnd = nullptr;
            const unsigned long long uValue = std::strtoull(xPart.c_str(), &pcEnd, 0);
            if (xPart.empty() || *pcEnd != '\0' || errno != 0 || uValue > 0xFFFFFFFFull || xPart[0] == '-')
                return Bad(pcKey);
            rxValues.push_back(static_cast<u32>(uValue));
        }
        return !rxValues.empty() || Bad(pcKey);
    }
    // Groups of uGroup floats: the groups separated by semicolons, their values by commas.
    bool FloatGroups(const char* pcKey, std::size_t uGroup, std::vector<std::vector<f32>>& rxGroups)
    {
        // With uGroup 3, "0,0,0;4,0,0" gives two groups of three. A group of the wrong length
        // refuses the whole key, so callers may index a group up to uGroup - 1 without testing its
        // size again. How many groups there are is left to the caller.
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        std::istringstream xList(*pxText);
        std::string xPart;
        while (std::getline(xList, xPart, ';'))
        {
            std::vector<f32> xValues;
            if (!ParseFloats(xPart, ',', xValues) || xValues.size() != uGroup)
                return Bad(pcKey);
            rxGroups.push_back(xValues);
        }
        return !rxGroups.empty() || Bad(pcKey);
    }
    // Pairs A:B separated by commas.
    bool Pairs(const char* pcKey, std::vector<std::pair<f32, f32>>& rxPairs)
    {
        // "0:0,1:4" gives the pairs (0, 0) and (1, 4). Order is kept as written; nothing here
        // sorts the pairs or asks the first values to rise.
        const std::string* pxText = Find(pcKey, false);
        if (!pxText)
            return m_rxError.empty();
        std::istringstream xList(*pxText);
        std::string xPart;
        while (std::getline(xList, xPart, ','))
        {
            std::vector<f32> xValues;
            if (!ParseFloats(xPart, ':', xValues) || xValues.size() != 2)
                return Bad(pcKey);
            rxPairs.emplace_back(xValues[0], xValues[1]);
        }
        return !rxPairs.empty() || Bad(pcKey);
    }
    bool Point(const char* pcKey, Tevra_Vector_3& rxPoint, bool bRequired = false)
    {
        const std::string* pxText = Find(pcKey, bRequired);
        if (!pxText)
            return m_rxError.empty();
        // The caller's point survives both an absent key and a bad one, since ParseLevelPoint
        // assigns only after all three coordinates are read.
        return ParseLevelPoint(*pxText, rxPoint) || Bad(pcKey);
    }
    // Takes any text, the empty one included, so a caller that needs something in it must test for
    // that. The result is false if an earlier key of the same line had already failed.
    bool Text(const char* pcKey, std::string& rxText, bool bRequired = false)
    {
        const std::string* pxText = Find(pcKey, bRequired);
        if (pxText)
            rxText = *pxText;
        return m_rxError.empty();
    }
    // The yaw key as an orientation.
    bool Yaw(Tevra_Quat& rxOrientation, Tevra_Matrix* pxMatrix = nullptr)
    {
        // A line without yaw gets a turn of 0, and the orientation is assigned in that case too,
        // unlike Angle, which leaves its variable alone. The turn is about the Y axis, and records
        // that want a matrix pass one to be filled from the same quaternion.
        f32 fDegrees = 0.0f;
        if (!Float("yaw", fDegrees))
            return false;
        rxOrientation.FromAxisAngle(fDegrees * DEGREES, Tevra_Vector_3(0.0f, 1.0f, 0.0f));
        if (pxMatrix)
            rxOrientation.ToMatrix(*pxMatrix);
        return true;
    }

private:
    // The pointer returned leads into the line's own key map, so it is good only while the line
    // exists and its keys are not changed.
    const std::string* Find(const char* pcKey, bool bRequired)
    {
        const auto xFound = m_rxLine.xKeys.find(pcKey);
        if (xFound != m_rxLine.xKeys.end())
            return &xFound->second;
        if (bRequired)
            Bad(pcKey);
        return nullptr;
    }
    // Returns false so that a reader can end with "|| Bad(pcKey)". Just the first problem is kept,
    // for example "door: missing or bad time", because later ones may only follow from it. It uses
    // the line's first word, so no key may be read from a line without words.
    bool Bad(const char* pcKey)
    {
        if (m_rxError.empty())
            m_rxError = m_rxLine.xWords[0] + ": missing or bad " + pcKey;
        return false;
    }

    const Tevra_DescriptionLine& m_rxLine;
    std::string& m_rxError;
};

// The game physical object's record of a placed object: its shape, place and orientation, undamageable.
GLYNT_ContentChunks::GamePhysicalObject Placed(u32 uShapeID, const Tevra_Vector_3& xAt, const Tevra_Quat& xYaw,
                                               f32 fHealth = 100.0f)
{
    // Fields not set here keep the record's defaults. Callers assign the result over the whole
    // physical part, so anything they want to differ, such as m_bDamageable, has to be set after
    // this call and not before.
    GLYNT_ContentChunks::GamePhysicalObject xObject;
    xObject.xEngine.m_xPosition = xAt;
    xObject.xEngine.m_xOrientation = xYaw;
    xObject.xEngine.m_uShapeID = uShapeID;
    xObject.xEngine.m_fHealth = fHealth;
    return xObject;
}

// An unnamed shape gets 0 without being hashed, so leaving out the shape key yields a fixed value
// that does not depend on the hash. The same helper hashes texture animation and particle effect
// names.
u32 ShapeID(const std::string& xName)
{
    return xName.empty() ? 0u : Tevra_HashName(xName.c_str());
}

// The drawable form of a box-shaped shape: one level of detail, a strip of the box's faces, or (bCrossed) of three
// crossed quads through the box's middle.
void WriteBoxObject(Tevra_ChunkWriter& rxWriter, u32 uShapeID, const Tevra_BoundingBox& xBox, s32 iMaterial,
                    bool bCrossed = false)
{
    // The box is given by its limits, but MakeBoxLevel wants a middle and half sizes: limits 1 and
    // 5 along an axis become centre 3 and half 2. The crossed form takes the box as it is.
    const Tevra_Vector_3 xCentre((xBox.MinX + xBox.MaxX) * 0.5f, (xBox.MinY + xBox.MaxY) * 0.5f,
                                 (xBox.MinZ + xBox.MaxZ) * 0.5f);
    const Tevra_Vector_3 xHalf((xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f,
                               (xBox.MaxZ - xBox.MinZ) * 0.5f);
    const Tevra_MeshContent::ObjectLevel xLevel =
        bCrossed ? Tevra_MeshContent::MakeCrossedQuadsLevel(xBox, iMaterial)
                 : Tevra_MeshContent::MakeBoxLevel(xCentre, xHalf, 0.0f, iMaterial);
    Tevra_PCResourceChunks::ObjectLOD xObject;
    xObject.uKey = uShapeID;
    xObject.uVertices = static_cast<u32>(xLevel.xVertices.size());
    // In a triangle strip each index after the second completes one triangle, so 14 indices make
    // 12 triangles. The test keeps the unsigned subtraction from wrapping round when there are
    // fewer than two.
    xObject.uTriangles = xLevel.xIndices.size() >= 2 ? static_cast<u32>(xLevel.xIndices.size() - 2) : 0u;
    xObject.iMaterial = iMaterial;
    const u8* pucVertices = reinterpret_cast<const u8*>(xLevel.xVertices.data());
    // The record holds its vertices as plain bytes, hence the count times the size of one vertex.
    // The copy is made while xLevel is still alive, so the raw pointer does not outlast its data.
    xObject.xVertices.assign(pucVertices, pucVertices + xLevel.xVertices.size() * sizeof(xLevel.xVertices[0]));
    xObject.xIndices = xLevel.xIndices;
    Tevra_PCResourceChunks::WritePCResource(rxWriter, 2, "prop", Tevra_PCResourceChunks::MakeObjectData(xObject, 1),
                                            1);
}

// The record arrives already serialised by the Write function of its own type, so the class passed
// here must be the one that record belongs to; nothing at this point compares the two.
void WriteEntity(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClass, const std::vector<u8>& xRecord)
{
    Tevra_EntityChunks::WriteEntity(rxWriter, uGuid, uClass, xRecord);
}

// ---- The scripted-scene widgets ------------------------------------------------------------------------------

bool IsGamesceneWord(const std::string& xWord)
{
    // Statement uses this to send these words to WriteGamesceneStatement before it reads the
    // common keys. A word added here needs a branch there too, since that function treats whatever
    // it does not recognise as a shottarget.
    return xWord == "scenenode" || xWord == "scenestart" || xWord == "attractor" || xWord == "scenelink" ||
           xWord == "squad" || xWord == "shottarget";
}

// The navigation-widget part's keys, shared by nodes, start points, attractors and links.
bool ReadNavWidget(LevelKeys& rxKeys, GLYNT_GamesceneRecords::NavWidget& rxNav)
{
    // The version is signed in the record but read as unsigned, so it passes through a local that
    // starts with the record's own default. Without the key, the cast back restores that default
    // unchanged.
    u32 uVersion = static_cast<u32>(rxNav.iVersion);
    if (!rxKeys.Integer("navversion", uVersion) || !rxKeys.Integer("navflags", rxNav.uFlags) ||
        !rxKeys.Integer("wait", rxNav.uWaitType) || !rxKeys.Float("waittime", rxNav.fWaitTime) ||
        !rxKeys.Integers("links", rxNav.xLinks) || !rxKeys.Signed("template", rxNav.iAnimationTemplate) ||
        !rxKeys.Integer("action", rxNav.uSpecialAction) || !rxKeys.Integer("actiontarget", rxNav.uSpecialActionTarget))
        return false;
    rxNav.iVersion = static_cast<s32>(uVersion);
    return true;
}

// The node part's keys (and its widget and navigation-widget parts); the node's flags are pcFlagsKey.
bool ReadNode(LevelKeys& rxKeys, const Tevra_Vector_3& xAt, const char* pcVersionKey, const char* pcFlagsKey,
              GLYNT_GamesceneRecords::Node& rxNode, std::string& rxError)
{
    rxNode.xWidget.xPosition = xAt;
    // The two message blocks are read into 32-bit locals so that the range test further down can
    // see the full number. Read straight into 16 bits, 70000 would quietly turn into 4464.
    u32 uVersion = static_cast<u32>(rxNode.iVersion), uArrive = rxNode.uArriveBlock, uLeave = rxNode.uLeaveBlock;
    std::vector<f32> xArcs;
    // The version and flags keys come in as names because they differ by statement: a scenenode
    // uses "version" and "flags", while start points and attractors use "nodeversion" and
    // "nodeflags", leaving the plain words for their outer record.
    if (!ReadNavWidget(rxKeys, rxNode.xNav) || !rxKeys.Integer(pcVersionKey, uVersion) ||
        !rxKeys.Integer(pcFlagsKey, rxNode.uFlags) || !rxKeys.Integer("arrive", uArrive) ||
        !rxKeys.Integer("leave", uLeave) || !rxKeys.Angle("pitch", rxNode.fPitch) ||
        !rxKeys.Angle("yaw", rxNode.fYaw) || !rxKeys.Angle("roll", rxNode.fRoll) ||
        !rxKeys.Integer("occupant", rxNode.uCurrentActor) || !rxKeys.Integer("look", rxNode.uLookMode) ||
        !rxKeys.Angle("lookpitch", rxNode.fLookPitch) || !rxKeys.Angle("lookyaw", rxNode.fLookYaw))
        return false;
    // Exactly one group of two angles is wanted: arcs=90,45 stores about 1.571 as the positive arc
    // and 0.785 as the negative one. Without the key both keep the record's defaults.
    if (rxKeys.Has("arcs"))
    {
        std::vector<std::vector<f32>> xGroups;
        if (!rxKeys.FloatGroups("arcs", 2, xGroups) || xGroups.size() != 1)
        {
            rxError = "arcs: two angles in degrees, DEG,DEG";
            return false;
        }
        rxNode.fArcPositive = xGroups[0][0] * DEGREES;
        rxNode.fArcNegative = xGroups[0][1] * DEGREES;
    }
    if (uArrive > 0xFFFF || uLeave > 0xFFFF)
    {
        rxError = "arrive and leave are message blocks 0..65535";
        return false;
    }
    rxNode.iVersion = static_cast<s32>(uVersion);
    rxNode.uArriveBlock = static_cast<u16>(uArrive);
    rxNode.uLeaveBlock = static_cast<u16>(uLeave);
    // Old nodes carry the wait time in their own part.
    rxNode.fOldWaitTime = rxNode.xNav.fWaitTime;
    return true;
}

// Reads the part that a start point has beyond its node; the caller has already filled xNode
// through ReadNode. Values that end up in 16 or 8 bits wait in wider locals until they have been
// checked.
bool ReadStartPoint(LevelKeys& rxKeys, GLYNT_GamesceneRecords::StartPoint& rxPoint, std::string& rxError)
{
    u32 uVersion = static_cast<u32>(rxPoint.iVersion), uKilled = rxPoint.uKilledBlock, uShots = 0, uPickup = 0;
    std::vector<u32> xTurret;
    if (!rxKeys.Integer("version", uVersion) || !rxKeys.Integer("actor", rxPoint.uActorType) ||
        !rxKeys.Integer("skin", rxPoint.uSkinOrVehicleType) || !rxKeys.Integer("flags", rxPoint.uFlags) ||
        !rxKeys.Integer("killed", uKilled) || !rxKeys.Integer("shots", uShots) ||
        !rxKeys.Integer("spawn", rxPoint.uSpawnedGuid) || !rxKeys.Integer("weapon", rxPoint.uWeapon) ||
        !rxKeys.Signed("a", rxPoint.iSpawnParameterA) || !rxKeys.Signed("b", rxPoint.iSpawnParameterB) ||
        !rxKeys.Integers("turret", xTurret) || !rxKeys.Integer("private", rxPoint.uPrivateLink) ||
        !rxKeys.Integer("pickup", uPickup))
        return false;
    // The order of the tests matters: the emptiness test comes first because an absent turret key
    // is allowed, and the size test protects the maximum, which could not be dereferenced for an
    // empty list. Four values are needed, as they fill the four limits one by one.
    if (uKilled > 0xFFFF || uShots > 0xFFFF || uPickup > 0xFFFF ||
        (!xTurret.empty() && (xTurret.size() != 4 || *std::max_element(xTurret.begin(), xTurret.end()) > 255)))
    {
        rxError = "scenestart: killed, shots and pickup are 0..65535, turret=A,B,C,D each 0..255";
        return false;
    }
    rxPoint.iVersion = static_cast<s32>(uVersion);
    rxPoint.uKilledBlock = static_cast<u16>(uKilled);
    rxPoint.uSpecifiedShots = static_cast<u16>(uShots);
    rxPoint.uDeathPickupValue = static_cast<u16>(uPickup);
    for (std::size_t u = 0; u < xTurret.size(); ++u)
        rxPoint.aucTurretLimits[u] = static_cast<u8>(xTurret[u]);
    return true;
}

// The node part is read before this by the caller. Every key here is optional, so an attractor
// with none of them is written with the record's defaults.
bool ReadAttractor(LevelKeys& rxKeys, GLYNT_GamesceneRecords::Attractor& rxAttractor)
{
    u32 uVersion = static_cast<u32>(rxAttractor.iVersion);
    if (!rxKeys.Integer("version", uVersion) || !rxKeys.Integer("flags", rxAttractor.uFlags) ||
        !rxKeys.Integer("targettype", rxAttractor.uTargetType) ||
        !rxKeys.Integer("targetguid", rxAttractor.uTargetGuid) ||
        !rxKeys.Integer("rangemode", rxAttractor.uRangeMode) || !rxKeys.Float("range", rxAttractor.fRange))
        return false;
    rxAttractor.iVersion = static_cast<s32>(uVersion);
    return true;
}

// A node link: its track, how it is walked in time (a walking speed, or the distance/time entries), its speed
// graph in any of its forms, and the navigation widget's keys.
bool ReadNodeLink(LevelKeys& rxKeys, GLYNT_GamesceneRecords::NodeLink& rxLink, std::string& rxError)
{
    using namespace GLYNT_GamesceneRecords;
    u32 uVersion = static_cast<u32>(rxLink.iVersion);
    std::vector<std::vector<f32>> xPoints, xKeys;
    std::vector<std::pair<f32, f32>> xTimes;
    std::vector<f32> xDistances, xSamples;
    // Metres per second is not stated anywhere in the keys, but the arithmetic below treats this
    // as distance divided by time. It takes effect when no times are given, although its range is
    // tested in both cases.
    f32 fSpeed = 1.5f;
    std::string xText;
    if (!ReadNavWidget(rxKeys, rxLink.xNav) || !rxKeys.Integer("version", uVersion) ||
        !rxKeys.Integer("flags", rxLink.uFlags) || !rxKeys.Integer("from", rxLink.uSource, true) ||
        !rxKeys.Integer("to", rxLink.uTarget, true) || !rxKeys.FloatGroups("points", 3, xPoints) ||
        !rxKeys.FloatGroups("keys", 4, xKeys) || !rxKeys.Float("scale", rxLink.fDistanceScale) ||
        !rxKeys.Integer("grant", rxLink.uGrantedLink) || !rxKeys.Integer("pause", rxLink.uPauseType) ||
        !rxKeys.Integer("graph", rxLink.xSpeedGraph.uForm) ||
        !rxKeys.Pairs("controls", rxLink.xSpeedGraph.xControlPoints) || !rxKeys.Float("speed", fSpeed) ||
        !rxKeys.Pairs("times", xTimes) || !rxKeys.Float("timescale", rxLink.fTimeScale) ||
        !rxKeys.Text("distances", xText))
        return false;
    // The first and last points only shape the curve; the walked part runs from point 1 to the
    // last but one. Four points are therefore the fewest that leave a stretch between two curve
    // points, and the index arithmetic below depends on it.
    if (xPoints.size() < 4)
    {
        rxError = "scenelink: points=X,Y,Z;X,Y,Z;... with at least four points";
        return false;
    }
    for (const std::vector<f32>& rxPoint : xPoints)
        rxLink.xTrackPoints.emplace_back(rxPoint[0], rxPoint[1], rxPoint[2]);
    if (!xKeys.empty())
    {
        // Orientations belong to the curve points alone, so six points need four keys. The flag
        // set below marks the record as carrying them, whatever the flags key said.
        if (xKeys.size() != xPoints.size() - 2)
        {
            rxError = "scenelink: keys=X,Y,Z,W;... one orientation for each point but the first and last";
            return false;
        }
        rxLink.uFlags |= NODE_LINK_FLAG_ORIENTATION;
        for (const std::vector<f32>& rxKey : xKeys)
        {
            Tevra_Quat xKey;
            xKey.x = rxKey[0];
            xKey.y = rxKey[1];
            xKey.z = rxKey[2];
            xKey.w = rxKey[3];
            rxLink.xOrientationKeys.push_back(xKey);
        }
    }
    // One distance per point after the first, so six points need five. The count has to be right
    // because the length is picked from this list by position.
    if (!xText.empty() && (!ParseFloats(xText, ',', xDistances) || xDistances.size() != xPoints.size() - 1))
    {
        rxError = "scenelink: distances=D,D,... one for each point but the first";
        return false;
    }
    rxLink.xCumulativeDistances = xDistances;
    // The form is compared with the known ones before writing, since the record's layout depends
    // on it. Without the graph key the record's own default form is what gets tested.
    const u32 uForm = rxLink.xSpeedGraph.uForm;
    if (uForm != GRAPH_FORM_SAMPLES && uForm != GRAPH_FORM_POINTS && uForm != GRAPH_FORM_POINTS_EXTRA &&
        uForm != GRAPH_FORM_COUNTED)
    {
        rxError = "scenelink: graph is 10000, 10001, 10002 or 0 (the count-first form)";
        return false;
    }
    // Samples are read apart from the other keys because they need ParseFloats. They are stored
    // whatever form was chosen; this code does not compare the two.
    if (rxKeys.Has("samples"))
    {
        std::string xSampleText;
        rxKeys.Text("samples", xSampleText);
        if (!ParseFloats(xSampleText, ',', xSamples))
        {
            rxError = "scenelink: samples=F,F,...";
            return false;
        }
        rxLink.xSpeedGraph.xSamples = xSamples;
    }
    if (!(fSpeed > 0.0f))
    {
        rxError = "scenelink: the speed must be above 0";
        return false;
    }
    // The link's length, as the reader measures it: the cumulative distance at its last curve point.
    const std::vector<f32> xMeasured = xDistances.empty() ? MeasureDistances(rxLink.xTrackPoints) : xDistances;
    // Entry i holds the distance at point i + 1. With six points there are five entries, the last
    // curve point is number 4, and its distance is entry 3, which is the size minus 2. Four points
    // at least mean three entries, so the index stays in range.
    const f32 fLength = xMeasured[xMeasured.size() - 2];
    // With no times the link is walked evenly: a length of 6 at speed 1.5 gives the entries (0, 0)
    // and (1, 4) and a time scale of 1 / 1.5, about 0.667. A timescale key overrides only the
    // scale, not the entries.
    if (xTimes.empty())
    {
        rxLink.xDistanceTime = {{0.0f, 0.0f}, {1.0f, fLength / fSpeed}};
        if (!rxKeys.Has("timescale"))
            rxLink.fTimeScale = 1.0f / fSpeed;
    }
    else
    {
        for (const auto& rxEntry : xTimes)
            rxLink.xDistanceTime.push_back({rxEntry.first, rxEntry.second});
        // The scale is the last time over the length, so times=0:0,1:4 on a length of 6 gives 4 /
        // 6, the same 0.667 as an even walk at 1.5. The length test avoids dividing by zero when
        // the points coincide, and the default scale then stays.
        if (!rxKeys.Has("timescale") && fLength > 0.0f)
            rxLink.fTimeScale = xTimes.back().second / fLength;
    }
    rxLink.iVersion = static_cast<s32>(uVersion);
    return true;
}

// One sense link of a squad's saved knowledge: MEMBER,FLAGS,GUID,X,Y,Z (the member's index among the first 32).
bool ParseSenseLink(const std::string& xText, std::size_t uMembers, u32& ruMember,
                    GLYNT_GamesceneRecords::SenseLink& rxLink)
{
    // The fields mix whole numbers and floats, so they are split as text first and converted by
    // kind afterwards. Anything but six fields is refused before a field is touched.
    std::vector<std::string> xFields;
    std::istringstream xList(xText);
    std::string xField;
    while (std::getline(xList, xField, ','))
        xFields.push_back(xField);
    if (xFields.size() != 6)
        return false;
    // Member, flags and GUID go through the same strict conversion as LevelKeys::Integer, so flags
    // may be written in hexadecimal.
    u32 auWords[3] = {};
    for (u32 u = 0; u < 3; ++u)
    {
        errno = 0;
        char* pcEnd = nullptr;
        const unsigned long long uValue = std::strtoull(xFields[u].c_str(), &pcEnd, 0);
        if (xFields[u].empty() || *pcEnd != '\0' || errno != 0 || uValue > 0xFFFFFFFFull || xFields[u][0] == '-')
            return false;
        auWords[u] = static_cast<u32>(uValue);
    }
    f32 afAt[3] = {};
    for (u32 u = 0; u < 3; ++u)
        if (!ParseLevelFloat(xFields[3 + u], afAt[u]))
            return false;
    ruMember = auWords[0];
    rxLink.uFlags = auWords[1];
    rxLink.uGuid = auWords[2];
    rxLink.xPosition = Tevra_Vector_3(afAt[0], afAt[1], afAt[2]);
    // The outputs are assigned before this test, so on false they hold the refused values and must
    // not be used. The member has to be below both the squad's size and 32.
    return ruMember < uMembers && ruMember < 32;
}

bool ReadSquadManager(LevelKeys& rxKeys, GLYNT_GamesceneRecords::SquadManager& rxSquad, std::string& rxError)
{
    // Versions and blocks start from the record's defaults, as in the other readers, so an absent
    // key writes the default back unchanged.
    u32 uVersion = static_cast<u32>(rxSquad.iVersion), uGroupVersion = static_cast<u32>(rxSquad.iGroupVersion);
    u32 uAllDead = rxSquad.uAllDeadBlock, uKilled = rxSquad.uMemberKilledBlock;
    std::string xKnowledge;
    if (!rxKeys.Integer("version", uVersion) || !rxKeys.Integer("groupversion", uGroupVersion) ||
        !rxKeys.Integers("members", rxSquad.xMembers) || !rxKeys.Integer("flags", rxSquad.uFlags) ||
        !rxKeys.Integer("alldead", uAllDead) || !rxKeys.Integer("killed", uKilled) ||
        !rxKeys.Float("radius", rxSquad.fHomeRadius) || !rxKeys.Integer("dead", rxSquad.uDeadMembers) ||
        !rxKeys.Integer("ready", rxSquad.uTakedownReadyMembers) || !rxKeys.Text("knowledge", xKnowledge))
        return false;
    if (uAllDead > 0xFFFF || uKilled > 0xFFFF)
    {
        rxError = "squad: alldead and killed are message blocks 0..65535";
        return false;
    }
    // One list per member is made before the knowledge is read. ParseSenseLink checks the member
    // against the same count, which is what keeps the index into xKnowledge in bounds further
    // down. An empty knowledge text gives no parts and leaves the lists empty.
    rxSquad.xKnowledge.assign(rxSquad.xMembers.size(), {});
    std::istringstream xLinks(xKnowledge);
    std::string xLinkText;
    while (std::getline(xLinks, xLinkText, ';'))
    {
        u32 uMember = 0;
        GLYNT_GamesceneRecords::SenseLink xLink;
        if (!ParseSenseLink(xLinkText, rxSquad.xMembers.size(), uMember, xLink))
        {
            rxError = "squad: knowledge=MEMBER,FLAGS,GUID,X,Y,Z;... with MEMBER one of the first 32 members";
            return false;
        }
        rxSquad.xKnowledge[uMember].push_back(xLink);
    }
    rxSquad.iVersion = static_cast<s32>(uVersion);
    rxSquad.iGroupVersion = static_cast<s32>(uGroupVersion);
    rxSquad.uAllDeadBlock = static_cast<u16>(uAllDead);
    rxSquad.uMemberKilledBlock = static_cast<u16>(uKilled);
    return true;
}

// A scripted-scene widget's statement: its record, written as the entity of its class.
bool WriteGamesceneStatement(const std::string& xWord, u32 uGuid, LevelKeys& rxKeys, Tevra_ChunkWriter& rxWriter,
                             std::string& rxError)
{
    using namespace GLYNT_GamesceneRecords;
    // The place is required except for a scenelink, which can take it from its own curve. It is
    // read here once and handed on, so the readers below do not ask for it again.
    Tevra_Vector_3 xAt;
    if (!rxKeys.Point("at", xAt, xWord != "scenelink"))
        return false;
    if (xWord == "scenenode")
    {
        Node xNode;
        if (!ReadNode(rxKeys, xAt, "version", "flags", xNode, rxError))
            return false;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneNode, Write(xNode));
        return true;
    }
    if (xWord == "scenestart")
    {
        StartPoint xPoint;
        if (!ReadNode(rxKeys, xAt, "nodeversion", "nodeflags", xPoint.xNode, rxError) ||
            !ReadStartPoint(rxKeys, xPoint, rxError))
            return false;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneStartPoint, Write(xPoint, uGuid));
        return true;
    }
    if (xWord == "attractor")
    {
        Attractor xAttractor;
        if (!ReadNode(rxKeys, xAt, "nodeversion", "nodeflags", xAttractor.xNode, rxError) ||
            !ReadAttractor(rxKeys, xAttractor))
            return false;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneAttractor, Write(xAttractor));
        return true;
    }
    if (xWord == "scenelink")
    {
        NodeLink xLink;
        // Success here guarantees at least four track points, so index 1, the start of the walked
        // curve, exists when the link takes its place from it.
        if (!ReadNodeLink(rxKeys, xLink, rxError))
            return false;
        // Without a place of its own, a link stands where its curve starts.
        xLink.xWidget.xPosition = rxKeys.Has("at") ? xAt : xLink.xTrackPoints[1];
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneNodeLink, Write(xLink));
        return true;
    }
    if (xWord == "squad")
    {
        SquadManager xSquad;
        xSquad.xWidget.xPosition = xAt;
        if (!ReadSquadManager(rxKeys, xSquad, rxError))
            return false;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneSquadManager, Write(xSquad));
        return true;
    }
    // Reached by whatever word matched none of the branches above. IsGamesceneWord lets in only
    // shottarget besides those, so this is its branch, and it needs nothing but a GUID and a
    // place.
    ShotTarget xTarget;
    xTarget.xWidget.xPosition = xAt;
    WriteEntity(rxWriter, uGuid, GLYNTEntityClass_GamesceneWidget2, Write(xTarget));
    return true;
}

// A mission entity's statement. Every one is a trigger: active=0|1 (1), block=B (sent when it is triggered),
// onactivate=B (sent when it is activated).
//   objective  text=T (0..171) sort=S completed=0|1 version=0|1
//   condition  text=T success=0|1 fired=0|1 counters=K0,K1,K2,K3 (each 0..255) version=0|1
//   waymarker  at=X,Y,Z sort=S radius=R linked=0|1 alternate=0|1 tolerance=H reached=0|1 version=0|1
bool WriteMissionStatement(const std::string& xWord, u32 uGuid, const Tevra_Vector_3& xAt, LevelKeys& rxKeys,
                           Tevra_ChunkWriter& rxWriter, std::string& rxError)
{
    // The keys shared by the three mission words are read together, even where a word makes no use
    // of one: a condition accepts sort and then ignores it. Blocks that are not given stay at
    // 0xFFFF.
    u32 uActive = 1, uBlock = 0xFFFF, uOnActivate = 0xFFFF, uText = 0, uSort = 0, uVersion = 1;
    if (!rxKeys.Integer("active", uActive) || !rxKeys.Integer("block", uBlock) ||
        !rxKeys.Integer("onactivate", uOnActivate) || !rxKeys.Integer("text", uText) ||
        !rxKeys.Integer("sort", uSort) || !rxKeys.Integer("version", uVersion))
        return false;
    if (uBlock > 0xFFFF || uOnActivate > 0xFFFF || uText > 0xFFFF || uSort > 0xFFFF)
    {
        rxError = xWord + ": block, onactivate, text and sort are 16-bit";
        return false;
    }
    // The trigger part is filled once and then copied into whichever record is written. Slot 0
    // holds the block sent on activation and slot 2 the one sent on triggering; slots not set here
    // keep their defaults.
    Tevra_LogicRecords::Trigger xTrigger;
    xTrigger.xHeader.bActive = uActive != 0;
    xTrigger.auBlocks[0] = static_cast<u16>(uOnActivate);
    xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
    if (xWord == "objective")
    {
        GLYNT_MissionRecords::Objective xRecord;
        u32 uCompleted = 0;
        if (!rxKeys.Integer("completed", uCompleted))
            return false;
        xRecord.xTrigger = xTrigger;
        xRecord.uVersion = uVersion;
        xRecord.bCompleted = uCompleted != 0;
        xRecord.uText = uText;
        xRecord.uSortIndex = uSort;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Objective, GLYNT_MissionRecords::Write(xRecord));
        return true;
    }
    if (xWord == "condition")
    {
        GLYNT_MissionRecords::Condition xRecord;
        u32 uSuccess = 1, uFired = 0;
        std::vector<u32> xCounters;
        if (!rxKeys.Integer("success", uSuccess) || !rxKeys.Integer("fired", uFired) ||
            !rxKeys.Integers("counters", xCounters))
            return false;
        // Either no counters or exactly four. The limit of 255 comes from the bytes they are
        // stored in, and testing the count first means the maximum is never taken of an empty
        // list.
        if (!xCounters.empty() && (xCounters.size() != 4 || *std::max_element(xCounters.begin(), xCounters.end()) > 255))
        {
            rxError = "condition: counters=K0,K1,K2,K3, each 0..255";
            return false;
        }
        xRecord.xTrigger = xTrigger;
        xRecord.uVersion = uVersion;
        xRecord.bSuccess = uSuccess != 0;
        xRecord.bFired = uFired != 0;
        xRecord.uText = uText;
        for (std::size_t u = 0; u < xCounters.size(); ++u)
            xRecord.auCounters[u] = static_cast<u8>(xCounters[u]);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Condition, GLYNT_MissionRecords::Write(xRecord));
        return true;
    }
    // What remains is the waymarker, the one mission entity that uses the place. The at key is
    // optional in Statement, so without it the marker gets whatever xAt was constructed with.
    GLYNT_MissionRecords::WayMarker xRecord;
    u32 uLinked = 0, uAlternate = 0, uReached = 0;
    if (!rxKeys.Integer("linked", uLinked) || !rxKeys.Integer("alternate", uAlternate) ||
        !rxKeys.Integer("reached", uReached) || !rxKeys.Float("radius", xRecord.fRadius) ||
        !rxKeys.Float("tolerance", xRecord.fHeightTolerance))
        return false;
    xRecord.xTrigger = xTrigger;
    xRecord.uVersion = uVersion;
    xRecord.bLinked = uLinked != 0;
    xRecord.bAlternate = uAlternate != 0;
    xRecord.bReached = uReached != 0;
    xRecord.uSortIndex = static_cast<u16>(uSort);
    xRecord.xPosition = xAt;
    WriteEntity(rxWriter, uGuid, GLYNTEntityClass_WayMarker, GLYNT_MissionRecords::Write(xRecord));
    return true;
}
} // namespace

namespace
{
// A lamp's keys: colour=R,G,B (0..255) range= brightness= box=minX,maxX,minY,maxY,minZ,maxZ (its photon lights only
// what overlaps it) corona=SIZE coronatexture=NAME flags= version= (of the light's part, 0..5) health= explosion=.
bool ReadLight(LevelKeys& rxKeys, GLYNT_LevelObjectRecords::DestructibleLight& rxRecord, std::string& rxError)
{
    Tevra_LightWriter::DestructibleLight& rxLight = rxRecord.xEngine;
    // Seeding the colour from the record means that a lamp without a colour key is written with
    // its default colour, since the three components are copied back in any case.
    Tevra_Vector_3 xColour(rxLight.afColour[0], rxLight.afColour[1], rxLight.afColour[2]);
    u32 uVersion = 5;
    std::string xCoronaTexture;
    std::vector<std::vector<f32>> xBox;
    f32 fHealth = 10.0f;
    if (!rxKeys.Point("colour", xColour) || !rxKeys.Float("range", rxLight.fRange) ||
        !rxKeys.Float("brightness", rxLight.fBrightness) || !rxKeys.FloatGroups("box", 6, xBox) ||
        !rxKeys.Float("corona", rxLight.fCoronaSize) || !rxKeys.Text("coronatexture", xCoronaTexture) ||
        !rxKeys.Integer("flags", rxLight.uFlags) || !rxKeys.Integer("version", uVersion) ||
        !rxKeys.Float("health", fHealth) || !rxKeys.Integer("explosion", rxRecord.xStatic.uExplosionType))
        return false;
    // The box is optional, but one group is the most it may have, since the record stores a single
    // light box.
    if (uVersion > 5 || xBox.size() > 1)
    {
        rxError = "destructiblelight: version is 0..5 and box one group of six";
        return false;
    }
    rxLight.iVersion = static_cast<s32>(uVersion);
    rxLight.afColour[0] = xColour.x;
    rxLight.afColour[1] = xColour.y;
    rxLight.afColour[2] = xColour.z;
    if (!xBox.empty())
        rxLight.xLightBox = Tevra_BoundingBox(xBox[0][0], xBox[0][1], xBox[0][2], xBox[0][3], xBox[0][4], xBox[0][5]);
    // Giving a corona or a box turns on its flag bit, even if a flags key left that bit out:
    // flags=4 together with both keys is stored as 7. Nothing here clears a bit the flags key has
    // set.
    if (rxKeys.Has("corona"))
        rxLight.uFlags |= 1u;
    if (!xBox.empty())
        rxLight.uFlags |= 2u;
    // The texture is looked up by the hash the texture store files it under: its name without the extension.
    rxLight.uCoronaTexture = xCoronaTexture.empty() ? 0u : Tevra_HashNameNoExtension(xCoronaTexture.c_str());
    // The health is parked in the record for the caller, which rebuilds the physical part with
    // Placed and reads the number from here as an argument of that same call. It must therefore be
    // set before ReadLight returns.
    rxRecord.xStatic.xPhysical.xEngine.m_fHealth = fHealth;
    return true;
}

// An advanced lamp's keys beside the lamp's: off=MIN,MAX on=MIN,MAX (the flicker) start=R,G,B end=R,G,B
// fade=MIN,MAX hold=MIN,MAX (both holds) endrange= rangefade=MIN,MAX rangehold=MIN,MAX repeat=0/1 attach=GUID
// offset=X,Y,Z turn=0/1 off switched off at the start (switch=0).
bool ReadAdvancedLight(LevelKeys& rxKeys, Tevra_LightWriter::AdvancedLight& rxLight, std::string& rxError)
{
    // The light keeps its timings, colours and ranges in one list of floats addressed by position.
    // The indices below are that layout, and a wrong one would still be written without complaint.
    std::vector<f32>& rxW = rxLight.xWords;
    // Reads MIN,MAX and stores it at two positions, the larger first when bMaxFirst is set:
    // fade=1,3 puts 3 at index 10 and 1 at index 11. An absent key leaves both positions alone,
    // and a MAX below MIN is refused.
    const auto Pair = [&](const char* pcKey, std::size_t uFirst, std::size_t uSecond, bool bMaxFirst) {
        std::vector<std::vector<f32>> xGroups;
        if (!rxKeys.FloatGroups(pcKey, 2, xGroups))
            return false;
        if (xGroups.empty())
            return true;
        if (xGroups.size() != 1 || xGroups[0][1] < xGroups[0][0])
        {
            rxError = std::string("advancedlight: ") + pcKey + "=MIN,MAX with MAX at least MIN";
            return false;
        }
        rxW[uFirst] = bMaxFirst ? xGroups[0][1] : xGroups[0][0];
        rxW[uSecond] = bMaxFirst ? xGroups[0][0] : xGroups[0][1];
        return true;
    };
    // The end colour sits before the start colour in the list, at 4 to 6 against 7 to 9. Both
    // begin with the values already there, so giving one colour leaves the other at its default.
    Tevra_Vector_3 xStart(rxW[7], rxW[8], rxW[9]);
    Tevra_Vector_3 xEnd(rxW[4], rxW[5], rxW[6]);
    Tevra_Vector_3 xOffset;
    f32 fEndRange = rxLight.xLight.fRange;
    u32 uRepeat = 1, uTurn = 0, uSwitch = 1;
    // The fade, hold, rangefade and rangehold keys are each read twice, because one key fills two
    // pairs of positions. Reading a key does not use it up, so the second call sees the same text.
    if (!Pair("off", 0, 1, false) || !Pair("on", 2, 3, false) || !Pair("fade", 10, 11, true) ||
        !Pair("fade", 12, 13, true) || !Pair("hold", 14, 15, false) || !Pair("hold", 16, 17, false) ||
        !Pair("rangefade", 20, 21, true) || !Pair("rangefade", 22, 23, true) || !Pair("rangehold", 24, 25, false) ||
        !Pair("rangehold", 26, 27, false) || !rxKeys.Point("start", xStart) || !rxKeys.Point("end", xEnd) ||
        !rxKeys.Float("endrange", fEndRange) || !rxKeys.Integer("repeat", uRepeat) ||
        !rxKeys.Integer("attach", rxLight.uAttachGuid) || !rxKeys.Point("offset", xOffset) ||
        !rxKeys.Integer("turn", uTurn) || !rxKeys.Integer("switch", uSwitch))
        return false;
    rxW[4] = xEnd.x;
    rxW[5] = xEnd.y;
    rxW[6] = xEnd.z;
    rxW[7] = xStart.x;
    rxW[8] = xStart.y;
    rxW[9] = xStart.z;
    rxW[18] = rxLight.xLight.fRange;
    rxW[19] = fEndRange;
    rxLight.afAttachOffset[0] = xOffset.x;
    rxLight.afAttachOffset[1] = xOffset.y;
    rxLight.afAttachOffset[2] = xOffset.z;
    // Repeat sets two bits at once, turn and switch one each. With the defaults, repeat and switch
    // on and turn off, the result is 3 + 8 = 11.
    rxLight.uFlags = (uRepeat ? 3u : 0u) | (uTurn ? 4u : 0u) | (uSwitch ? 8u : 0u);
    return true;
}

// The statements of level logic's sounds and speech: sound controllers, music, meta-music and movie triggers,
// loudspeakers and conversations. Each may name the record version it writes (version=N) and whether it starts
// active (active=0|1).
bool WriteSoundStatement(const std::string& rxWord, u32 uGuid, const Tevra_Vector_3& xAt, LevelKeys& rxKeys,
                         Tevra_ChunkWriter& rxWriter, std::string& rxError)
{
    u32 uActive = 1;
    // The -1 stands for "not given". The branches below replace the record's version only when
    // this is 0 or more, so each record type can have a default of its own.
    s32 iVersion = -1;
    if (!rxKeys.Integer("active", uActive) || !rxKeys.Signed("version", iVersion))
        return false;
    Tevra_LogicRecords::Header xHeader;
    xHeader.bActive = uActive != 0;
    if (rxWord == "soundcontroller")
    {
        // soundcontroller guid=G phonon=ID [active=0|1]
        Tevra_LogicRecords::SoundController xRecord;
        xRecord.xHeader = xHeader;
        if (!rxKeys.Integer("phonon", xRecord.uPhononID, true))
            return false;
        if (iVersion >= 0)
            xRecord.iVersion = iVersion;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_SoundController, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "musictrigger")
    {
        // musictrigger guid=G track=N [fade=S] [loop=0|1] [volume=V]
        Tevra_LogicRecords::MusicTrigger xRecord;
        xRecord.xHeader = xHeader;
        u32 uLoop = 1;
        if (!rxKeys.Signed("track", xRecord.iTrack) || !rxKeys.Float("fade", xRecord.fFadeTime) ||
            !rxKeys.Integer("loop", uLoop) || !rxKeys.Float("volume", xRecord.fVolume))
            return false;
        xRecord.iFlag = uLoop != 0 ? 1 : 0;
        if (iVersion >= 0)
            xRecord.iVersion = iVersion;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_MusicTrigger, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "metamusictrigger")
    {
        // metamusictrigger guid=G [score="name" | track=HASH] [flags=BITS]: bit 4 starts (track 0 stops), bit 5
        // resumes, bits 1-3 steer to ambient, tension or action, bit 0 is passed along.
        Tevra_LogicRecords::MetaMusicTrigger xRecord;
        xRecord.xHeader = xHeader;
        std::string xScore;
        if (!rxKeys.Integer("track", xRecord.uTrack) || !rxKeys.Text("score", xScore) ||
            !rxKeys.Integer("flags", xRecord.uFlags))
            return false;
        // A score name wins over a track hash if a line has both, because it is hashed over the
        // number read just before.
        if (!xScore.empty())
            xRecord.uTrack = Tevra_HashName(xScore.c_str());
        if (iVersion >= 0)
            xRecord.iVersion = iVersion;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_MetaMusicTrigger, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "movietrigger")
    {
        // movietrigger guid=G [name="movie"] [option=N] [block=B]: block B is sent when it is triggered.
        Tevra_LogicRecords::FMVTrigger xRecord;
        xRecord.xTrigger.xHeader = xHeader;
        u32 uBlock = Tevra_LogicRecords::EMPTY;
        s32 iOption = 0;
        if (!rxKeys.Text("name", xRecord.xName) || !rxKeys.Signed("option", iOption) || !rxKeys.Integer("block", uBlock))
            return false;
        xRecord.iOption = iOption;
        xRecord.xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
        if (iVersion >= 0)
            xRecord.iVersion = iVersion;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_FMVTrigger, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "tannoy")
    {
        // tannoy guid=G at=X,Y,Z line=N [inner=M] [outer=M] [delay=A-B] [volume=V] [pausemusic=1] [repeat=1]
        // [flat=1] [on=1]
        GLYNT_SpeechRecords::Tannoy xRecord;
        u32 uLine = 0, uPause = 0, uRepeat = 0, uFlat = 0, uOn = 0;
        std::string xDelay;
        if (!rxKeys.Integer("line", uLine, true) || !rxKeys.Float("inner", xRecord.fInnerRadius) ||
            !rxKeys.Float("outer", xRecord.fOuterRadius) || !rxKeys.Float("volume", xRecord.fVolume) ||
            !rxKeys.Text("delay", xDelay) || !rxKeys.Integer("pausemusic", uPause) ||
            !rxKeys.Integer("repeat", uRepeat) || !rxKeys.Integer("flat", uFlat) || !rxKeys.Integer("on", uOn))
            return false;
        // A delay is one text holding two floats, such as 2-5, so it is split here and not by a
        // LevelKeys reader. Without the key the record's own delays stay. A line number above 999
        // is refused.
        if (uLine > 999 || (!xDelay.empty() && std::sscanf(xDelay.c_str(), "%f-%f", &xRecord.fMinDelay,
                                                           &xRecord.fMaxDelay) != 2))
        {
            rxError = "tannoy: line=0..999 [delay=MIN-MAX]";
            return false;
        }
        xRecord.afPosition[0] = xAt.x;
        xRecord.afPosition[1] = xAt.y;
        xRecord.afPosition[2] = xAt.z;
        xRecord.iLineID = static_cast<s32>(uLine);
        // The four switches become bits 0 to 3: pausemusic=1 with on=1 gives 1 + 8 = 9.
        xRecord.uFlags = (uPause ? 1u : 0u) | (uRepeat ? 2u : 0u) | (uFlat ? 4u : 0u) | (uOn ? 8u : 0u);
        if (iVersion >= 0)
            xRecord.iVersion = iVersion;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Tannoy, GLYNT_SpeechRecords::Write(xRecord));
        return true;
    }
    // conversation guid=G steps=BLOCK:DELAY,BLOCK:DELAY,... [protect=1]
    GLYNT_SpeechRecords::Conversation xRecord;
    xRecord.xHeader = xHeader;
    u32 uProtect = 0;
    std::string xSteps;
    if (!rxKeys.Text("steps", xSteps, true) || !rxKeys.Integer("protect", uProtect))
        return false;
    std::istringstream xList(xSteps);
    std::string xPart;
    while (std::getline(xList, xPart, ','))
    {
        unsigned uBlock = 0, uDelay = 0;
        // Each part must hold two whole numbers, both within 16 bits: steps=12:3,13:5 gives block
        // 12 with 3 and block 13 with 5. The tests come before the narrowing casts below, and the
        // steps keep their written order.
        if (std::sscanf(xPart.c_str(), "%u:%u", &uBlock, &uDelay) != 2 || uBlock > 0xFFFF || uDelay > 0xFFFF)
        {
            rxError = "conversation: steps=BLOCK:SECONDS,...";
            return false;
        }
        xRecord.xSteps.push_back(GLYNT_SpeechRecords::Step{static_cast<u16>(uBlock), static_cast<u16>(uDelay)});
    }
    xRecord.uFlags = uProtect ? 1u : 0u;
    if (iVersion >= 0)
        xRecord.iVersion = iVersion;
    WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Conversation, GLYNT_SpeechRecords::Write(xRecord));
    return true;
}
} // namespace

// Answers by comparing the word with a plain list. The list is kept apart from the branches in
// Statement, so a new statement has to be added in both places, or this function denies a word
// that Statement could handle.
bool GLYNT_LevelDescription::IsStatement(const std::string& xWord)
{
    for (const char* pcWord : {"materials", "render", "prop", "fragment", "glob", "weap", "start", "startpoint", "static", "door",
                               "lift", "switch", "item", "pane", "lookat", "splitter", "messages", "weaponview", "characters",
                               "navigation", "scenenode", "scenestart", "attractor", "scenelink", "squad",
                               "shottarget", "debugobject", "sniffer", "damagevolume", "multidamagevolume",
                               "explosion", "minefield", "mortarfield", "volumetrigger", "destructiblelight",
                               "advancedlight", "texanimcontrol", "pfx", "armoury", "txan", "objective", "condition",
                               "waymarker",
                               "missionvolume", "progressvolume", "flagbay", "hill", "spawnzone", "bombsite", "hovercam",
                               "surveillancecamera", "skybox", "weather", "corona", "posteffect", "cutscene", "vehicles",
                               "trembler", "tannoy", "conversation", "soundcontroller", "musictrigger",
                               "metamusictrigger", "movietrigger", "trees", "groundcover"})
        if (xWord == pcWord)
            return true;
    return false;
}

// Names the words that open a block, whose content arrives through Field and is written by End.
// These are the same words for which Statement sets m_eBlock, and the two must agree.
bool GLYNT_LevelDescription::IsBlock(const std::string& xWord)
{
    return xWord == "materials" || xWord == "messages" || xWord == "navigation" || Tevra_CutsceneDescription::IsBlock(xWord);
}

// The branches shown here that return false do so before their first write, so a line they refuse
// leaves no half-written chunk behind. Keep that order when adding one: read, check, then write.
bool GLYNT_LevelDescription::Statement(const Tevra_DescriptionLine& rxLine, Tevra_ChunkWriter& rxWriter,
                                       std::string& rxError)
{
    const std::string& rxWord = rxLine.xWords[0];
    // Shares rxError with the checks below. LevelKeys records only the first bad key, while a
    // branch's own check assigns its message directly and replaces what was there.
    LevelKeys xKeys(rxLine, rxError);
    // A cutscene is handled by an object of its own; this class only remembers that its block is
    // open, so that Field and End pass their calls on to it.
    if (Tevra_CutsceneDescription::IsBlock(rxWord))
    {
        m_eBlock = BLOCK_CUTSCENE;
        return m_xCutscene.Begin(rxLine, rxError);
    }
    if (rxWord == "materials")
    {
        m_eBlock = BLOCK_MATERIALS;
        // Emptied at the start and not at the end of a block, so a second materials block numbers
        // its textures and materials from 0 again instead of continuing the first.
        m_xTextures.clear();
        m_xMaterials.clear();
        return true;
    }
    if (rxWord == "messages")
    {
        m_eBlock = BLOCK_MESSAGES;
        // Block numbers index this list directly, so it has to start empty; otherwise messages of
        // an earlier messages block would be written a second time.
        m_xBlocks.clear();
        return true;
    }
    if (rxWord == "navigation")
    {
        u32 uVersion = TEVRA_NAV1_VERSION;
        if (!xKeys.Integer("version", uVersion))
            return false;
        // Two versions are accepted, the current one and the oldest; the default is the current
        // one. The choice is kept in a member because it is not needed until End writes the graph.
        if (uVersion != static_cast<u32>(TEVRA_NAV1_VERSION) && uVersion != static_cast<u32>(TEVRA_NAV1_OLDEST_VERSION))
        {
            rxError = "navigation: version is 10 or 11";
            return false;
        }
        m_eBlock = BLOCK_NAVIGATION;
        m_iNavigationVersion = static_cast<s32>(uVersion);
        // A fresh graph replaces the previous one, so doors that follow see only the connections
        // of the latest navigation block.
        m_xNavigation = Tevra_NavigationChunks::Graph();
        return true;
    }
    if (rxWord == "characters")
    {
        std::string xList;
        if (!xKeys.Text("skins", xList, true))
            return false;
        std::vector<std::string> xSkins;
        std::istringstream xNames(xList);
        std::string xName;
        // Empty names, as from two commas in a row, are skipped. Because of that, a text made only
        // of commas gives no skin at all, which the test below reports.
        while (std::getline(xNames, xName, ','))
            if (!xName.empty())
                xSkins.push_back(xName);
        if (xSkins.empty())
        {
            rxError = "characters: skins=NAME,NAME,...";
            return false;
        }
        GLYNT_CharacterContent::Write(rxWriter, xSkins);
        return true;
    }
    if (rxWord == "vehicles")
    {
        GLYNT_VehicleContent::Write(rxWriter);
        return true;
    }
    if (rxWord == "weaponview")
    {
        GLYNT_WeaponViewContent::Write(rxWriter);
        return true;
    }
    if (rxWord == "render")
    {
        std::string xSphere;
        if (!xKeys.Text("sphere", xSphere))
            return false;
        // The writer is told "no sphere" by a null pointer, so an absent key and an empty text
        // come to the same thing.
        Tevra_RenderChunks::WriteRenderSettings(rxWriter, xSphere.empty() ? nullptr : xSphere.c_str());
        return true;
    }
    if (rxWord == "skybox")
    {
        // The sky: its six faces' textures (below, south, north, east, west, above), its tint on a 0..255 scale
        // and its turn about the vertical in degrees.
        Tevra_ScreenFXChunks::Sky xSky;
        std::string xFaces;
        std::vector<f32> xColour;
        // Looked up directly because the colour is optional but, when present, needs exactly three
        // values; the test below makes both decisions in one condition.
        const auto xColourKey = rxLine.xKeys.find("colour");
        if (!xKeys.Text("faces", xFaces, true) || !xKeys.Angle("rotation", xSky.fRotation))
            return false;
        std::istringstream xNames(xFaces);
        std::string xName;
        // Faces are separated by semicolons and kept in the order given, since their position says
        // which side of the sky they are. An empty name between two semicolons still takes up a
        // place.
        while (std::getline(xNames, xName, ';'))
            xSky.xNames.push_back(xName);
        if (xSky.xNames.size() != Tevra_Skybox::NUM_FACES ||
            (xColourKey != rxLine.xKeys.end() && (!ParseFloats(xColourKey->second, ',', xColour) || xColour.size() != 3)))
        {
            rxError = "skybox: faces=NAME;NAME;NAME;NAME;NAME;NAME colour=R,G,B rotation=DEGREES";
            return false;
        }
        // Runs zero times when no colour was given, which leaves the sky's default tint in place.
        for (u32 u = 0; u < xColour.size(); ++u)
            xSky.afColour[u] = xColour[u];
        // The two further layers are not used: their slots stay empty.
        xSky.xNames.resize(Tevra_Skybox::NUM_SLOTS);
        xSky.uFlags = 0;
        Tevra_ScreenFXChunks::WriteSky(rxWriter, xSky);
        return true;
    }
    if (rxWord == "trees")
    {
        // A stand of the demo tree drawn by instancing: at=X,Y,Z;X,Y,Z;... scale=F, blending from the detailed
        // levels to the imposter over blend=START,RANGE metres. The set goes first, then the type.
        std::string xAt;
        f32 fScale = 1.0f;
        std::vector<f32> xPoints, xBlend;
        const auto xBlendKey = rxLine.xKeys.find("blend");
        if (!xKeys.Text("at", xAt, true) || !xKeys.Float("scale", fScale))
            return false;
        // Turning semicolons into commas makes one flat list, so at=0,0,0;5,0,2 becomes six
        // numbers, read below as two trees. Only the total is tested, which must be a multiple of
        // three.
        for (char& rcChar : xAt)
            if (rcChar == ';')
                rcChar = ',';
        if (!ParseFloats(xAt, ',', xPoints) || xPoints.empty() || xPoints.size() % 3 != 0 ||
            (xBlendKey != rxLine.xKeys.end() && (!ParseFloats(xBlendKey->second, ',', xBlend) || xBlend.size() != 2)))
        {
            rxError = "trees: at=X,Y,Z;X,Y,Z;... scale=F blend=START,RANGE";
            return false;
        }
        Tevra_TreeContent::InstanceSet xSet;
        // The index moves by three, one tree at a time, so the last argument is 0 for the first
        // tree, 2.1 for the second and 4.2 for the third. Neighbours in the list therefore never
        // receive the same value.
        for (std::size_t u = 0; u < xPoints.size(); u += 3)
            xSet.xInstances.push_back(Tevra_TreeContent::MakeInstance(xPoints[u], xPoints[u + 1], xPoints[u + 2], fScale,
                                                                      0.7f * static_cast<f32>(u)));
        Tevra_TreeContent::WriteInstanceSets(rxWriter, {xSet});
        Tevra_TreeContent::WriteTreeTypes(
            rxWriter, {Tevra_TreeContent::MakeDemoTree(1, xBlend.empty() ? 5.0f : xBlend[0], xBlend.empty() ? 40.0f : xBlend[1])});
        return true;
    }
    if (rxWord == "groundcover")
    {
        // Grass over a floor rectangle: area=X0,Z0,X1,Z1 y=F blades=N (a triangle) seed=N fade=F texture="NAME"
        // (a texture the level's materials name).
        std::string xTexture;
        std::vector<f32> xArea;
        f32 fY = 0.0f, fFade = 12.0f;
        u32 uBlades = 100, uSeed = 1;
        const auto xAreaKey = rxLine.xKeys.find("area");
        if (!xKeys.Text("texture", xTexture, true) || !xKeys.Float("y", fY) || !xKeys.Float("fade", fFade) ||
            !xKeys.Integer("blades", uBlades) || !xKeys.Integer("seed", uSeed))
            return false;
        // The area is required, but it needs four numbers and so is fetched straight from the
        // line; an absent key is caught by the first part of the test, before the iterator is
        // dereferenced.
        if (xAreaKey == rxLine.xKeys.end() || !ParseFloats(xAreaKey->second, ',', xArea) || xArea.size() != 4)
        {
            rxError = "groundcover: area=X0,Z0,X1,Z1 y=F blades=N seed=N fade=F texture=NAME";
            return false;
        }
        // Unlike the tree stand, which has writers of its own, the grass goes out as a general
        // resource holding a list with one carpet. The blades are generated here from the seed, so
        // the same line gives the same arguments each time.
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 6, "groundcover",
            Tevra_PCResourceChunks::MakeCarpetData(
                {Tevra_TreeContent::MakeGroundCover(xArea[0], xArea[1], xArea[2], xArea[3], fY, uBlades, uSeed, fFade, xTexture)}));
        return true;
    }
    if (rxWord == "weather")
    {
        // The weather: its flags (bit 0 sun glare), the sun's place and its glare's colour (0..1), and the level's
        // glow colour (0xAARRGGBB) and intensity.
        Tevra_ScreenFXChunks::Weather xWeather;
        std::vector<f32> xSun, xGlare;
        const auto xSunKey = rxLine.xKeys.find("sun");
        const auto xGlareKey = rxLine.xKeys.find("glare");
        if (!xKeys.Integer("flags", xWeather.uFlags) || !xKeys.Integer("glow", xWeather.uGlowColour) ||
            !xKeys.Float("intensity", xWeather.fGlowIntensity))
            return false;
        // The sun must be given, the glare may be left out. A glare that is present has to hold
        // three numbers; without it the weather keeps its default colour.
        if (xSunKey == rxLine.xKeys.end() || !ParseFloats(xSunKey->second, ',', xSun) || xSun.size() != 3 ||
            (xGlareKey != rxLine.xKeys.end() && (!ParseFloats(xGlareKey->second, ',', xGlare) || xGlare.size() != 3)))
        {
            rxError = "weather: sun=X,Y,Z glare=R,G,B glow=0xAARRGGBB intensity=F flags=N";
            return false;
        }
        xWeather.xSunPosition = Tevra_Vector_3(xSun[0], xSun[1], xSun[2]);
        if (!xGlare.empty())
            xWeather.xGlareColour = Tevra_Vector_3(xGlare[0], xGlare[1], xGlare[2]);
        Tevra_ScreenFXChunks::WriteWeather(rxWriter, xWeather);
        return true;
    }
    if (rxWord == "txan")
    {
        // A texture animation: name=NAME sequence=DURATION,FLAGS:U,V;U,V;... (| between sequences). The frames'
        // starts are spread evenly over the sequence, the first at 0 and (for two or more) the last at 1.
        Tevra_AnimationChunks::TextureAnimation xAnimation;
        std::string xSequences;
        if (!xKeys.Text("name", xAnimation.xName, true) || !xKeys.Text("sequence", xSequences, true))
            return false;
        std::istringstream xList(xSequences);
        std::string xSequenceText;
        while (std::getline(xList, xSequenceText, '|'))
        {
            // A sequence has two halves divided by its first colon. For "2,0:0,0;1,0" the head is
            // duration 2 and flags 0, and the rest is the frames (0, 0) and (1, 0).
            Tevra_AnimationChunks::TextureSequence xSequence;
            const std::size_t uColon = xSequenceText.find(':');
            std::vector<f32> xHead, xFrames;
            std::string xFrameText = uColon == std::string::npos ? std::string() : xSequenceText.substr(uColon + 1);
            for (char& rcChar : xFrameText)
                if (rcChar == ';')
                    rcChar = ',';
            // The missing colon is tested first, since without it the substring before it would be
            // the whole text. The duration must be above 0, and an odd count of frame values means
            // a U without its V.
            if (uColon == std::string::npos || !ParseFloats(xSequenceText.substr(0, uColon), ',', xHead) ||
                xHead.size() != 2 || !(xHead[0] > 0.0f) || !ParseFloats(xFrameText, ',', xFrames) ||
                xFrames.empty() || xFrames.size() % 2 != 0)
            {
                rxError = "txan: sequence=DURATION,FLAGS:U,V;U,V;... with a duration above 0";
                return false;
            }
            xSequence.fDuration = xHead[0];
            xSequence.uFlags = static_cast<u32>(xHead[1]);
            const std::size_t uCount = xFrames.size() / 2;
            for (std::size_t u = 0; u < uCount; ++u)
            {
                Tevra_AnimationChunks::TextureFrame xFrame;
                xFrame.fU = xFrames[2 * u];
                xFrame.fV = xFrames[2 * u + 1];
                // Three frames start at 0, 0.5 and 1. A single frame is treated apart because the
                // divisor, the count minus 1, would be 0.
                xFrame.fStart = uCount > 1 ? static_cast<f32>(u) / static_cast<f32>(uCount - 1) : 0.0f;
                xSequence.xFrames.push_back(xFrame);
            }
            xAnimation.xSequences.push_back(xSequence);
        }
        Tevra_AnimationChunks::WriteTextureAnimation(rxWriter, xAnimation);
        return true;
    }
    if (rxWord == "corona")
    {
        // A static corona: its place, colour (0..1), size (half its side), the level's texture number (-1
        // none), and flags (bit 0 directional, facing the direction given; bit 1 no distance limit; bit 2 no near
        // fade).
        Tevra_StaticCorona xCorona;
        std::vector<f32> xAt, xColour, xFacing;
        const auto xColourKey = rxLine.xKeys.find("colour");
        const auto xFacingKey = rxLine.xKeys.find("facing");
        const auto xAtKey = rxLine.xKeys.find("at");
        if (!xKeys.Float("size", xCorona.m_fSize) || !xKeys.Signed("texture", xCorona.m_iTexture) ||
            !xKeys.Integer("flags", xCorona.m_uFlags))
            return false;
        // The place is required while colour and facing are optional, yet all three need exactly
        // three numbers when present. The absent case is tested before each iterator is used.
        if (xAtKey == rxLine.xKeys.end() || !ParseFloats(xAtKey->second, ',', xAt) || xAt.size() != 3 ||
            (xColourKey != rxLine.xKeys.end() && (!ParseFloats(xColourKey->second, ',', xColour) || xColour.size() != 3)) ||
            (xFacingKey != rxLine.xKeys.end() && (!ParseFloats(xFacingKey->second, ',', xFacing) || xFacing.size() != 3)))
        {
            rxError = "corona: at=X,Y,Z colour=R,G,B facing=X,Y,Z size=F texture=N flags=N";
            return false;
        }
        // After the test above the optional lists hold either none or three values, so emptiness
        // is the only thing left to ask before indexing them. An empty one keeps the corona's
        // default.
        for (u32 u = 0; u < 3; ++u)
        {
            xCorona.m_afPosition[u] = xAt[u];
            if (!xColour.empty())
                xCorona.m_afColour[u] = xColour[u];
            if (!xFacing.empty())
                xCorona.m_afDirection[u] = xFacing[u];
        }
        Tevra_ScreenFXChunks::WriteCoronas(rxWriter, {xCorona});
        return true;
    }
    if (rxWord == "posteffect")
    {
        // A post-effect template, known by its name's hash: its components in this order, each where its key is
        // given: tint=AMOUNT,RED,GREEN,BLUE (percent), contrast=BRIGHTNESS,CONTRAST (percent), gamma=G.
        Tevra_ScreenFXChunks::PostEffectTemplate xTemplate;
        if (!xKeys.Text("name", xTemplate.xName, true))
            return false;
        // The hash is what identifies the template, so another record that refers to it must hash
        // exactly the same name.
        xTemplate.uID = Tevra_HashName(xTemplate.xName.c_str());
        // The table fixes the order in which the components are written, whatever order the keys
        // have on the line, and ties each key to its type number and its count of values.
        const struct
        {
            const char* pcKey;
            u32 uType;
            std::size_t uValues;
        } axKinds[] = {{"tint", 9, 4}, {"contrast", 1, 2}, {"gamma", 7, 1}};
        for (const auto& rxKind : axKinds)
        {
            const auto xKey = rxLine.xKeys.find(rxKind.pcKey);
            if (xKey == rxLine.xKeys.end())
                continue;
            std::vector<f32> xValues;
            if (!ParseFloats(xKey->second, ',', xValues) || xValues.size() != rxKind.uValues)
            {
                rxError = "posteffect: name=NAME tint=A,R,G,B contrast=B,C gamma=G";
                return false;
            }
            // The block starts with an empty payload. Each value is then serialised by FloatBlock
            // on its own and its bytes are appended, so tint, with four values, ends up with four
            // floats in a row under one type.
            Tevra_ScreenFXChunks::PostEffectBlock xBlock = Tevra_ScreenFXChunks::FloatBlock(rxKind.uType, 1, {});
            for (f32 fValue : xValues)
            {
                const Tevra_ScreenFXChunks::PostEffectBlock xOne = Tevra_ScreenFXChunks::FloatBlock(0, 1, {fValue});
                xBlock.xPayload.insert(xBlock.xPayload.end(), xOne.xPayload.begin(), xOne.xPayload.end());
            }
            xTemplate.xBlocks.push_back(xBlock);
        }
        Tevra_ScreenFXChunks::WritePostEffect(rxWriter, xTemplate);
        return true;
    }
    if (rxWord == "prop")
    {
        std::string xName;
        // Stays at all ones unless a material is named, and becomes -1 when it is cast to signed
        // below.
        u32 uMaterial = 0xFFFFFFFFu;
        u32 uHash = 0;
        std::vector<f32> xBounds;
        const auto xBox = rxLine.xKeys.find("box");
        std::string xForm = "box";
        if (!xKeys.Text("name", xName, true) || !xKeys.Integer("material", uMaterial) ||
            !xKeys.Integer("hash", uHash) || !xKeys.Text("form", xForm))
            return false;
        if (xForm != "box" && xForm != "cross")
        {
            rxError = "prop: form is box or cross";
            return false;
        }
        // Each minimum must lie strictly below its maximum, so flat boxes are refused along with
        // inverted ones. Everything built from the bounds further down, mesh, custom bounds and
        // drawable box, can count on a real volume.
        if (xBox == rxLine.xKeys.end() || !ParseFloats(xBox->second, ',', xBounds) || xBounds.size() != 6 ||
            xBounds[0] >= xBounds[1] || xBounds[2] >= xBounds[3] || xBounds[4] >= xBounds[5])
        {
            rxError = "prop: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ with each minimum below its maximum";
            return false;
        }
        const Tevra_BoundingBox xBounding(xBounds[0], xBounds[1], xBounds[2], xBounds[3], xBounds[4], xBounds[5]);
        const s32 iMaterial = static_cast<s32>(uMaterial);
        Tevra_RenderChunks::Shape xShape;
        // A given hash takes precedence over the name, which lets a prop stand in for a shape
        // known only by its hash. A hash of 0 counts as not given.
        xShape.uShapeID = uHash != 0 ? uHash : ShapeID(xName);
        // The mesh carries no material of its own: once the level is in, it takes its drawable object's.
        Tevra_CollisionChunks::Mesh xMesh;
        xMesh.AddBox(xBounding);
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        // The three writes share one shape ID, and that is all that ties the shape, its custom
        // bounds and its drawable object together. Use xShape.uShapeID in each, not the name,
        // since the hash key may have replaced it.
        Tevra_RenderChunks::WriteShape(rxWriter, xShape);
        Tevra_RenderChunks::WriteShapeData(rxWriter, xShape.uShapeID, TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB, xBounding);
        WriteBoxObject(rxWriter, xShape.uShapeID, xBounding, iMaterial, xForm == "cross");
        return true;
    }
    if (rxWord == "fragment")
    {
        // What a shape breaks into: its pieces (each NAME:COUNT, thrown from random places within the shape), the
        // shape left standing (main) or, with whole=1, the one object that stands for it all. A whole object given
        // the shape's box (box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ) gets its animated skin here: the box toppling over
        // in seconds=S (1 by default).
        Tevra_FragmentChunks::FragmentType xType;
        std::string xName, xPieces, xMain;
        u32 uWhole = 0;
        f32 fSeconds = 1.0f;
        std::vector<f32> xTopple;
        const auto xToppleBox = rxLine.xKeys.find("box");
        if (!xKeys.Text("shape", xName, true) || !xKeys.Text("pieces", xPieces) || !xKeys.Text("main", xMain) ||
            !xKeys.Integer("whole", uWhole) || !xKeys.Float("seconds", fSeconds))
            return false;
        // A box makes sense only for a whole object, so it is refused without whole=1. The number
        // of seconds is tested just in this case, because nothing but the toppling uses it.
        if (xToppleBox != rxLine.xKeys.end() &&
            (uWhole == 0 || !ParseFloats(xToppleBox->second, ',', xTopple) || xTopple.size() != 6 ||
             xTopple[0] >= xTopple[1] || xTopple[2] >= xTopple[3] || xTopple[4] >= xTopple[5] || !(fSeconds > 0.0f)))
        {
            rxError = "fragment: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ (each minimum below its maximum) only with whole=1, "
                      "and seconds above 0";
            return false;
        }
        xType.uShapeID = ShapeID(xName);
        xType.bWholeObject = uWhole != 0;
        // The shape left standing goes in before the pieces and is marked by its flag. Its count
        // is left at the entry's default.
        if (!xMain.empty())
        {
            Tevra_FragmentEntry xEntry;
            xEntry.m_uFragmentShapeID = ShapeID(xMain);
            xEntry.m_uFlags = Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT;
            xType.xEntries.push_back(xEntry);
        }
        std::istringstream xList(xPieces);
        std::string xPiece;
        while (std::getline(xList, xPiece, ','))
        {
            // The last colon is taken, so a piece name may contain colons itself: "a:b:3" is the
            // shape "a:b", three times.
            const std::size_t uColon = xPiece.rfind(':');
            char* pcEnd = nullptr;
            const unsigned long uCount =
                uColon == std::string::npos ? 0ul : std::strtoul(xPiece.c_str() + uColon + 1, &pcEnd, 10);
            // A colon at position 0 means an empty name. The end pointer stays null when there was
            // no colon, so it is tested before it is read. Text that is not a number after the
            // colon, or a count of 0 or above 64, is refused.
            if (uColon == 0 || uColon == std::string::npos || !pcEnd || *pcEnd != '\0' || uCount == 0 ||
                uCount > 64)
            {
                rxError = "fragment: pieces=NAME:COUNT,... with each count 1..64";
                return false;
            }
            Tevra_FragmentEntry xEntry;
            xEntry.m_uFragmentShapeID = ShapeID(xPiece.substr(0, uColon));
            xEntry.m_uCount = static_cast<u32>(uCount);
            xType.xEntries.push_back(xEntry);
        }
        // A whole object may come without entries, since it stands for the entire shape. Any other
        // type with none would describe a break that leaves nothing.
        if (xType.xEntries.empty() && !xType.bWholeObject)
        {
            rxError = "fragment: a shape breaks into pieces, a main shape or a whole object";
            return false;
        }
        Tevra_FragmentChunks::WriteFragmentType(rxWriter, xType);
        // The toppling skin is written for the same name as the fragment type and after it. The
        // list is non-empty only if the box passed the test above, so six values are there.
        if (!xTopple.empty())
            GLYNT_FragmentContent::WriteToppling(
                rxWriter, xName, Tevra_BoundingBox(xTopple[0], xTopple[1], xTopple[2], xTopple[3], xTopple[4], xTopple[5]),
                fSeconds);
        return true;
    }
    if (rxWord == "glob")
    {
        // The keys are read straight into the defaults, so a glob line without keys writes the
        // default parameters.
        GLYNT_ContentChunks::GlobalParameters xGlobals;
        if (!xKeys.Float("sea", xGlobals.fSeaHeight) || !xKeys.Integer("switches", xGlobals.uSwitches) ||
            !xKeys.Float("scale", xGlobals.fAIDistanceScale))
            return false;
        GLYNT_ContentChunks::WriteGlobalParameters(rxWriter, xGlobals);
        return true;
    }
    if (rxWord == "weap")
    {
        f32 fFactor = 1.0f;
        if (!xKeys.Float("factor", fFactor))
            return false;
        // One factor is repeated for three columns in each of the 49 rows: factor=0.5 writes 0.5
        // in 147 places. There is no way here to set a single weapon.
        GLYNT_ContentChunks::WriteWeaponDamageTable(rxWriter,
                                                    std::vector<std::array<f32, 3>>(WEAPON_TYPES, {fFactor, fFactor, fFactor}));
        return true;
    }
    if (rxWord == "start")
    {
        // This kind of start is addressed by an index and goes out through its own writer, with no
        // GUID and no entity class. The startpoint statement below is the entity counterpart.
        Tevra_LogicRecords::StartPosition xStart;
        u32 uIndex = 0;
        u32 uModes = 0;
        Tevra_Quat xYaw;
        if (!xKeys.Integer("index", uIndex, true) || !xKeys.Point("at", xStart.xPosition, true) ||
            !xKeys.Yaw(xYaw, &xStart.xOrientation) || !xKeys.Integer("modes", uModes))
            return false;
        xStart.iIndex = static_cast<s32>(uIndex);
        xStart.iExtra = static_cast<s32>(uModes);
        Tevra_LogicRecords::WriteStartPosition(rxWriter, xStart);
        return true;
    }

    // The level objects: every one has a GUID.
    u32 uGuid = 0;
    // Scene widgets leave before the common keys are read because they treat them differently:
    // their place may be required, and their yaw is stored as an angle by ReadNode and not as a
    // quaternion. The GUID test is repeated here for that reason.
    if (IsGamesceneWord(rxWord))
    {
        if (!xKeys.Integer("guid", uGuid, true))
            return false;
        if (uGuid < 100000 || uGuid > 149999)
        {
            rxError = rxWord + ": a level object's GUID is 100000..149999";
            return false;
        }
        return WriteGamesceneStatement(rxWord, uGuid, xKeys, rxWriter, rxError);
    }
    Tevra_Vector_3 xAt;
    Tevra_Quat xYaw;
    std::string xShape;
    // The place is optional at this point since many words do without it: a door starts at its
    // closed position, a lift at its first stop, and volumes carry boxes. A missing shape leaves
    // the name empty, which ShapeID turns into 0.
    if (!xKeys.Integer("guid", uGuid, true) || !xKeys.Point("at", xAt) || !xKeys.Yaw(xYaw) ||
        !xKeys.Text("shape", xShape))
        return false;
    // Both ends belong to the range, so 50000 objects can have a GUID. The test does not look for
    // duplicates.
    if (uGuid < 100000 || uGuid > 149999)
    {
        rxError = rxWord + ": a level object's GUID is 100000..149999";
        return false;
    }
    if (rxWord == "startpoint")
    {
        // Place and orientation are all it stores. The yaw was read as a quaternion with the
        // common keys and is turned into the matrix this record wants.
        Tevra_LogicRecords::StartPoint xPoint;
        xPoint.xPosition = xAt;
        xYaw.ToMatrix(xPoint.xOrientation);
        WriteEntity(rxWriter, uGuid, TevraEntityClass_StartPoint, Tevra_LogicRecords::Write(xPoint));
        return true;
    }
    if (rxWord == "static")
    {
        GLYNT_LevelObjectRecords::StaticObject xRecord;
        f32 fHealth = 100.0f;
        u32 uBreakable = 0;
        if (!xKeys.Float("health", fHealth) || !xKeys.Integer("breakable", uBreakable))
            return false;
        // The damage switch is set after Placed, whose result replaces the entire physical part.
        // Health is stored even for an object that is not breakable.
        xRecord.xPhysical = Placed(ShapeID(xShape), xAt, xYaw, fHealth);
        xRecord.xPhysical.xEngine.m_bDamageable = uBreakable != 0;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_StaticObject, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "trembler")
    {
        // health=H explosion=T version=0..2 (of the static object's record, which is the bomb's); the model is the
        // bomb's own, whatever shape is named.
        GLYNT_LevelObjectRecords::StaticObject xRecord;
        f32 fHealth = 10.0f;
        // Starts from the record's own version so that leaving out the key writes the current
        // default. It is compared as unsigned, which makes a single upper limit enough.
        u32 uVersion = static_cast<u32>(xRecord.iVersion);
        if (!xKeys.Float("health", fHealth) || !xKeys.Integer("explosion", xRecord.uExplosionType) ||
            !xKeys.Integer("version", uVersion))
            return false;
        if (uVersion > static_cast<u32>(GLYNT_ServerEntity_StaticObject::CURRENT_VERSION) || !(fHealth > 0.0f))
        {
            rxError = "trembler: version is 0..2 and health above 0";
            return false;
        }
        xRecord.iVersion = static_cast<s32>(uVersion);
        // The shape comes from a constant shared with the game code, so the shape key is read with
        // the common keys and then left unused.
        xRecord.xPhysical = Placed(ShapeID(GLYNT_TREMBLER_BOMB_MODEL), xAt, xYaw, fHealth);
        xRecord.xPhysical.xEngine.m_bDamageable = true;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_TremblerBomb, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "door")
    {
        GLYNT_LevelObjectRecords::Door xRecord;
        u32 uLocked = 0;
        if (!xKeys.Point("closed", xRecord.xEngine.xClosedPosition, true) ||
            !xKeys.Point("open", xRecord.xEngine.xOpenPosition, true) ||
            !xKeys.Float("time", xRecord.xEngine.fMovementTime) || !xKeys.Integer("locked", uLocked))
            return false;
        // Written as a negated comparison, so zero and negative times fail together. A time of 0
        // would leave no duration for the move between the two positions.
        if (!(xRecord.xEngine.fMovementTime > 0.0f))
        {
            rxError = "door: the movement time must be above 0";
            return false;
        }
        // The bit is added to the record's default flags and not assigned, so other default bits
        // survive.
        xRecord.xEngine.uFlags |= uLocked ? 1u : 0u;
        if (const auto xList = rxLine.xKeys.find("connections"); xList != rxLine.xKeys.end())
        {
            std::istringstream xWords(xList->second);
            std::string xWord;
            while (std::getline(xWords, xWord, ','))
            {
                u32 uWord = 0;
                // The lookup uses the graph still held from the last navigation block. A door
                // placed before that block can give finished index words but not the A>B form,
                // since there is no connection to find yet.
                if (!ParseDoorConnection(xWord, m_xNavigation, uWord))
                {
                    rxError = "door: connections are A>B (a connection of the navigation block above) or index "
                              "words; '" + xWord + "' is neither";
                    return false;
                }
                xRecord.xEngine.xConnections.push_back(uWord);
            }
        }
        // The door is placed where it is closed, whatever the at key says. The orientation does
        // come from the common yaw key.
        xRecord.xPhysical = Placed(ShapeID(xShape), xRecord.xEngine.xClosedPosition, xYaw);
        WriteEntity(rxWriter, uGuid, TevraEntityClass_Door, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "lift")
    {
        GLYNT_LevelObjectRecords::Lift xRecord;
        const auto xStops = rxLine.xKeys.find("stops");
        std::vector<f32> xValues;
        if (!xKeys.Float("speed", xRecord.xEngine.fSpeed))
            return false;
        // A missing key becomes empty text, which ParseFloats refuses, so absent and malformed
        // stops share one error message.
        std::string xList = xStops == rxLine.xKeys.end() ? std::string() : xStops->second;
        for (char& rcChar : xList)
            if (rcChar == ';')
                rcChar = ',';
        // Two stops are six numbers, so fewer than six is too few and a remainder after dividing
        // by three is an incomplete stop. The speed is tested together with them.
        if (!ParseFloats(xList, ',', xValues) || xValues.size() < 6 || xValues.size() % 3 != 0 ||
            !(xRecord.xEngine.fSpeed > 0.0f))
        {
            rxError = "lift: stops=X,Y,Z;X,Y,Z... (two or more) and a speed above 0";
            return false;
        }
        for (std::size_t u = 0; u < xValues.size(); u += 3)
            xRecord.xEngine.xStops.emplace_back(xValues[u], xValues[u + 1], xValues[u + 2]);
        // The lift is placed at its first stop, so the order of the stops matters and the at key
        // has no effect. Index 0 exists because at least two stops were required.
        xRecord.xPhysical = Placed(ShapeID(xShape), xRecord.xEngine.xStops[0], xYaw);
        WriteEntity(rxWriter, uGuid, TevraEntityClass_Lift, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "switch")
    {
        GLYNT_LevelObjectRecords::Switch xRecord;
        // Only the block for using the switch has to be named. The one for switching off stays at
        // 0xFFFF, and toggle adds bit 2 to the default flags.
        u32 uUse = 0xFFFF, uOff = 0xFFFF, uToggle = 0;
        if (!xKeys.Integer("use", uUse, true) || !xKeys.Integer("off", uOff) || !xKeys.Integer("toggle", uToggle))
            return false;
        xRecord.xEngine.uUseBlock = static_cast<u16>(uUse);
        xRecord.xEngine.uOffBlock = static_cast<u16>(uOff);
        xRecord.xEngine.uFlags |= uToggle ? 4u : 0u;
        xRecord.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, TevraEntityClass_SwitchObject, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "item")
    {
        GLYNT_LevelObjectRecords::Pickup xRecord;
        u32 uKind = 0;
        if (!xKeys.Integer("kind", uKind, true) || !xKeys.Integer("weapon", xRecord.uWeaponType))
            return false;
        // The kind is held unsigned until this test, so one comparison covers both ends before the
        // cast to the signed field.
        if (uKind > 11)
        {
            rxError = "item: kind is 0..11";
            return false;
        }
        xRecord.iItemType = static_cast<s32>(uKind);
        xRecord.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Pickup, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "destructiblelight")
    {
        GLYNT_LevelObjectRecords::DestructibleLight xRecord;
        if (!ReadLight(xKeys, xRecord, rxError))
            return false;
        // Placed builds a new physical part, and the health that ReadLight left in the old one
        // would be lost if it were not passed along. The argument is evaluated before the
        // assignment, so the old value is still there to be read.
        xRecord.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw, xRecord.xStatic.xPhysical.xEngine.m_fHealth);
        xRecord.xStatic.xPhysical.xEngine.m_bDamageable = true;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_DestructibleLight, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "advancedlight")
    {
        GLYNT_LevelObjectRecords::AdvancedLight xRecord;
        if (!ReadLight(xKeys, xRecord.xLamp, rxError) || !ReadAdvancedLight(xKeys, xRecord.xEngine, rxError))
            return false;
        xRecord.xEngine.xLight = xRecord.xLamp.xEngine;
        xRecord.xLamp.xStatic.xPhysical =
            Placed(ShapeID(xShape), xAt, xYaw, xRecord.xLamp.xStatic.xPhysical.xEngine.m_fHealth);
        xRecord.xLamp.xStatic.xPhysical.xEngine.m_bDamageable = true;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_AdvancedLight, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "texanimcontrol")
    {
        // anim=NAME (the texture animation it drives) sequence= speed=
        Tevra_LightWriter::TextureAnimationControl xRecord;
        std::string xAnim;
        if (!xKeys.Text("anim", xAnim, true) || !xKeys.Integer("sequence", xRecord.uSequence) ||
            !xKeys.Float("speed", xRecord.fSpeed))
            return false;
        // The hash is made just as the material field makes its texanim value, so equal names meet
        // in both. An empty name would give 0.
        xRecord.uAnimHash = ShapeID(xAnim);
        WriteEntity(rxWriter, uGuid, TevraEntityClass_EnvTextureAnimControl, Tevra_LightWriter::Write(xRecord));
        return true;
    }
    if (rxWord == "pfx")
    {
        // A placed particle effect: effect=NAME (its template) facing=X,Y,Z (where its sources launch; up
        // without it) age=SECONDS (how far into its life it starts) active=0|1 noculling=0|1 sphere=RADIUS (the
        // emission volume; a point without it) plane=X,Y,Z normal=X,Y,Z (a plane its particles bounce off).
        Tevra_LightWriter::ParticleEffect xRecord;
        std::string xEffect;
        u32 uActive = 1, uNoCulling = 0;
        f32 fSphere = 0.0f;
        Tevra_Vector_3 xPlane, xNormal(0.0f, -1.0f, 0.0f), xFacing(0.0f, -1.0f, 0.0f);
        if (!xKeys.Text("effect", xEffect, true) || !xKeys.Point("facing", xFacing) || !xKeys.Float("age", xRecord.fStartAge) ||
            !xKeys.Integer("active", uActive) || !xKeys.Integer("noculling", uNoCulling) ||
            !xKeys.Float("sphere", fSphere) || !xKeys.Point("plane", xPlane) || !xKeys.Point("normal", xNormal))
            return false;
        // The direction is turned into a matrix next, and a vector of length 0 has no direction to
        // build one from. Its length is otherwise free; it does not need to be 1.
        if (!(xFacing.MagnitudeSquared() > 0.0f))
        {
            rxError = "pfx: facing is a direction";
            return false;
        }
        Tevra_Matrix xFacingMatrix;
        xFacingMatrix.FromDirection(xFacing);
        xRecord.xPosition = xAt;
        xRecord.xRotation.FromMatrix(xFacingMatrix);
        xRecord.xRotation.Normalise();
        xRecord.uTemplateHash = ShapeID(xEffect);
        xRecord.axVectors[0] = xPlane;
        xRecord.axVectors[1] = xNormal;
        // The plane bit follows from the presence of the key and not from its value, so a plane
        // through the origin, plane=0,0,0, still counts. A normal without a plane is stored but
        // leaves the bit off.
        xRecord.uFlags = (uActive ? 1u : 0u) | (uNoCulling ? 2u : 0u) | (xKeys.Has("plane") ? 4u : 0u);
        // Zero or less leaves the volume at its default, so sphere=0 is the same as no key.
        if (fSphere > 0.0f)
        {
            xRecord.xVolume.m_uType = Tevra_PFX_Volume::TYPE_SPHERE;
            xRecord.xVolume.m_afData[0] = fSphere;
        }
        WriteEntity(rxWriter, uGuid, TevraEntityClass_PFX_Effect, Tevra_LightWriter::Write(xRecord));
        return true;
    }
    if (rxWord == "armoury")
    {
        // withheld=N,N,... the weapon types (0..48) the armoury never offers.
        GLYNT_LevelObjectRecords::Armoury xRecord;
        std::vector<u32> xWithheld;
        if (!xKeys.Integers("withheld", xWithheld))
            return false;
        for (u32 uWeapon : xWithheld)
        {
            if (uWeapon > 48)
            {
                rxError = "armoury: withheld weapon types are 0..48";
                return false;
            }
            // The types form a bit set spread over 32-bit words: type 40 is word 1, bit 8, and
            // type 48, the highest allowed, is word 1, bit 16. The range test above keeps the word
            // index at 0 or 1, and naming a type twice changes nothing.
            xRecord.auWithheld[uWeapon / 32] |= 1u << (uWeapon % 32);
        }
        xRecord.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Armoury, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "flagbay")
    {
        GLYNT_LevelObjectRecords::FlagBay xRecord;
        u32 uTeam = 0;
        if (!xKeys.Integer("team", uTeam, true) || !xKeys.Integer("mask", xRecord.xZone.uGameTypeMask) ||
            !xKeys.Float("radius", xRecord.xZone.fRadius))
            return false;
        // The three accepted teams are not a run of numbers, so they are tested one by one rather
        // than by a range.
        if (uTeam != 0 && uTeam != 4 && uTeam != 5)
        {
            rxError = "flagbay: team is 0 (none), 4 (alpha) or 5 (beta)";
            return false;
        }
        xRecord.uTeam = uTeam;
        // The default mask depends on the team, so it can be chosen only after the team is known.
        // The test is for the key and not for its value, so a mask=0 given on purpose is kept.
        if (rxLine.xKeys.find("mask") == rxLine.xKeys.end())
            xRecord.xZone.uGameTypeMask = uTeam == 0 ? 3328u : 336u;
        xRecord.xZone.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_MPFlagBay, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "hill")
    {
        GLYNT_LevelObjectRecords::Hill xRecord;
        u32 uIndex = 0;
        if (!xKeys.Integer("index", uIndex, true) || !xKeys.Integer("mask", xRecord.xZone.uGameTypeMask) ||
            !xKeys.Float("radius", xRecord.xZone.fRadius))
            return false;
        // The index is read as unsigned and required; mask and radius were read straight into the
        // zone and keep its defaults if they are not on the line.
        xRecord.iIndex = static_cast<s32>(uIndex);
        xRecord.xZone.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_MPHillZone, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "spawnzone")
    {
        // A tent: no shape of its own (it wears its owner's tent), the index the spawn choices name it by.
        GLYNT_LevelObjectRecords::SpawnZone xRecord;
        u32 uIndex = 0;
        u32 uOwner = 0;
        if (!xKeys.Integer("index", uIndex, true) || !xKeys.Integer("owner", uOwner) ||
            !xKeys.Integer("mask", xRecord.xZone.uGameTypeMask) || !xKeys.Float("time", xRecord.fCaptureTime) ||
            !xKeys.Integer("version", xRecord.uVersion))
            return false;
        // The owner may be nobody or one of the two teams, the same three values as for a flag
        // bay. The version is read into the record directly and is limited to 0 and 1.
        if ((uOwner != 0 && uOwner != 4 && uOwner != 5) || xRecord.uVersion > 1)
        {
            rxError = "spawnzone: owner is 0 (none), 4 (alpha) or 5 (beta), version 0 or 1";
            return false;
        }
        xRecord.uOwner = uOwner;
        xRecord.iIndex = static_cast<s32>(uIndex);
        xRecord.xZone.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_MPSpawnZone, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "bombsite")
    {
        // A bomb site over its target (a level object, or a start point whose actor is the target); owner 4 or 5
        // sets the owner bit of search and destroy.
        GLYNT_LevelObjectRecords::BombSite xRecord;
        u32 uOwner = 0;
        if (!xKeys.Integer("target", xRecord.uTarget, true) || !xKeys.Integer("owner", uOwner) ||
            !xKeys.Integer("mask", xRecord.xZone.uGameTypeMask) || !xKeys.Float("radius", xRecord.xZone.fRadius))
            return false;
        if (uOwner != 0 && uOwner != 4 && uOwner != 5)
        {
            rxError = "bombsite: owner is 0 (none), 4 (alpha) or 5 (beta)";
            return false;
        }
        // The owner bit is added to the mask after the mask key has been read: bit 16 for owner 4,
        // bit 17 for owner 5. It therefore holds with a mask given by hand too, and no owner adds
        // nothing.
        if (uOwner != 0)
            xRecord.xZone.uGameTypeMask |= uOwner == 4 ? 1u << 16 : 1u << 17;
        xRecord.xZone.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xYaw);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_MPSabotageZone, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "hovercam" || rxWord == "surveillancecamera")
    {
        // The view is the camera's own unless a target is named; a hover camera's is full screen (mode 1).
        const bool bHover = rxWord == "hovercam";
        GLYNT_CameraRecords::CameraView xView;
        // The defaults are put into the view before the keys are read, so a target or mode on the
        // line replaces them. The camera's own GUID is already known and checked by now.
        xView.uTarget = uGuid;
        xView.iMode = bHover ? 1 : 0;
        f32 fPitch = 0.0f;
        f32 fFieldOfView = 45.0f;
        u32 uMode = static_cast<u32>(xView.iMode);
        if (!xKeys.Float("pitch", fPitch) || !xKeys.Float("fov", fFieldOfView) || !xKeys.Float("zoom", xView.fZoom) ||
            !xKeys.Integer("mode", uMode) || !xKeys.Integer("target", xView.uTarget))
            return false;
        // The field of view must lie strictly between 0 and 180 degrees. The test is made in
        // degrees, before the conversion that stores 45 as about 0.785.
        if (!(fFieldOfView > 0.0f && fFieldOfView < 180.0f) || !(xView.fZoom > 0.0f))
        {
            rxError = rxWord + ": fov is 0..180 degrees and zoom above 0";
            return false;
        }
        xView.iMode = static_cast<s32>(uMode);
        xView.fFieldOfView = fFieldOfView * DEGREES;
        Tevra_Quat xPitch;
        xPitch.FromAxisAngle(fPitch * DEGREES, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        // The order of the factors matters, because quaternion products do not commute: yaw times
        // pitch is a different orientation from pitch times yaw once both are non-zero. With no
        // pitch the product is the yaw alone.
        const Tevra_Quat xOrientation = xYaw.Multiply(xPitch);
        // Both cameras share the view and the orientation and differ in their records: the hover
        // camera holds a physical part directly, while the surveillance camera holds it inside a
        // static part and is made damageable.
        if (bHover)
        {
            GLYNT_CameraRecords::HoverCam xRecord;
            xRecord.xView = xView;
            xRecord.xPhysical = Placed(ShapeID(xShape), xAt, xOrientation);
            WriteEntity(rxWriter, uGuid, GLYNTEntityClass_HoverCam, GLYNT_CameraRecords::Write(xRecord));
            return true;
        }
        GLYNT_CameraRecords::SurveilanceCamera xRecord;
        xRecord.xView = xView;
        xRecord.xStatic.xPhysical = Placed(ShapeID(xShape), xAt, xOrientation);
        xRecord.xStatic.xPhysical.xEngine.m_bDamageable = true;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_SurveilanceCamera, GLYNT_CameraRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "pane")
    {
        GLYNT_LevelObjectRecords::Glass xRecord;
        if (!xKeys.Float("width", xRecord.xEngine.fWidth, true) || !xKeys.Float("height", xRecord.xEngine.fHeight, true))
            return false;
        // A pane is drawn from its size, so neither side may be 0 or negative.
        if (!(xRecord.xEngine.fWidth > 0.0f) || !(xRecord.xEngine.fHeight > 0.0f))
        {
            rxError = "pane: width and height must be above 0";
            return false;
        }
        xRecord.xEngine.xOrigin = xAt;
        xYaw.ToMatrix(xRecord.xEngine.xOrientation);
        // Place and orientation are written twice, in the glass part above and in the physical
        // part here, from the same two variables; change them together. The shape ID is 0 whatever
        // the line names, and the health is a fixed 10.
        xRecord.xStatic.xPhysical = Placed(0, xAt, xYaw, 10.0f);
        xRecord.xStatic.xPhysical.xEngine.m_bDamageable = true;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_Glass, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "lookat")
    {
        Tevra_LogicRecords::LookAtTrigger xRecord;
        u32 uBlock = 0;
        f32 fCone = 30.0f;
        if (!xKeys.Integer("block", uBlock, true) || !xKeys.Point("facing", xRecord.xFacingDirection) ||
            !xKeys.Float("distance", xRecord.fMaxDistance) || !xKeys.Float("cone", fCone) ||
            !xKeys.Float("dwell", xRecord.fDwellTime))
            return false;
        xRecord.xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
        xRecord.xPosition = xAt;
        // The angle is stored as its cosine, so the default cone of 30 degrees becomes about
        // 0.866. Cosines fall as angles grow: a wider cone means a smaller number in the record.
        xRecord.fCosMaxAngle = std::cos(fCone * DEGREES);
        // There is no key for this one. It is set to -1, the cosine of 180 degrees and the lowest
        // value a cosine can have.
        xRecord.fFacingCosine = -1.0f;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_LookAtTrigger, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "splitter")
    {
        Tevra_LogicRecords::SplitterBlock xRecord;
        std::vector<f32> xBlocks;
        f32 fDelay = 0.0f;
        const auto xList = rxLine.xKeys.find("blocks");
        if (!xKeys.Float("delay", fDelay))
            return false;
        if (xList == rxLine.xKeys.end() || !ParseFloats(xList->second, ',', xBlocks))
        {
            rxError = "splitter: blocks=B,B,...";
            return false;
        }
        for (f32 fBlock : xBlocks)
        {
            Tevra_LogicRecords::SplitterOutput xOutput;
            xOutput.uBlock = static_cast<u16>(fBlock);
            xRecord.xOutputs.push_back(xOutput);
        }
        // A delay switches on its flag bit and sets both limits to the same number, so delay=2 is
        // stored as 2 to 2. Without a delay neither the bit nor the limits are touched.
        if (fDelay > 0.0f)
        {
            xRecord.uFlags |= 4u;
            xRecord.fMinDelay = xRecord.fMaxDelay = fDelay;
        }
        WriteEntity(rxWriter, uGuid, TevraEntityClass_SplitterBlock, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    // These six words share the active and version keys, so they are handled together in one
    // function. The last of them, conversation, has no test of its name there and relies on this
    // list.
    if (rxWord == "soundcontroller" || rxWord == "musictrigger" || rxWord == "metamusictrigger" ||
        rxWord == "movietrigger" || rxWord == "tannoy" || rxWord == "conversation")
        return WriteSoundStatement(rxWord, uGuid, xAt, xKeys, rxWriter, rxError);
    if (rxWord == "debugobject")
    {
        Tevra_LogicRecords::DebugObject xRecord;
        // Inactive unless the line says otherwise, unlike the sound and mission statements, where
        // active starts at 1.
        u32 uActive = 0;
        if (!xKeys.Text("text", xRecord.xText, true) || !xKeys.Integer("active", uActive))
            return false;
        xRecord.xHeader.bActive = uActive != 0;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_DebugObject, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "sniffer")
    {
        Tevra_LogicRecords::MessageSniffer xRecord;
        if (!xKeys.Integer("watch", xRecord.uWatchedGuid))
            return false;
        WriteEntity(rxWriter, uGuid, TevraEntityClass_MessageSniffer, Tevra_LogicRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "damagevolume" || rxWord == "multidamagevolume")
    {
        // box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ damage=D (per frame) targets=BITS (1 players, 2 NPCs) off=1 ...
        std::vector<std::vector<f32>> xBox;
        // Both words accept the same keys, though each uses its own part: instant has an effect
        // only on a multidamagevolume. The targets bits go unchanged into either record.
        u32 uTargets = 1, uOff = 0, uInstant = 0, uVersion = 0;
        f32 fDamage = 0.0f;
        if (!xKeys.FloatGroups("box", 6, xBox) || !xKeys.Float("damage", fDamage) ||
            !xKeys.Integer("targets", uTargets) || !xKeys.Integer("off", uOff) || !xKeys.Integer("instant", uInstant) ||
            !xKeys.Integer("version", uVersion))
            return false;
        if (xBox.size() != 1)
        {
            rxError = rxWord + ": box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ";
            return false;
        }
        // The limits go in the order MINX, MAXX, MINY, MAXY, MINZ, MAXZ. The one group needed was
        // checked just above, and FloatGroups has made sure that it holds six numbers.
        const Tevra_BoundingBox xVolume(xBox[0][0], xBox[0][1], xBox[0][2], xBox[0][3], xBox[0][4], xBox[0][5]);
        if (rxWord == "damagevolume")
        {
            GLYNT_HazardRecords::DamageVolume xRecord;
            xRecord.uVersion = uVersion;
            xRecord.xEngine.xBox = xVolume;
            xRecord.xEngine.fDamage = fDamage;
            // The plain volume keeps its on state in its flags; the multi volume below keeps it in
            // the trigger header. The off key is translated for each, so it means the same for
            // both words.
            xRecord.xEngine.uFlags = uOff ? 0u : Tevra_ServerEntity_DamageVolume::FLAG_ENABLED;
            xRecord.xEngine.uListBits = uTargets;
            WriteEntity(rxWriter, uGuid, TevraEntityClass_DamageVolume, GLYNT_HazardRecords::Write(xRecord));
            return true;
        }
        GLYNT_HazardRecords::MultiDamageVolume xRecord;
        xRecord.uVersion = uVersion;
        xRecord.xEngine.xHeader.bActive = uOff == 0;
        xRecord.xEngine.uListBits = uTargets;
        xRecord.xEngine.uFlags = uInstant ? Tevra_ServerEntity_MultiDamageVolume::FLAG_INSTANT_DEATH : 0u;
        xRecord.xEngine.fDamage = fDamage;
        // The single box goes in with the line's yaw as its orientation. The plain damagevolume
        // has no place for one, so yaw has no effect there.
        xRecord.xEngine.xVolumes = {{xVolume, xYaw}};
        WriteEntity(rxWriter, uGuid, TevraEntityClass_MultiDamageVolume, GLYNT_HazardRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "objective" || rxWord == "condition" || rxWord == "waymarker")
        return WriteMissionStatement(rxWord, uGuid, xAt, xKeys, rxWriter, rxError);
    if (rxWord == "missionvolume")
    {
        // The mission area: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ[;...] warning=W (10) active=0|1 (1).
        GLYNT_MissionRecords::MissionVolume xRecord;
        std::vector<std::vector<f32>> xBoxes;
        u32 uActive = 1;
        if (!xKeys.FloatGroups("box", 6, xBoxes) || !xKeys.Float("warning", xRecord.fWarningDistance) ||
            !xKeys.Integer("active", uActive))
            return false;
        // FloatGroups accepts an absent key, so this is what makes the box required. More than one
        // is welcome here, in contrast to the volume statements that insist on a single group.
        if (xBoxes.empty())
        {
            rxError = "missionvolume: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ[;...]";
            return false;
        }
        xRecord.xTrigger.xEngine.xTrigger.xHeader.bActive = uActive != 0;
        // Each box is paired with a default-constructed orientation; a yaw on the line is not used
        // for mission areas.
        for (const std::vector<f32>& rxBox : xBoxes)
            xRecord.xTrigger.xEngine.xVolumes.push_back(
                {Tevra_BoundingBox(rxBox[0], rxBox[1], rxBox[2], rxBox[3], rxBox[4], rxBox[5]), Tevra_Quat()});
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_MissionVolume, GLYNT_MissionRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "progressvolume")
    {
        // A volume trigger with a progress bar: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ block=B (sent when done)
        // duration=S x=X y=Y centre=0|1 fullscreen=0|1 visible=0|1 text=T scale=F offset=F colour=R,G,B
        // background=W,H bar=W,H frame=W,H backtexture="..." bartexture="..." frametexture="..." fadein=S
        // fadeout=S hold=S
        GLYNT_MissionRecords::ProgressVolume xRecord;
        GLYNT_ProgressSettings& rxSettings = xRecord.xSettings;
        std::vector<std::vector<f32>> xBox;
        u32 uBlock = 0xFFFF, uCentre = 0, uFull = 0, uVisible = 1, uText = 0;
        std::vector<u32> xBackground, xBar, xFrame;
        std::vector<f32> xColour;
        std::string axTextures[3];
        if (!xKeys.FloatGroups("box", 6, xBox) || !xKeys.Integer("block", uBlock, true) ||
            !xKeys.Float("duration", rxSettings.fDuration) || !xKeys.Float("x", rxSettings.fX) ||
            !xKeys.Float("y", rxSettings.fY) || !xKeys.Integer("centre", uCentre) ||
            !xKeys.Integer("fullscreen", uFull) || !xKeys.Integer("visible", uVisible) ||
            !xKeys.Integer("text", uText) || !xKeys.Float("scale", rxSettings.fTextScale) ||
            !xKeys.Float("offset", rxSettings.fTextOffset) || !xKeys.Float("fadein", rxSettings.fFadeIn) ||
            !xKeys.Float("fadeout", rxSettings.fFadeOut) || !xKeys.Float("hold", rxSettings.fHold) ||
            !xKeys.Integers("background", xBackground) || !xKeys.Integers("bar", xBar) ||
            !xKeys.Integers("frame", xFrame) || !xKeys.Text("backtexture", axTextures[0]) ||
            !xKeys.Text("bartexture", axTextures[1]) || !xKeys.Text("frametexture", axTextures[2]))
            return false;
        if (const auto xList = rxLine.xKeys.find("colour"); xList != rxLine.xKeys.end())
            if (!ParseFloats(xList->second, ',', xColour) || xColour.size() != 3)
            {
                rxError = "progressvolume: colour=R,G,B";
                return false;
            }
        // A size is either left out or exactly W,H with both up to 4096. The count is tested
        // before the elements are read, so a list of one value is refused without looking past its
        // end.
        bool bSizes = true;
        for (const std::vector<u32>* pxSize : {&xBackground, &xBar, &xFrame})
            bSizes = bSizes && (pxSize->empty() || (pxSize->size() == 2 && (*pxSize)[0] <= 4096 && (*pxSize)[1] <= 4096));
        // A name must be shorter than the fixed array it goes into, which leaves room for the
        // terminator. With this checked, the snprintf below never cuts a name off.
        bool bNames = true;
        for (const std::string& rxName : axTextures)
            bNames = bNames && rxName.size() < GLYNT_ProgressSettings::NAME_BYTES;
        if (xBox.size() != 1 || uBlock > 0xFFFF || uText > 0xFFFF || !bSizes || !bNames)
        {
            rxError = "progressvolume: one box, a 16-bit block and text, sizes W,H up to 4096, names under 32 "
                      "characters";
            return false;
        }
        xRecord.xTrigger.xEngine.xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
        // Bit 0 of the list types stands for a player, as in the volumetrigger statement, but
        // there is no key to change it for a progress bar.
        xRecord.xTrigger.xEngine.uListTypes = 1;
        xRecord.xTrigger.xEngine.xVolumes = {
            {Tevra_BoundingBox(xBox[0][0], xBox[0][1], xBox[0][2], xBox[0][3], xBox[0][4], xBox[0][5]), Tevra_Quat()}};
        rxSettings.uPlacement = (uCentre ? GLYNT_ProgressSettings::PLACEMENT_CENTRE : 0u) |
                                (uFull ? GLYNT_ProgressSettings::PLACEMENT_FULL_SCREEN : 0u);
        rxSettings.bVisible = uVisible != 0;
        rxSettings.iText = static_cast<s32>(uText);
        for (std::size_t u = 0; u < xColour.size(); ++u)
            rxSettings.afColour[u] = xColour[u];
        s32* apiSizes[3] = {rxSettings.aiBackgroundSize, rxSettings.aiBarSize, rxSettings.aiFrameSize};
        const std::vector<u32>* apxSizes[3] = {&xBackground, &xBar, &xFrame};
        // The two small arrays pair each destination with its source in the same order:
        // background, bar, frame. A size not given keeps the default, whereas a texture name not
        // given is written as an empty string over whatever was there.
        for (u32 u = 0; u < 3; ++u)
        {
            if (!apxSizes[u]->empty())
            {
                apiSizes[u][0] = static_cast<s32>((*apxSizes[u])[0]);
                apiSizes[u][1] = static_cast<s32>((*apxSizes[u])[1]);
            }
            std::snprintf(rxSettings.aacTextures[u], GLYNT_ProgressSettings::NAME_BYTES, "%s", axTextures[u].c_str());
        }
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_VolumeTriggerProgressBar, GLYNT_MissionRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "volumetrigger")
    {
        // The game's advanced volume trigger: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ block=B (sent when someone of the
        // list types enters) list=BITS (bit 0: a player).
        GLYNT_LevelObjectRecords::AdvancedVolumeTrigger xRecord;
        std::vector<std::vector<f32>> xBox;
        u32 uBlock = 0xFFFF, uList = 1;
        if (!xKeys.FloatGroups("box", 6, xBox) || !xKeys.Integer("block", uBlock, true) ||
            !xKeys.Integer("list", uList))
            return false;
        // One box and a 16-bit block. The block is required and was read into 32 bits, so a number
        // above 65535 is reported here instead of being shortened by the cast below.
        if (xBox.size() != 1 || uBlock > 0xFFFF)
        {
            rxError = "volumetrigger: box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ and a 16-bit block";
            return false;
        }
        xRecord.xEngine.xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
        xRecord.xEngine.uListTypes = uList;
        xRecord.xEngine.xVolumes = {{Tevra_BoundingBox(xBox[0][0], xBox[0][1], xBox[0][2], xBox[0][3], xBox[0][4],
                                                       xBox[0][5]),
                                     Tevra_Quat()}};
        WriteEntity(rxWriter, uGuid, TevraEntityClass_AdvancedVolumeTrigger, GLYNT_LevelObjectRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "explosion")
    {
        // type=T directional=1 radius=R block=B (sent when it is triggered) version=0..2
        GLYNT_HazardRecords::Explosion xRecord;
        u32 uType = 0, uDirectional = 0, uBlock = 0xFFFF;
        if (!xKeys.Integer("type", uType) || !xKeys.Integer("directional", uDirectional) ||
            !xKeys.Float("radius", xRecord.fChainRadius) || !xKeys.Integer("block", uBlock) ||
            !xKeys.Integer("version", xRecord.uVersion))
            return false;
        // The three fields are 16 bits wide in the record, so they are checked together before any
        // cast. Radius and version were read straight into the record.
        if (uType > 0xFFFF || uDirectional > 0xFFFF || uBlock > 0xFFFF)
        {
            rxError = "explosion: type, directional and block are 16-bit";
            return false;
        }
        xRecord.xTrigger.auBlocks[2] = static_cast<u16>(uBlock);
        xRecord.xPosition = xAt;
        xRecord.xOrientation = xYaw;
        xRecord.uExplosionType = static_cast<u16>(uType);
        xRecord.uDirectional = static_cast<u16>(uDirectional);
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Explosion, GLYNT_HazardRecords::Write(xRecord));
        return true;
    }
    if (rxWord == "minefield" || rxWord == "mortarfield")
    {
        // minefield: mines=X,Y,Z;... radius=R. mortarfield: points=X,Y,Z;... duration=S interval=S aggression=A
        // on=1 (active from the start).
        std::vector<std::vector<f32>> xGroups;
        // The two fields differ in the name of their point list, so the name is chosen first and
        // one piece of code reads both. An error then quotes the key the writer of the line used.
        const char* pcList = rxWord == "minefield" ? "mines" : "points";
        if (!xKeys.FloatGroups(pcList, 3, xGroups))
            return false;
        std::vector<Tevra_Vector_3> xPoints;
        for (const std::vector<f32>& rxGroup : xGroups)
            xPoints.emplace_back(rxGroup[0], rxGroup[1], rxGroup[2]);
        if (rxWord == "minefield")
        {
            GLYNT_HazardRecords::Minefield xRecord;
            if (!xKeys.Float("radius", xRecord.fRadius))
                return false;
            xRecord.xMines = xPoints;
            WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Minefield, GLYNT_HazardRecords::Write(xRecord));
            return true;
        }
        GLYNT_HazardRecords::Mortarfield xRecord;
        u32 uOn = 0;
        if (!xKeys.Float("duration", xRecord.fDuration) || !xKeys.Float("interval", xRecord.fMeanInterval) ||
            !xKeys.Float("aggression", xRecord.fAggression) || !xKeys.Integer("on", uOn))
            return false;
        xRecord.xPoints = xPoints;
        // A mortar field is inactive unless on=1 is given; a minefield has no such key.
        xRecord.xHeader.bActive = uOn != 0;
        WriteEntity(rxWriter, uGuid, GLYNTEntityClass_Mortarfield, GLYNT_HazardRecords::Write(xRecord));
        return true;
    }
    // Reached when the word matched no branch, including the case of a word listed in IsStatement
    // without one here. By now the common keys have been read, so a bad GUID is reported before an
    // unknown word.
    rxError = "unknown level statement '" + rxWord + "'";
    return false;
}

bool GLYNT_LevelDescription::NavigationField(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    LevelKeys xKeys(rxLine, rxError);
    // A line may have keys but no words. The empty word then matches no branch and ends in the
    // error at the bottom, so no key is read and LevelKeys::Bad never needs the missing first
    // word.
    const std::string xWord = rxLine.xWords.empty() ? std::string() : rxLine.xWords[0];
    Tevra_NavigationChunks::Graph& rxGraph = m_xNavigation;
    u32 uFlags = 0;
    if (xWord == "waypoint")
    {
        Tevra_NavigationChunks::Waypoint xWaypoint;
        if (!xKeys.Point("at", xWaypoint.xPosition, true) || !xKeys.Float("radius", xWaypoint.fRadius, true) ||
            !xKeys.Integer("flags", uFlags))
            return false;
        // The limit is tested before the waypoint is added, which keeps every waypoint number
        // within the 16 bits that links and cover points store.
        if (!(xWaypoint.fRadius > 0.0f) || uFlags > 0xFFFF || rxGraph.xWaypoints.size() >= TEVRA_NAV1_MAX_WAYPOINTS)
        {
            rxError = "waypoint: radius above 0, flags 0..65535, at most 65535 waypoints";
            return false;
        }
        xWaypoint.usFlags = static_cast<u16>(uFlags);
        // A waypoint has no number of its own: its position in this list is its number, starting
        // at 0. Links and cover points name it that way, so inserting a line in the description
        // shifts all waypoints after it.
        rxGraph.xWaypoints.push_back(xWaypoint);
        return true;
    }
    if (xWord == "link")
    {
        u32 uFrom = 0, uTo = 0, uOneWay = 0;
        Tevra_NavigationChunks::Connection xConnection;
        if (!xKeys.Integer("from", uFrom, true) || !xKeys.Integer("to", uTo, true) ||
            !xKeys.Float("cost", xConnection.fCost) || !xKeys.Integer("flags", uFlags) ||
            !xKeys.Integer("oneway", uOneWay))
            return false;
        // Both ends must already exist, so links come after their waypoints, and a link from a
        // waypoint to itself is refused. The cost is judged only if it was given, so a default in
        // Connection is left for the graph code to deal with.
        if (uFrom >= rxGraph.xWaypoints.size() || uTo >= rxGraph.xWaypoints.size() || uFrom == uTo ||
            uFlags > 0xFFFF || (xKeys.Has("cost") && xConnection.fCost < 0.0f))
        {
            rxError = "link: from and to are two waypoints above, flags 0..65535, cost not below 0";
            return false;
        }
        xConnection.usFrom = static_cast<u16>(uFrom);
        xConnection.usTo = static_cast<u16>(uTo);
        xConnection.usFlags = static_cast<u16>(uFlags);
        rxGraph.xConnections.push_back(xConnection);
        // Connections have a direction, so a normal link becomes two. The first was copied into
        // the list, so the same variable can be turned round and added again with equal cost and
        // flags: from=2 to=5 gives 2 to 5 and then 5 to 2.
        if (!uOneWay)
        {
            std::swap(xConnection.usFrom, xConnection.usTo);
            rxGraph.xConnections.push_back(xConnection);
        }
        return true;
    }
    if (xWord == "cover")
    {
        Tevra_NavigationChunks::Coverpoint xCover;
        u32 uWaypoint = 0, uType = 0, uA = 0, uB = 0;
        if (!xKeys.Integer("waypoint", uWaypoint, true) || !xKeys.Point("at", xCover.xPosition, true) ||
            !xKeys.Integer("type", uType) || !xKeys.Integer("flags", uFlags) || !xKeys.Integer("a", uA) ||
            !xKeys.Integer("b", uB))
            return false;
        std::vector<f32> xIndirect;
        // Unreadable text must end in an error although ParseFloats may have left a few good
        // values. Filling the list with four makes it longer than the three allowed, so the size
        // test below refuses it.
        if (const auto xList = rxLine.xKeys.find("indirect"); xList != rxLine.xKeys.end())
            if (!ParseFloats(xList->second, ',', xIndirect))
                xIndirect.assign(4, 0.0f);
        bool bIndirectValid = xIndirect.size() <= 3;
        for (f32 fWaypoint : xIndirect)
        {
            // The numbers were read as floats, so each is checked for being whole by casting and
            // comparing: 2.5 becomes 2 and differs. The range tests stand first because converting
            // a float outside the target's range is undefined in C++, and && stops before the
            // cast.
            bIndirectValid = bIndirectValid && fWaypoint >= 0.0f && fWaypoint < rxGraph.xWaypoints.size() &&
                             fWaypoint == static_cast<f32>(static_cast<u32>(fWaypoint));
            if (bIndirectValid)
                xCover.xIndirect.push_back(static_cast<u16>(fWaypoint));
        }
        // Refuses the line before anything is added to the graph; the indirect waypoints collected
        // above are in a local record and vanish with it. Cover points, like waypoints, are
        // limited to 65535.
        if (uWaypoint >= rxGraph.xWaypoints.size() || uType > 1 || uFlags > 0xFFFF || uA > 255 || uB > 255 ||
            !bIndirectValid || rxGraph.xCoverpoints.size() >= 65535)
        {
            rxError = "cover: waypoint and indirect (up to three) name waypoints above, type 0 or 1, flags 0..65535, "
                      "a and b 0..255";
            return false;
        }
        xCover.usWaypoint = static_cast<u16>(uWaypoint);
        xCover.ucType = static_cast<u8>(uType);
        xCover.usFlags = static_cast<u16>(uFlags);
        xCover.ucAttributeA = static_cast<u8>(uA);
        xCover.ucAttributeB = static_cast<u8>(uB);
        rxGraph.xCoverpoints.push_back(xCover);
        return true;
    }
    rxError = "expected waypoint, link, cover or end";
    return false;
}

// Passes the line to whichever block is open, so Statement must have accepted the block's first
// line before. Navigation and cutscene have readers of their own; materials and messages are
// handled here.
bool GLYNT_LevelDescription::Field(const Tevra_DescriptionLine& rxLine, std::string& rxError)
{
    if (m_eBlock == BLOCK_NAVIGATION)
        return NavigationField(rxLine, rxError);
    if (m_eBlock == BLOCK_CUTSCENE)
        return m_xCutscene.Field(rxLine, rxError);
    LevelKeys xKeys(rxLine, rxError);
    const std::string xWord = rxLine.xWords.empty() ? std::string() : rxLine.xWords[0];
    if (m_eBlock == BLOCK_MATERIALS)
    {
        if (xWord != "material")
        {
            rxError = "expected material or end";
            return false;
        }
        std::string xTexture;
        Tevra_RenderContent::MaterialRecord xMaterial;
        std::string xAnimation;
        if (!xKeys.Text("texture", xTexture, true) || !xKeys.Integer("type", xMaterial.uSurfaceType, true) ||
            !xKeys.Integer("flags", xMaterial.uFlags) || !xKeys.Text("texanim", xAnimation))
            return false;
        // texanim=NAME: the texture animation (a txan statement) that moves the texture.
        xMaterial.uTextureAnimation = ShapeID(xAnimation);
        // The surface type was read as unsigned, so this one comparison is the full range test. It
        // comes before the texture search, so a refused material adds no texture name.
        if (xMaterial.uSurfaceType > 15)
        {
            rxError = "material: type is 0..15";
            return false;
        }
        // Each texture name is stored once and materials refer to it by position. Textures brick,
        // wood, brick give the numbers 0, 1, 0 and a list of two names. The comparison is exact,
        // so a difference in case makes another entry.
        std::size_t uTexture = 0;
        while (uTexture < m_xTextures.size() && m_xTextures[uTexture] != xTexture)
            ++uTexture;
        if (uTexture == m_xTextures.size())
            m_xTextures.push_back(xTexture);
        xMaterial.aiTexture[0] = static_cast<s32>(uTexture);
        // The material's place in this list is its number for whatever refers to it, so materials
        // are kept even when they are equal to an earlier one.
        m_xMaterials.push_back(xMaterial);
        return true;
    }
    // What is not navigation, cutscene or materials is taken to be the messages block, so a
    // further kind of block needs its own test above this point.
    if (xWord != "message")
    {
        rxError = "expected message or end";
        return false;
    }
    u32 uBlock = 0, uID = 0, uTo = 0;
    Tevra_EntityChunks::StaticMessage xMessage;
    if (!xKeys.Integer("block", uBlock, true) || !xKeys.Integer("id", uID, true) || !xKeys.Integer("to", uTo, true) ||
        !xKeys.Float("delay", xMessage.fDelay))
        return false;
    // The block number becomes an index into m_xBlocks, so the limit also bounds how far the list
    // below can grow: 255 blocks at the most.
    if (uBlock > 254 || uID > 0xFFFF)
    {
        rxError = "message: block 0..254, id 0..65535";
        return false;
    }
    // data=N,N,...: the message's data, one 32-bit word each (a number with a point is a float).
    if (const auto xData = rxLine.xKeys.find("data"); xData != rxLine.xKeys.end())
    {
        std::istringstream xList(xData->second);
        std::string xWord;
        while (std::getline(xList, xWord, ','))
        {
            char* pcEnd = nullptr;
            u32 uWord = 0;
            // A decimal point is what marks a float: 1.0 is stored as the bits 0x3F800000, while 1
            // is stored as the whole number 1. A form like 1e3 has no point, is read as a whole
            // number, stops at the e and is refused.
            if (xWord.find('.') != std::string::npos)
                uWord = std::bit_cast<u32>(std::strtof(xWord.c_str(), &pcEnd));
            else
                uWord = static_cast<u32>(std::strtoul(xWord.c_str(), &pcEnd, 0));
            if (xWord.empty() || *pcEnd != '\0')
            {
                rxError = "message: data=N,N,... (words; a number with a point is a float)";
                return false;
            }
            // The lowest byte goes first, whatever machine the tool runs on: 258, which is 0x102,
            // becomes the bytes 2, 1, 0, 0. Each word adds exactly four bytes.
            for (u32 u = 0; u < 4; ++u)
                xMessage.xData.push_back(static_cast<u8>(uWord >> (8 * u)));
        }
    }
    xMessage.uMessageId = static_cast<u16>(uID);
    xMessage.uTo = uTo;
    // Grows the list just far enough, so blocks may be named in any order and with gaps. If the
    // first message is for block 3, blocks 0 to 2 exist and are empty. Messages of one block stay
    // in the order of their lines.
    if (m_xBlocks.size() <= uBlock)
        m_xBlocks.resize(uBlock + 1);
    m_xBlocks[uBlock].push_back(xMessage);
    return true;
}

// Writes what Field has collected for the open block, so it belongs after the block's last line.
// The collected data is not cleared here: the next block of the same kind does that, and the
// navigation graph has to stay for the doors.
bool GLYNT_LevelDescription::End(Tevra_ChunkWriter& rxWriter, std::string& rxError)
{
    if (m_eBlock == BLOCK_CUTSCENE)
        return m_xCutscene.End(rxWriter, rxError);
    if (m_eBlock == BLOCK_NAVIGATION)
    {
        if (m_xNavigation.xWaypoints.empty())
        {
            rxError = "navigation needs a waypoint";
            return false;
        }
        // Check describes a problem in words and returns an empty text if there is none, so its
        // result is put straight into rxError and then tested. The prefix is added only when there
        // is something to report.
        rxError = Tevra_NavigationChunks::Check(m_xNavigation);
        if (!rxError.empty())
        {
            rxError = "navigation: " + rxError;
            return false;
        }
        Tevra_NavigationChunks::Options xOptions;
        // The version was chosen on the block's opening line and kept in a member until now,
        // because the writer takes it with the options.
        xOptions.iVersion = m_iNavigationVersion;
        Tevra_NavigationChunks::WriteNavigation(rxWriter, m_xNavigation, xOptions);
        // The game's indirect cover follows the graph it names.
        GLYNT_ContentChunks::WriteNavigationData(rxWriter, m_xNavigation);
        return true;
    }
    if (m_eBlock == BLOCK_MATERIALS)
    {
        // Textures are added only along with a material, so testing the materials is enough to
        // know that both lists have content.
        if (m_xMaterials.empty())
        {
            rxError = "materials needs a material";
            return false;
        }
        // The texture names come first: the materials name their textures by their numbers there.
        Tevra_RenderContent::WriteTextureNames(rxWriter, m_xTextures);
        Tevra_RenderContent::WriteMaterials(rxWriter, m_xMaterials);
        return true;
    }
    // The list is empty only if no message line was accepted, since Field extends it for each one.
    // Empty blocks between used ones are passed on as they are, because a block's position is its
    // number.
    if (m_xBlocks.empty())
    {
        rxError = "messages needs a message";
        return false;
    }
    Tevra_EntityChunks::WriteStaticMessages(rxWriter, 0, m_xBlocks);
    return true;
}
