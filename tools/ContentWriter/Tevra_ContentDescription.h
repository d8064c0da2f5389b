#pragma once
// A short text description of a chunk file, turned into the file by the content writer's command-line front.
// One statement a line; '#' starts a comment; texts are in double quotes (UTF-8; escapes \" \\ \n \t \xNN, any
// other backslash is kept, so paths read as written).
//
//   compressed                              write the "TevraCmp" form
//   fnfo <total size> | auto [version=N]    auto: the size of the whole file, stored once it is written
//   padd <body bytes>
//   engu <body bytes>
//   rsfl <count>
//   resource type=N param=N name="..." [version=N] [data=HEX | text="..." | file="path"]
//   sound id=N name="..." seconds=S [rate=N] [channels=1|2] [bits=8|16] [tone=HZ] [sweep=HZ] [noise=A]
//         [attack=S] [release=S] [peak=A] [seed=N]
//                                           a sound resource (RSCF type 3) holding a synthesised PCM WAVE
//                                           image (Tevra_SoundContent.h); rate 22050, 1 channel, 16 bits unless
//                                           given; floats are decimal and not negative
//   soundprops first=N [last=N] [pitch=F] [volume=F] [inner=M] [outer=M]
//                                           sound property overrides (RSCF type 4), the same for the sounds
//                                           first..last (at most 1024); a property not given is left alone;
//                                           after the sounds it names
//   mmus name="..." folder="..." [bpm=F] [beats=N] [maxloop=S]   an interactive music track in the standard score
//       layout (Tevra_StreamContent::MakeScoreTrack)
//   phon sound=N at=X,Y,Z [inner=M] [outer=M] [delay=A-B] [volume=A-B] [pitch=A-B] [repeat=0|1]   one phonon
//   shsn <shape>:<sound id> ...   the level's shape sounds (a shape by name or number)
//   rude <word> ...   the chat's masked words
//   dialogue type=0..4 lines=A-B [seconds=S]   every take of a dialogue type's lines A..B as a synthesised sound
//                                           under the sound ID its dialogue memory asks for
//   dialoguepage                            the subtitle page (0xBF7B013B) of the speakers' lines, one text a take
//   ltxt [version=N]                        then one "text" a line, then: end
//   ptxt page=N language=N name="..." [version=N]   then one "text" a line, then: end
//   htxt [version=N]                        then lines <hash> "text" or "NAME" "text" (the name's hash),
//                                           then: end
//   misd id=N [name="..."] mask=N [unnumbered=0|1] [order=N] [version=N]
//                                           then up to 8 "display name" lines (languages 0, 1, ... in order;
//                                           "" for none), then: end
//   antm                                    the animation templates; then lines
//       template type=static|loopingmovement|movement|fidgets|N id=N name="..." [min=X max=X total=X]
//       entry anim="..." [flags=N] [param=N] [loop=X] [fidget=N] [weight=X] [rate=X] [version=N]
//                                           (entries belong to the template above them), then: end
//   chunk <TYPE> [version=N] [flags=N] [header=W,W,...]
//       u8 N | u16 N | u32 N | s32 N | f32 X | string "..." | nullstring | wide "..." | bytes HEX | fill N [B]
//   end
//   particle | source | effect ...          the particle templates (FXPT, FXST, FXET): Tevra_PFXDescription.h
//   environment name="..." [render=0|1] [links=0|1]
//                                           a level's collision: its module list and trees (EMOD, LBAB); with
//                                           render=1 also its drawable geometry, one mesh per module (RSCF of
//                                           resource type 0, subtype 7: Tevra_PCResourceChunks::MakeModuleGeometry),
//                                           each polygon drawn with its material; links=1 adds MLIN, every module
//                                           seeing every other
//       module name="..." [offset=X,Y,Z] [region=N] [regions=MASK] [flags=N]
//           box MINX MAXX MINY MAXY MINZ MAXZ [flags=N] [material=N]     a solid block (y points down)
//           quad X,Y,Z X,Y,Z X,Y,Z X,Y,Z [flags=N] [material=N]         faces where (B-A) x (C-A) points
//           tri X,Y,Z X,Y,Z X,Y,Z [flags=N] [material=N]
//       end
//   end
//   lights [ambient=R,G,B]                  the level's lights (LITE); then lines
//       light X,Y,Z [colour=R,G,B] [range=N] [intensity=N]      colour 0..255 a channel
//   end
//   gi                                      the level's GI samples (GISN, arranged as their k-d tree); then lines
//       sample X,Y,Z [light=R,G,B] [direction=X,Y,Z]            light arriving, 0..1 a channel, and where from
//   end
//   pickup guid=N [version=N] [value=N] [anim=N] [animvalue=N]
//                                           an ENTI chunk with a pickup's own record (Tevra_PickupGlassRecords.h)
//   glass guid=N [version=N] [width=X] [height=X] [origin=X,Y,Z] [colour=N] [value=N] [texture="..."]
//                                           an ENTI chunk with a glass record: the pane faces along z
//   uixl file="path"                       a UI layout: the XML file compiled into a UIXL chunk
//                                           (Tevra_UI_TXMLWriter.h)
//   materials, render, prop, glob, weap, start, startpoint, static, door, lift, switch, item, pane, lookat,
//   splitter, messages, navigation, scenenode, scenestart, attractor, scenelink, squad, shottarget
//                                           a level's own statements: GLYNT_LevelDescription.h
//
// The end marker is written after the last statement. Numbers may be decimal or 0x hexadecimal; a chunk type is
// four characters (pad with blanks in quotes: "FOG ").

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>

struct Tevra_ContentDescription
{
    Tevra_ChunkWriter xWriter;
    bool bCompressed = false;
    std::string xError; // "line N: ..." when building failed

    // Builds the file described by the text (relative "file=" paths are taken from xBaseFolder); false with
    // xError set when the description is wrong.
    bool Build(const std::string& xText, const std::string& xBaseFolder = "");
};
