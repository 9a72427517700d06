/*
 * Turns an image size and the tiling settings into a level plan, with no files or shared state
 * involved. plan_levels settles the tile edge first, asking choose_tilesize when none is set,
 * because the smallest allowed level can depend on it. It then fits the largest level into the
 * size limits and derives each further level from the one before through next_level.
 */
#include "tilemill/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Scores each tile edge from lo - 256 to lo + 767, but none below 256, by how its tiles divide the
// levels. The lowest score wins; on a tie the smaller edge stays.
int choose_tilesize(int size, int lo, int pref, double step)
{
    // Counts the levels until the size is at most lo: 2000 with lo 512 and step 2 goes to 1000,
    // then 500, so n is 3. The cap of 64 ends the loop when step is 1.
    int n = 1;
    for (double x = size; x > lo && n < 64; ++n) x = std::ceil(x / step);
    int best = 512;
    double best_score = 1e9;
    for (int c = lo - 256; c <= lo + 767; ++c) {
        if (c < 256) continue;
        double g = std::max(0.0, 1.0 - c / 768.0);
        double acc = n * g * 0.5;
        double m = 1.0;
        int sz = size;
        for (int i = 0; i < n; ++i) {
            int q = std::max(sz / c, 1);
            int r = sz - q * c;
            int e = std::abs(r - c);
            // e equals c when the level is a whole number of tiles; it then gets no remainder
            // penalty.
            if (e == c) {
                if (sz > c) m *= 1.0 - 0.5 / n;
                if (c < pref)
                    acc += (c <= lo ? lo - c : c - pref) / 256.0;
                else if (c > lo + 512)
                    acc += (c - lo - 512) / 256.0;
            } else {
                double u = double(std::abs(c / 2 - e)) / c;
                if (e < 32) u *= 1.1;
                if (e < 16) u *= 1.5;
                if (e < 8) u *= 2;
                if (e < 4) u *= 2.5;
                if (e < 2) u *= 3;
                acc += u;
            }
            sz = (sz + 1) / 2;
        }
        double extra = (c > lo + 512 ? c - lo - 512 : 0) + (c < pref ? lo - c : 0);
        double score = acc / n + (m / n) * extra / 256.0;
        if (score < best_score) {
            best = c;
            best_score = score;
        }
    }
    return best;
}

namespace {

// One further level from the one before: divide, round up, snap near whole tiles.
LevelSize next_level(LevelSize prev, const LevelPlan& p, const TilingSettings& s)
{
    int t = p.tilesize;
    // A step at or below 1 (or not a number) cannot shrink a level; dividing by it would give the
    // same size again, or none at all.
    double step = s.levelstep > 1 ? s.levelstep : 1.0;
    LevelSize l{int(std::ceil(prev.width / step)), int(std::ceil(prev.height / step))};
    if (s.adjustlevelsizes && t > 0) {
        int tol = t / 8;
        // With t = 512 the tolerance is 64, so 1030 drops to 1024 and 1000 rises to 1024. The test
        // v > t keeps a small level from snapping down to zero.
        auto snap = [&](int v, int bound) {
            int rest = v % t;
            if (v > t && rest < tol) return v - rest;
            if (t - rest < tol && v - rest + t < bound) return v - rest + t;
            return v;
        };
        l.width = snap(l.width, p.base_width);
        l.height = snap(l.height, p.base_height);
    }
    return l;
}

}  // namespace

LevelPlan plan_levels(PanoType type, int width, int height, const TilingSettings& s)
{
    bool cube = type == pano_cube;
    LevelPlan p;
    long long blocks = 1LL * ((height + 1023) / 1024) * ((width + 1023) / 1024) * (cube ? 6 : 1);
    int base = blocks >= 10 ? 512 : 256;
    int ref = cube ? height : width / 2 == height ? height : std::max(height, (width + 1) / 2);
    if (s.maxsize) ref = std::min(std::max(width, height), s.maxsize);
    if (cube && s.maxcubesize > 0) ref = std::min(std::max(width, height), s.maxcubesize);

    p.tilesize = s.tilesize != 0 ? s.tilesize
                                 : choose_tilesize(ref, std::max(s.minsize ? s.minsize : base, 512), 512,
                                                   s.levelstep > 1 ? s.levelstep : 1.0);
    if (!s.multires) p.tilesize = single_level_tile_size;
    int t = p.tilesize;
    int minlevel = s.minsize ? s.minsize : t >= 512 ? t : 512;

    long long w = width, h = height;
    if (cube && s.maxcubesize > 0) {
        if (w > s.maxcubesize) w = h = s.maxcubesize;
    } else if (s.maxsize) {
        // The longer side is fitted first. Each line scales one side before it overwrites the
        // other, since the ratio needs both old values: 8000x4000 with a limit of 6000 becomes
        // 6000x3000.
        long long x = s.maxsize;
        if (h > w) {
            if (h > x) w = w * x / h, h = x;
            if (w > x) h = h * x / w, w = x;
        } else {
            if (w > x) h = h * x / w, w = x;
            if (h > x) w = w * x / h, h = x;
        }
    }
    p.base_width = int(w);
    p.base_height = int(h);
    p.max_tiles = t > 0 ? int((w + t - 1) / t) : 1;

    // A set number of levels is clamped to the array size and skips the minimum-size tests below.
    if (s.levels) {
        p.levels = std::clamp(s.levels, 1, max_levels);
        p.level_size[0] = {p.base_width, p.base_height};
        for (int k = 1; k < p.levels; ++k) p.level_size[k] = next_level(p.level_size[k - 1], p, s);
    } else {
        if (s.adjustlevelsizes && t > 0 && t < single_level_tile_size) {
            long long tol = t / 16;
            if (w > t && w % t < tol) w -= w % t;
            if (h > t && h % t < tol) h -= h % t;
        }
        p.level_size[0] = {int(w), int(h)};
        p.levels = 1;
        // With step 2 and minlevel 512, 8192x4096 gives the heights 4096, 2048, 1024 and 512: four
        // levels.
        while (p.level_size[p.levels - 1].height > minlevel && p.levels < max_levels) {
            LevelSize prev = p.level_size[p.levels - 1];
            LevelSize l = next_level(prev, p, s);
            if ((!s.frames && (l.width < 256 || l.height < 256)) || l.height < minlevel) break;
            if (l.width >= prev.width && l.height >= prev.height) break;  // the step does not shrink
            p.level_size[p.levels++] = l;
        }
    }
    if (!s.multires) p.levels = 1;
    return p;
}
