#pragma once
// GLYNT_ClientEntity_Ragdoll: the body a dead human leaves on a client. Over the engine's ragdoll body it adds the
// human skeleton's ragdoll description (18 nodes on the 34 bones, 27 links, 12 joint limits), the shove that throws
// the body at death, hits on a dead body marked apart from hits on the living (part + 1000000), and the hiding of
// a body whose human has gone. The game camera follows a dead player's body through its root position.

#include "Independent/Entity/Tevra_ClientEntity_Ragdoll.h"

class Tevra_Physics_Ragdoll_Description;

class GLYNT_ClientEntity_Ragdoll : public Tevra_ClientEntity_Ragdoll
{
public:
    static constexpr s32 DEAD_BODY_PART_OFFSET = 1000000;

    // The body, pushed by the velocity over all nodes and by the shove at the bone (a bone outside the skeleton
    // pushes the whole body).
    GLYNT_ClientEntity_Ragdoll(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                               const Tevra_Vector_3& xVelocity, const Tevra_Vector_3& xShove, s32 iShoveBone,
                               const Tevra_Animation& rxBody, Tevra_Guid uOwner);

    // The human skeleton's description, one for the program.
    static const Tevra_Physics_Ragdoll_Description& GetHumanDescription();

    // Where the body's root node lies; false without a physics ragdoll.
    bool GetRootPosition(Tevra_Vector_3& rxPosition) const;

    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;
};
