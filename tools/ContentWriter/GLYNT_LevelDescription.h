#pragma once
// The level statements of the content description (Tevra_ContentDescription.h): a level's materials, props,
// globals, start positions, level objects and message wiring. Floats may be negative; a point is X,Y,Z; a yaw is
// in degrees about the vertical axis (0 faces +z, 90 faces +x). Shapes are named; a shape's ID is its name's hash.
//
//   materials                               TEXT then MTRL; then one line a material (its number is its place,
//       material texture="..." type=N [flags=N]   from 0), then: end. type is the game's surface type 0..15
//   render [sphere="..."]                   REND (no name: the default sphere map)
//   prop name="..." box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ [material=N] [shadow=0|1] [hash=N]
//                                           a box-shaped shape: SHAP (its line-of-sight mesh), SHPD, and its
//                                           drawable form (RSCF of resource type 0, subtype 2); its ID is N when
//                                           given (shapes the game names by an ID alone), else its name's hash
//   fragment shape="..." [pieces=NAME:COUNT,...] [main="..."] [whole=0|1]
//                                           what the shape breaks into (FRAG): each piece COUNT times (1..64) from
//                                           random places within the shape, the shape left standing (main) or,
//                                           with whole=1, one object standing for it all
//   glob [sea=F] [switches=N] [scale=F]     the level's global parameters
//   weap [factor=F]                         the weapon damage table: every weapon's three factors alike
//   start index=N at=X,Y,Z [yaw=F] [modes=N]   a start position (STPS; modes: the game-type mask, 0 all)
//   startpoint guid=N at=X,Y,Z [yaw=F]      a start point entity
//   static guid=N shape="..." at=X,Y,Z [yaw=F] [health=F] [breakable=0|1]
//                                           a level object; a breakable one takes damage and breaks at health 0
//   door guid=N shape="..." closed=X,Y,Z open=X,Y,Z [time=F] [yaw=F] [locked=0|1] [connections=C,C,...]
//                                           C: the waypoint graph's connections through the door, each A>B (the
//                                           connection from waypoint A to B of the navigation block above) or a
//                                           connection index word
//   lift guid=N shape="..." stops=X,Y,Z;X,Y,Z;... [speed=F]
//   switch guid=N shape="..." at=X,Y,Z [yaw=F] use=BLOCK [off=BLOCK] [toggle=0|1]
//   item guid=N shape="..." at=X,Y,Z kind=N [weapon=N]        a pickup (kind: the game's item type 0..11)
//   pane guid=N at=X,Y,Z width=F height=F [yaw=F]             a glass pane, facing along z before the yaw
//   flagbay guid=N at=X,Y,Z team=T [mask=N] [radius=F]       a flag bay of team 0 (none), 4 or 5; the mask of the
//                                                            game types it serves (default 336 for a team's bay,
//                                                            3328 for the bay of no team)
//   hill guid=N at=X,Y,Z index=N [mask=N] [radius=F]         a hill (team king of the hill), the level's hill N;
//                                                            mask 160 and radius 20 unless given
//   bombsite guid=N at=X,Y,Z target=N [owner=T] [mask=N] [radius=F]
//                                                            a bomb site over the level object (or start point)
//                                                            N; mask 192 unless given, owner 4 or 5 adds its bit
//   lookat guid=N at=X,Y,Z block=N [facing=X,Y,Z] [distance=F] [cone=DEG] [dwell=F]
//   splitter guid=N blocks=B,B,... [delay=F]
//   characters skins=NAME,NAME,...          the humans: a pack of figures on the 34-bone skeleton with their
//                                           material, markers, animations and table (GLYNT_CharacterContent.h)
//   weaponview                              the first-person arms and rifle: skins, boxes, markers, animations
//                                           (GLYNT_WeaponViewContent.h)
//   vehicles                                the vehicles' skins, markers and animations (GLYNT_VehicleContent.h)
//   navigation [version=10|11]              the waypoint graph (NAV1, Tevra_NavigationChunks.h) and the game's
//                                           navigation data (navd: each coverpoint's indirect cover); then lines:
//       waypoint at=X,Y,Z radius=F [flags=N]          numbered by place from 0
//       link from=A to=B [cost=F] [flags=N] [oneway=1] both ways unless oneway; cost: the distance when absent
//       cover waypoint=W at=X,Y,Z [type=0|1] [flags=N] [a=N] [b=N] [indirect=W,W,W]   numbered by place from 0
//   end
//   messages                                the level's wired message blocks (SMSG, set 0); then lines
//       message block=N id=N to=GUID [delay=F]
//   end
//
// The scripted-scene widgets (GLYNT_GamesceneRecords.h). Angles are in degrees; each part's version key picks the
// version it is written in (default the newest), so old records can be written too. Every widget but a link needs
// at=X,Y,Z. Nodes, start points, attractors and links take the navigation widget's keys:
//       [navversion=N] [navflags=N] [wait=TYPE] [waittime=F] [links=GUID,GUID,...] [template=N]
//       [action=N] [actiontarget=GUID]
//   and nodes, start points and attractors the node's:
//       [pitch=F] [yaw=F] [roll=F] [arrive=BLOCK] [leave=BLOCK] [occupant=GUID] [look=N] [lookpitch=F]
//       [lookyaw=F] [arcs=F,F]
//   scenenode guid=N at=X,Y,Z [version=N] [flags=N]                   a node; flags and version are the node's
//   scenestart guid=N at=X,Y,Z [nodeversion=N] [nodeflags=N] [version=N] [actor=TYPE] [skin=N] [weapon=N]
//       [flags=N] [killed=BLOCK] [shots=N] [spawn=GUID] [a=N] [b=N] [turret=A,B,C,D] [private=GUID] [pickup=N]
//                                           a start point; its actor (type 2, an NPC, by default) spawns under
//                                           GUID + 1 (the file's spawned GUID, unless spawn= gives another)
//   attractor guid=N at=X,Y,Z [nodeversion=N] [nodeflags=N] [version=N] [flags=N] [targettype=N]
//       [targetguid=GUID] [rangemode=N] [range=F]                      flags default 1 (active)
//   scenelink guid=N from=GUID to=GUID points=X,Y,Z;X,Y,Z;... [at=X,Y,Z] [version=N] [flags=N]
//       [keys=X,Y,Z,W;...] [distances=D,D,...] [scale=F] [grant=GUID] [pause=N] [graph=FORM] [samples=F,F,...]
//       [controls=P:V,...] [speed=F] [times=P:T,...] [timescale=F]
//                                           a node link along the curve through its points but the first and last
//                                           (four or more). keys: an orientation for each of those (sets flag bit
//                                           6); distances: the cumulative distances (measured along the curve when
//                                           absent); graph: the speed graph's form 10000, 10001, 10002 (default) or 0
//                                           (the oldest, count-first form); it is walked at speed metres a second
//                                           (1.5) unless times gives its distance/time entries
//   squad guid=N at=X,Y,Z members=GUID,... [version=N] [groupversion=N] [flags=N] [alldead=BLOCK] [killed=BLOCK]
//       [radius=F] [dead=N] [ready=N] [knowledge=MEMBER,FLAGS,GUID,X,Y,Z;...]
//                                           a squad manager of the start points named; knowledge: saved sense links
//   shottarget guid=N at=X,Y,Z              a point scripted bazooka fire aims at
//
// The hazards (GLYNT_HazardRecords.h) and a volume trigger to set them going:
//   damagevolume guid=N box=MINX,MAXX,MINY,MAXY,MINZ,MAXZ [damage=F] [targets=BITS] [off=1] [version=N]
//                                           hurts by 8 x damage every eighth frame; targets: 1 players, 2 NPCs
//   multidamagevolume guid=N box=... [yaw=F] [damage=F] [targets=BITS] [instant=1] [off=1] [version=N]
//                                           one volume turned by the yaw; instant: kills outright
//   explosion guid=N at=X,Y,Z [yaw=F] [type=N] [directional=1] [radius=F] [block=BLOCK] [version=0..2]
//                                           goes off when triggered (then sends the block); directional ones face
//                                           the yaw and go off when a blast is within the radius
//   minefield guid=N mines=X,Y,Z;X,Y,Z;... [radius=F]
//   mortarfield guid=N points=X,Y,Z;... [duration=F] [interval=F] [aggression=F] [on=1]
//   volumetrigger guid=N box=... block=BLOCK [list=BITS]   the block when one of the list (1: a player) enters
//   trembler guid=N at=X,Y,Z [yaw=F] [health=F] [explosion=N] [version=0..2]
//                                           a trembler bomb (health 10 unless given); the record is the static
//                                           object's of that version, the model the bomb's own
//
// An in-engine cutscene and the controller that plays it: the cutscene block (Tevra_CutsceneDescription.h).

#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_CutsceneDescription.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"
#include "tools/ContentWriter/Tevra_NavigationChunks.h"
#include "tools/ContentWriter/Tevra_PFXDescription.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <string>
#include <vector>

class GLYNT_LevelDescription
{
public:
    static bool IsStatement(const std::string& xWord);
    // True when the statement opens a block (its lines go to Field, then End).
    static bool IsBlock(const std::string& xWord);
    // A one-line statement, or the first line of a block; false with the error set.
    bool Statement(const Tevra_DescriptionLine& rxLine, Tevra_ChunkWriter& rxWriter, std::string& rxError);
    bool Field(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    // Writes the block's chunks; false with the error set.
    bool End(Tevra_ChunkWriter& rxWriter, std::string& rxError);

    // The level's waypoint graph as its navigation block gave it (empty without one).
    const Tevra_NavigationChunks::Graph& GetNavigation() const { return m_xNavigation; }

private:
    enum eBlock
    {
        BLOCK_MATERIALS,
        BLOCK_MESSAGES,
        BLOCK_NAVIGATION,
        BLOCK_CUTSCENE,
    };
    bool NavigationField(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    eBlock m_eBlock = BLOCK_MATERIALS;
    Tevra_CutsceneDescription m_xCutscene;
    std::vector<std::string> m_xTextures;
    std::vector<Tevra_RenderContent::MaterialRecord> m_xMaterials;
    std::vector<std::vector<Tevra_EntityChunks::StaticMessage>> m_xBlocks;
    Tevra_NavigationChunks::Graph m_xNavigation;
    s32 m_iNavigationVersion = TEVRA_NAV1_VERSION;
};
