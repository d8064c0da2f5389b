#include "tools/ContentWriter/GLYNT_FragmentContent.h"

#include "Independent/Core/Tevra_Maths.h"
#include "tools/ContentWriter/GLYNT_CharacterContent.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include <vector>

namespace HC = Tevra_HierarchyChunks;

namespace
{
constexpr u32 FRAGMENTCONTENT_KEYS = 9;
}

void GLYNT_FragmentContent::WriteToppling(Tevra_ChunkWriter& rxWriter, const std::string& xName,
                                          const Tevra_BoundingBox& xBox, f32 fSeconds)
{
    const Tevra_Vector_3 xHinge(xBox.MaxX, xBox.MaxY, 0.0f);
    HC::Skin xSkin;
    xSkin.xName = xName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(2);
    xSkin.xBones[1].iParent = 0;
    xSkin.xBones[1].xPosition = xHinge;
    HC::WriteSkin(rxWriter, xSkin);
    // The box about the hinge, so that the skin's bounds (what a camera tests) hold the whole shape.
    std::vector<HC::SectionBox> xSections = HC::MakeSectionBoxes(xSkin);
    xSections[1].xBox = Tevra_BoundingBox(xBox.MinX - xHinge.x, xBox.MaxX - xHinge.x, xBox.MinY - xHinge.y,
                                          xBox.MaxY - xHinge.y, xBox.MinZ, xBox.MaxZ);
    HC::WriteSectionBoxes(rxWriter, xName, xSections);
    const std::vector<GLYNT_CharacterContent::Box> xBoxes = {
        {Tevra_Vector_3(xBox.MinX, xBox.MinY, xBox.MinZ), Tevra_Vector_3(xBox.MaxX, xBox.MaxY, xBox.MaxZ), 1}};
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);

    // A quarter turn about the hinge's z axis (the top goes towards +x and down), the angle growing as the square
    // of the time, as a fall does.
    HC::Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = fSeconds;
    HC::Track xRoot;
    xRoot.bSinglePosition = true;
    xRoot.xKeys.push_back(HC::Key{});
    xAnimation.xTracks.push_back(xRoot);
    HC::Track xFall;
    xFall.bSinglePosition = true;
    for (u32 k = 0; k < FRAGMENTCONTENT_KEYS; ++k)
    {
        HC::Key xKey;
        xKey.fTime = static_cast<f32>(k) / static_cast<f32>(FRAGMENTCONTENT_KEYS - 1);
        xKey.xPosition = xHinge;
        xKey.xRotation.FromAxisAngle(Tevra_Maths::PI * 0.5f * xKey.fTime * xKey.fTime, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
        xFall.xKeys.push_back(xKey);
    }
    xAnimation.xTracks.push_back(xFall);
    HC::WriteAnimation(rxWriter, xAnimation);
}
