#pragma once
// The "cutscene" block of a level description: one in-engine cutscene (CUTS, its actors' CTAC with their CTTR
// tracks, then its CTEV events) and, when asked, the cutscene controller entity that plays it (ENTI of
// classification 3). Angles are in degrees, times in seconds; a point is X,Y,Z.
//
//   cutscene name="..." [duration=F] [flags=N] [start=F] [volume=F] [soundtrack="..."] [block=N] [type=N]
//            [version=N] [controller=GUID] [controllerflags=N] [controllerversion=0..6] [options=N] [time=F]
//       skin name="..." [file="..."]            an entry of the skin list (numbered by place from 0)
//       animation name="..." [file="..."]       an entry of the animation list (numbered by place from 0)
//       actor type=camera|marker|character|prop|N name="..." [guid=N] [linked=GUID] [flags=N] [target="..."]
//             [fov=DEG] [skin=N] [animation=N] [animflags=N] [tween=F] [render=N] [shape="..."] [propflags=N]
//       track points=X,Y,Z;... [times=T,...] [holds=T,...] [pivotflags=N,...] [flags=N] [name="..."]
//                                               a track of the actor above it (times 0, 1, 2, ... when absent)
//       event type=N|NAME time=F [target="actor"] [trigger="actor"] [mask=N] [flags=N] [variant=N]
//             [animation=N] [animflags=N] [tween=F] [weight=F] [duration=F] [value=F] [second=F] [block=N]
//             [loop=F] [loopevent=N] [attachment=N] [colour=R,G,B] [fadeflags=N] [text="NAME"|hash=N]
//             [sequence=N] [which=N] [name="..."]
//   end
// Event names: primaryanimation, timescale, fieldofview, secondaryanimation, sendmessages, loopback, fade,
// depthoffield, textureanimation, subtitle, cameracut, cameratarget (or the kind's number). A subtitle's text is
// a name whose hash the cutscene text file holds.

#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_PFXDescription.h"

#include <string>
#include <vector>

class Tevra_CutsceneDescription
{
public:
    static bool IsBlock(const std::string& xWord) { return xWord == "cutscene"; }
    bool Begin(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    bool Field(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    bool End(Tevra_ChunkWriter& rxWriter, std::string& rxError);

    const Tevra_CutsceneRecord& GetRecord() const { return m_xRecord; }

    // The controller's record in a version (0..6): the layout its reader takes.
    static std::vector<u8> WriteControllerRecord(s32 iVersion, const std::string& xName, u32 uFlags, f32 fTime, u32 uOptions);

private:
    Tevra_CutsceneRecord m_xRecord;
    s32 m_iVersion = 0;
    u32 m_uController = 0;
    u32 m_uControllerFlags = 1;
    u32 m_uControllerVersion = 6;
    u32 m_uOptions = 0xFFFFFFFFu;
    f32 m_fControllerTime = 0.0f;
    // The textures the attachments name, written as the cutscene's own texture list just before it (their records
    // hold indices into it).
    std::vector<std::string> m_xTextures;
};
