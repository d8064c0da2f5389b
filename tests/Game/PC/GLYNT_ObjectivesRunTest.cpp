// The objectives on the in-play page of Depot's mission in a run of the real program (content/Environments/
// Depot.pc.txt): while the player holds Tab the shown objectives stand in a column on the left of the view.
//
//   objectives_depot.png  the player at the start, Tab held: the first objective's line at the bottom of the
//                         list's area in the HUD's colour, nothing else of the list.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(ObjectivesRun, TabShowsTheMissionsObjectives)
{
    ScriptRun xRun("Depot", QUIET_PATROL + "20 key Tab down\n30 shot objectives\n31 key Tab up\n32 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, {"640x480"});
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("objectives"), "Game/PC/Pictures/objectives_depot.png",
                                                 {8, 100.0 / (640.0 * 480.0)}));
}
