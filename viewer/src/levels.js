// Choice of the resolution level for a view, and tile grids of a level.
import { FLAT_DISTANCE } from './flat.js';

/**
 * Pixels per degree of a level where it is sharpest: at a cube face's centre (focal length of half
 * the face), along the horizon of spheres and cylinders (width over hfov), at the centre of a flat
 * picture (whose hfov is its width in its own units).
 */
export function levelDensity(type, level, hfov = 360) {
  if (type === 'CUBE') return (level.width * Math.PI) / 360;
  if (type === 'FLAT') return ((level.width / (hfov > 0 ? hfov : 1)) * FLAT_DISTANCE * Math.PI) / 180;
  return level.width / (hfov > 0 ? hfov : 360);
}

/**
 * Index of the level to show. levels: largest first, each with `density` (pixels per degree).
 * need: screen pixels per degree at the view centre. The smallest level that is at least as sharp
 * as the screen wins; when none is, the sharpest. A level within 2 % of the need counts as sharp
 * enough, so rounding of level sizes does not pull in four times as many tiles.
 */
export function chooseLevel(levels, need) {
  if (!levels.length) return -1;
  for (let i = levels.length - 1; i >= 0; i--) {
    if (levels[i].density >= need * 0.98) return i;
  }
  return 0;
}

/** Screen pixels per degree at the centre of a view of `hfovDeg` across `widthPx` pixels. */
export function screenDensity(widthPx, hfovDeg, pixelRatio = 1) {
  const half = (Math.min(Math.max(hfovDeg, 0.1), 179.9) * Math.PI) / 360;
  // Angular size of the centre pixel: focal length in pixels times radians per degree.
  const focal = (widthPx * pixelRatio) / 2 / Math.tan(half);
  return (focal * Math.PI) / 180;
}

/** Tile rectangles of a level: tiles of `tilesize`, the last column and row smaller. */
export function tileGrid(width, height, tilesize) {
  const size = tilesize > 0 ? tilesize : Math.max(width, height);
  const cols = Math.max(1, Math.ceil(width / size));
  const rows = Math.max(1, Math.ceil(height / size));
  const tiles = [];
  for (let row = 0; row < rows; row++) {
    for (let col = 0; col < cols; col++) {
      const x0 = col * size;
      const y0 = row * size;
      tiles.push({ col, row, x0, y0, x1: Math.min(x0 + size, width), y1: Math.min(y0 + size, height) });
    }
  }
  return { cols, rows, tiles };
}
