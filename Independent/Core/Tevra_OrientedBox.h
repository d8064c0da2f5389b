#pragma once
// Tevra_OrientedBox: the separating-axis test of two boxes that may be turned against each other. Box A sits at the
// origin of its own frame, unturned; box B is given in A's frame by its centre, its three unit axes and its half
// extents along them. The boxes are apart when some axis separates their projections: the three axes of each box,
// and the nine cross products of one axis of each. Touching faces count as overlapping.

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_OrientedBox
{
public:
    static bool Intersects(const Tevra_Vector_3& xHalfA, const Tevra_Vector_3& xCentreB, const Tevra_Vector_3 (&axAxesB)[3],
                           const Tevra_Vector_3& xHalfB);
};
