import test from 'node:test';
import assert from 'node:assert/strict';
import { chooseLevel, levelDensity, screenDensity, tileGrid } from '../../src/levels.js';

const cube = (sizes) => sizes.map((w) => ({ width: w, height: w, density: levelDensity('CUBE', { width: w }) }));

test('the smallest level at least as sharp as the screen is chosen', () => {
  const levels = cube([5215, 2608, 1304, 652]);
  // 1280 px across 90°: the centre needs 11.17 px/degree; 1304 px faces give 11.38.
  assert.equal(chooseLevel(levels, screenDensity(1280, 90)), 2);
  // Zooming in needs sharper levels, and past the largest the largest stays.
  assert.equal(chooseLevel(levels, screenDensity(1280, 60)), 1);
  assert.equal(chooseLevel(levels, screenDensity(1280, 20)), 0);
  assert.equal(chooseLevel(levels, screenDensity(1280, 2)), 0);
  // Zoomed far out the smallest level does.
  assert.equal(chooseLevel(levels, screenDensity(400, 150)), 3);
  // A high-density screen needs twice the pixels.
  assert.equal(chooseLevel(levels, screenDensity(1280, 90, 2)), 1);
  assert.equal(chooseLevel([], 10), -1);
});

test('a level a hair below the need (rounded level sizes) still counts as sharp', () => {
  const levels = cube([3000, 1500, 750]);
  const need = levels[2].density * 1.01;
  assert.equal(chooseLevel(levels, need), 2);
  assert.equal(chooseLevel(levels, levels[2].density * 1.05), 1);
});

test('sphere and cylinder levels are measured along the horizon', () => {
  assert.equal(levelDensity('SPHERE', { width: 3600 }), 10);
  assert.equal(levelDensity('CYLINDER', { width: 1200 }, 120), 10);
});

test('tile grids end in smaller edge tiles', () => {
  const g = tileGrid(750, 750, 500);
  assert.equal(g.cols, 2);
  assert.equal(g.rows, 2);
  assert.deepEqual(g.tiles[3], { col: 1, row: 1, x0: 500, y0: 500, x1: 750, y1: 750 });
  const s = tileGrid(2000, 1000, 512);
  assert.equal(s.tiles.length, 8);
  assert.equal(s.tiles[3].x1 - s.tiles[3].x0, 464);
  assert.equal(s.tiles[7].y1 - s.tiles[7].y0, 488);
  assert.equal(tileGrid(3000, 3000, 500).tiles.length, 36);
});
