#pragma once
// GLYNT_AI_SenseKnowledge: where the senses write what they find, the knowledge store of the squad manager that
// holds the sensing actor. The squad manager implements it; until one is installed what is sensed is dropped.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_SenseLink;
struct GLYNT_AI_SoundRecord;

class GLYNT_AI_SenseKnowledge
{
public:
    // Weighting bits of a link the senses refresh on each look (bits 27-31 of the link's flags).
    enum Bit : u32
    {
        BIT_CONSPICUOUS = 1u << 27,
        BIT_AIMS_AT_OWNER = 1u << 28,
        BIT_PLAYER_AIMS_AT_IT = 1u << 29,
        BIT_BEHIND_PLAYER = 1u << 30,
        BIT_FRIEND_AIMS_AT_IT = 1u << 31,
    };

    virtual ~GLYNT_AI_SenseKnowledge() = default;

    // The owner looked at the entity and found it of this link type (GLYNT_Visibility) and strength.
    virtual void UpdateSeen(Tevra_Guid uOwner, Tevra_Guid uEntity, u32 uType, f32 fStrength) = 0;
    // The owner heard a sound or a passing bullet (a bullet record reads as its sound record).
    virtual void UpdateHeard(Tevra_Guid uOwner, const GLYNT_AI_SoundRecord& xSound) = 0;
    virtual void SetSenseLinkBit(Tevra_Guid uOwner, Tevra_Guid uEntity, u32 uBit, bool bSet) = 0;
    // The owner's link about the entity, null when it has none.
    virtual const GLYNT_AI_SenseLink* FindLink(Tevra_Guid uOwner, Tevra_Guid uEntity) const = 0;
    // The owner's best target seen from the position: the seen link of least weighted distance (rbConfirmed
    // true), else the type 2-4 link of least weighted distance (false); none when the owner knows of nothing.
    virtual const GLYNT_AI_SenseLink* FindBestTarget(const Tevra_Vector_3& /*xFrom*/, Tevra_Guid /*uOwner*/,
                                                     bool& rbConfirmed) const
    {
        rbConfirmed = false;
        return nullptr;
    }
};
