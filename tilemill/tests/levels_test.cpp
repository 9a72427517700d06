/*
 * Checks plan_levels, which turns a panorama type, its size and the settings into a tile size and
 * a list of shrinking levels, largest first. One table covers typical sizes and limits; a second
 * test covers step factors that do not shrink anything.
 */
#include "tilemill/levels.h"

#include <gtest/gtest.h>

namespace {

struct PlanCase {
    const char* what;
    PanoType type;
    int width, height;
    std::vector<std::pair<const char*, const char*>> settings;
    // Zero means that tile size and level count are not compared; the listed levels must then only
    // be the first ones of the plan.
    int tilesize;
    std::vector<std::pair<int, int>> levels;
};

}  // namespace

TEST(LevelPlan, WorkedExamples)
{
    const PanoType sphere = pano_sphere, cube = pano_cube, flat = pano_flat;
    const PlanCase cases[] = {
        {"sphere 8000", sphere, 8000, 4000, {}, 500, {{8000, 4000}, {4000, 2000}, {2000, 1000}}},
        {"sphere 10000", sphere, 10000, 4000, {}, 625, {{10000, 4000}, {5000, 2000}, {2500, 1000}}},
        {"sphere 6000", sphere, 6000, 3000, {}, 750, {{6000, 3000}, {3000, 1500}, {1500, 750}}},
        {"cube 3000", cube, 3000, 3000, {}, 750, {{3000, 3000}, {1500, 1500}, {750, 750}}},
        {"levels 3", sphere, 6000, 3000, {{"levels", "3"}}, 750, {{6000, 3000}, {3000, 1500}, {1500, 750}}},
        {"maxsize sphere", sphere, 8000, 4000, {{"maxsize", "4000"}}, 500, {{4000, 2000}, {2000, 1000}}},
        {"maxcubesize", cube, 3000, 3000, {{"maxcubesize", "2048"}}, 0, {{2048, 2048}}},
        {"single level", sphere, 8000, 4000, {{"multires", "false"}}, 4000, {{8000, 4000}}},
    };
    for (const PlanCase& c : cases) {
        TilingSettings s;
        for (auto& [k, v] : c.settings) apply_setting(s, k, v);
        LevelPlan p = plan_levels(c.type, c.width, c.height, s);
        if (c.tilesize) {
            EXPECT_EQ(p.tilesize, c.tilesize) << c.what;
            EXPECT_EQ(p.levels, int(c.levels.size())) << c.what;
        }
        // Guards the indexing of level_size below when the exact count was not checked.
        ASSERT_GE(p.levels, int(c.levels.size())) << c.what;
        for (size_t k = 0; k < c.levels.size(); ++k) {
            EXPECT_EQ(p.level_size[k].width, c.levels[k].first) << c.what << " level " << k;
            EXPECT_EQ(p.level_size[k].height, c.levels[k].second) << c.what << " level " << k;
        }
    }
    TilingSettings s;
    apply_setting(s, "maxsize", "4000");
    LevelPlan p = plan_levels(flat, 3000, 6000, s);
    // The limit applies to the longer side, here the height: 6000 shrinks to 4000, and the width
    // follows from 3000 to 2000.
    EXPECT_EQ(p.base_width, 2000);
    EXPECT_EQ(p.base_height, 4000);
}

TEST(LevelPlan, StepsThatCannotShrinkEndThePlan)
{
    // Without a shrinking step the size never falls, so an automatic plan must stop after one
    // level. Comparisons with nan are false, so it needs its own case.
    for (const char* step : {"1", "0.5", "0", "-2", "nan"}) {
        TilingSettings s;
        apply_setting(s, "levelstep", step);
        LevelPlan p = plan_levels(pano_sphere, 8000, 4000, s);
        EXPECT_EQ(p.levels, 1) << step;
        apply_setting(s, "levels", "3");
        p = plan_levels(pano_sphere, 8000, 4000, s);
        EXPECT_EQ(p.levels, 3) << step;
        // An explicit count is still honoured, which gives three levels of the same width.
        EXPECT_EQ(p.level_size[2].width, 8000) << step;
    }
}
