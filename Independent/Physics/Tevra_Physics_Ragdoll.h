#pragma once
// Tevra_Physics_Ragdoll: a dead body as point masses (nodes), one per chosen bone of its skin, joined by distance
// links, limited at the joints, falling under gravity (20, y down), colliding as spheres of 0.15 with the level's
// triangles and coming to rest. Verlet integration: a node's velocity is its position minus its previous position,
// so impulses move previous positions. After a step the skin's bones are rebuilt from the nodes and written into
// the animation's pose in world space.
//
// Ragdolls live in a handle pool of the physics system (Tevra_Physics_System) and are addressed by handle outside
// it. A description binds a ragdoll to a skin (Tevra_Physics_Ragdoll_Description); its contacts come from the
// shared contact pool (Tevra_Physics_Contact) and its triangles from its own environment cache.
//
// Main thread only: the pose arrays used while bones are rebuilt are shared by all ragdolls.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Physics/Tevra_Physics_EnvironmentCache.h"

class Tevra_Animation;
class Tevra_Physics_Contact;
class Tevra_Physics_Ragdoll_Description;

class Tevra_Physics_Ragdoll
{
public:
    static constexpr f32 NODE_RADIUS = 0.15f;
    static constexpr f32 CACHE_MARGIN = 0.2f;
    static constexpr u32 CONSTRAINT_PASSES = 3;

    struct Node
    {
        Tevra_Vector_3 m_xPosition;
        Tevra_Vector_3 m_xPrevious;
        Tevra_Vector_3 m_xDisplacement;
        Tevra_Physics_Contact* m_pxContacts = nullptr;
    };

    struct NodeFrame
    {
        Tevra_Vector_3 m_xBindOffset; // the node's bone relative to its parent bone in the bind pose
        Tevra_Matrix m_xFrame;        // the bone's frame before its own turn, for the joint limits
    };

    // ---- The pool (the physics system owns it) ----
    // A ragdoll for the animation's body placed at the position and orientation; -1 when the pool has no room,
    // or (reported) when the skin has fewer bones than the description covers, or the description names a bone
    // without a node for a link, joint or the body frame. An animation without a skin gives an inert ragdoll.
    static s32 Create(const Tevra_Physics_Ragdoll_Description* pxDescription, Tevra_Animation* pxAnimation,
                      const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    static void Destroy(s32 iHandle);
    static Tevra_Physics_Ragdoll* FindByHandle(s32 iHandle);
    static u32 GetNumberOfAwakeRagdolls();

    Tevra_Physics_Ragdoll() = default;
    ~Tevra_Physics_Ragdoll();
    Tevra_Physics_Ragdoll(const Tevra_Physics_Ragdoll&) = delete;
    Tevra_Physics_Ragdoll& operator=(const Tevra_Physics_Ragdoll&) = delete;

    // ---- One step (the physics system runs them) ----
    void Step();
    // After each step: asleep after 0.5 s nearly still or 2 s in contact.
    void CheckSleep();
    void SatisfyLinks();
    void ResolveContacts();
    void CollideNodesWithPolygon();
    void ApplyJointLimits();

    // ---- Impulses (scaled by the previous step length; they show as velocity in the next step) ----
    // Spread over all nodes; wakes the body.
    void ApplyImpulse(const Tevra_Vector_3& xImpulse);
    // To the node nearest the point; wakes the body.
    void ApplyImpulseAtPoint(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xImpulse);
    // To each node linked to the node nearest the point; the body is not woken.
    void ApplyImpulseToNeighbours(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xImpulse);
    // Pushes apart the nodes of the two bodies closer than 0.1.
    void RepelNodes(Tevra_Physics_Ragdoll& rxOther);

    // Writes the nodes' pose into the animation's output pose, in world space.
    void UpdateBoneMatrices();

    // ---- Questions ----
    bool IsAsleep() const { return m_bAsleep; }
    void Wake();
    // Writes the pose, then sleeps.
    void PutToSleep();
    void GetRootNodePosition(Tevra_Vector_3& rxPosition) const;
    bool GetNodePosition(u32 uIndex, Tevra_Vector_3& rxPosition) const;
    bool IsNodeInContact(u32 uIndex) const;
    bool IsAnyNodeInContact() const;
    u32 FindNearestNode(const Tevra_Vector_3& xPoint) const;
    // Columns a, b', c from the two frame directions of the description.
    void GetFrameFromNodes(Tevra_Matrix& rxFrame) const;
    const Tevra_BoundingBox& GetBoundingBox() const { return m_xBox; }
    u32 GetNumberOfNodes() const { return m_uNumberOfNodes; }
    Node* GetNodes() { return m_pxNodes; }
    const Tevra_Physics_Ragdoll_Description* GetDescription() const { return m_pxDescription; }
    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }
    Tevra_Physics_EnvironmentCache& GetEnvironmentCache() { return m_xCache; }
    f32 GetStillTime() const { return m_fStillTime; }
    f32 GetContactTime() const { return m_fContactTime; }

private:
    bool Initialise(const Tevra_Physics_Ragdoll_Description* pxDescription, Tevra_Animation* pxAnimation,
                    const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    void Release();
    void RecomputeBox();
    // The bones' world rotations (and first-pass positions) rebuilt from the nodes into the shared arrays.
    void ReconstructBones();
    void UpdateNodeFrames();
    void CollideNode(Node& rxNode, u32 uKey, const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                     const Tevra_Vector_3& xC, const Tevra_Vector_3& xNormal);

    Tevra_Animation* m_pxAnimation = nullptr;
    u32 m_uNumberOfNodes = 0;
    Node* m_pxNodes = nullptr;
    f32* m_pfRestLengths = nullptr;
    NodeFrame* m_pxNodeFrames = nullptr;
    u8 m_auFrameNodes[4] = {0, 0, 0, 0};
    const Tevra_Physics_Ragdoll_Description* m_pxDescription = nullptr;
    Tevra_BoundingBox m_xBox;
    Tevra_Physics_EnvironmentCache m_xCache;
    bool m_bAsleep = false;
    f32 m_fStillTime = 0.0f;
    f32 m_fContactTime = 0.0f;
};
