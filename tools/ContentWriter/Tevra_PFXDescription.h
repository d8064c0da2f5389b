#pragma once
// The particle template blocks of the content description (Tevra_ContentDescription.h). Floats may be negative;
// a vector is X,Y,Z; a graph line lists its samples one float after another (4 a sample for colours, 3 for
// vectors, 1 otherwise).
//
//   particle name="..." [version=N] [blend=N] [life=F] [lifevariation=F] [trail=F] [angle=F] [steps=N]
//            [lighting=F] [nearfull=F] [nearzero=F] [farfull=F] [farzero=F] [framerate=F] [flags=N]
//       colour | size | rotation | sizevariation  F ...
//       frame LEFT TOP RIGHT BOTTOM START          one a line, in order (one whole-atlas frame when none)
//   end
//   source name="..." particle="..." [version=N] [duration=F] [drag=F] [restitution=F] [movingrestitution=F]
//          [friction=F] [timescale=F] [inherit=F] [turbulencefrequency=F] [near=F] [far=F] [delay=F] [max=N]
//          [sibling=N] [flags=N] [gravity=X,Y,Z]
//       speed | direction | speedvariation | spread | rate | probability | acceleration | turbulence  F ...
//   end
//   effect name="..." [version=N] [life=F] [flags=N]
//       lightcolour | lightradius  F ...
//       emitter source="..." [offset=X,Y,Z] [direction=X,Y,Z] [delay=F] [group=N]
//               [volume=point|box|sphere|ellipsoid] [size=F,...] [volumeflags=N]
//       sound name="..." [pitchmin=F] [pitchmax=F] [inner=F] [outer=F] [volume=F]   one a name; levels of the last
//   end

#include "tools/ContentWriter/Tevra_PFXChunks.h"

#include <map>
#include <string>
#include <vector>

// A description line: its plain words (the first is the statement) and its key=value words.
struct Tevra_DescriptionLine
{
    std::vector<std::string> xWords;
    std::map<std::string, std::string> xKeys;
};

class Tevra_PFXDescription
{
public:
    // True when the word opens one of these blocks.
    static bool IsBlock(const std::string& xWord);
    // Opens a block from its first line; false with the error set.
    bool Begin(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    // One line inside the block.
    bool Field(const Tevra_DescriptionLine& rxLine, std::string& rxError);
    // Writes the block's chunk.
    void End(Tevra_ChunkWriter& rxWriter);

private:
    enum eKind
    {
        KIND_PARTICLE,
        KIND_SOURCE,
        KIND_EFFECT,
    };
    eKind m_eKind = KIND_PARTICLE;
    s32 m_iVersion = 0;
    u32 m_uHash = 0; // the name hash the template is stored under when not its name's (hash=N)
    bool m_bFramesGiven = false;
    Tevra_PFXChunks::ParticleTemplate m_xParticle;
    Tevra_PFXChunks::SourceTemplate m_xSource;
    Tevra_PFXChunks::EffectTemplate m_xEffect;
};
