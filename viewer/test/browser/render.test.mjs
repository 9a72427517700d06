// Pyramids render where they belong: cube faces, a labelled tile, edge tiles, no gaps, spheres.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { FACE_COLOURS, copyViewer, hostPage, launch, look, near, serve, settle, shot, tempDir, waitValue, write } from './support.mjs';
import { LABEL_COLOUR, cubePyramid, sphereColour, spherePyramid, writeUtf16 } from './fixtures.mjs';

let server;
let browser;
let page;

const doc = (image, view = '<view hlookat="0" vlookat="0" fov="90" />') => `<?xml version="1.0" encoding="UTF-16"?>
<spheon>
	${view}
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	${image}
</spheon>`;

before(async () => {
  const dir = tempDir('render');
  copyViewer(dir);
  writeUtf16(path.join(dir, 'cube.xml'), doc(cubePyramid(dir)));
  writeUtf16(path.join(dir, 'sphere.xml'), doc(spherePyramid(dir), '<view hlookat="-67.5" vlookat="0" fov="60" />'));
  write(path.join(dir, 'cube.html'), hostPage('cube.xml'));
  write(path.join(dir, 'sphere.html'), hostPage('sphere.xml'));
  server = await serve(dir);
  browser = await launch();
  page = await browser.page();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Counts pixels darker than any colour of the fixtures.
function darkPixels(img) {
  let n = 0;
  for (let y = 0; y < img.height; y += 2) {
    for (let x = 0; x < img.width; x += 2) {
      const p = img.pixel(x, y);
      if (p[0] + p[1] + p[2] < 150) n++;
    }
  }
  return n;
}

test('a cube pyramid (UTF-16 document) shows each face where it belongs', async () => {
  await page.goto(`${server.url}cube.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  const views = [[0, 0, 'f'], [90, 0, 'r'], [-90, 0, 'l'], [180, 0, 'b'], [0, -90, 'u'], [0, 90, 'd']];
  for (const [h, v, side] of views) {
    await look(page, h, v, 90);
    const img = await shot(page);
    for (const [x, y] of [[400, 300], [200, 150], [600, 450]]) {
      assert.ok(near(img.pixel(x, y), FACE_COLOURS[side]), `face ${side} at ${x},${y}: ${img.pixel(x, y)}`);
    }
  }
});

test('zoomed in, the sharpest level shows the labelled tile without gaps at tile edges', async () => {
  // The labelled tile (row 2, column 3 of 6 on the front face) is centred at yaw -9.46, pitch 26.25.
  await look(page, -9.46, -26.25, 30);
  const stats = await page.evaluate(() => spheon.viewer.stats());
  assert.equal(stats.level, 3);
  const img = await shot(page);
  assert.ok(near(img.pixel(400, 300), LABEL_COLOUR), `centre ${img.pixel(400, 300)}`);
  assert.ok(near(img.pixel(20, 300), FACE_COLOURS.f), `left of the tile ${img.pixel(20, 300)}`);
  assert.equal(darkPixels(img), 0);
  // Across the cube's corner many tiles of the middle level meet; none leaves a dark seam.
  await look(page, 45, -35, 60);
  assert.equal(darkPixels(await shot(page)), 0);
});

test('zoomed out, the smallest level with its 250 px edge tiles covers the view', async () => {
  await look(page, 30, 20, 120);
  const stats = await page.evaluate(() => spheon.viewer.stats());
  assert.equal(stats.level, 1);
  assert.equal(stats.levelWidth, 750);
  assert.equal(darkPixels(await shot(page)), 0);
  // Tiles of the sharper levels were released once the view no longer needed them.
  assert.ok(stats.tiles <= 24, `tiles in memory: ${stats.tiles}`);
});

test('a sphere pyramid shows its tile columns at their longitudes', async () => {
  await page.goto(`${server.url}sphere.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  for (const [h, col] of [[-67.5, 1], [22.5, 2], [-157.5, 0], [112.5, 3]]) {
    await look(page, h, 0, 60);
    const img = await shot(page);
    assert.ok(near(img.pixel(400, 300), sphereColour(col)), `hlookat ${h}: ${img.pixel(400, 300)}`);
  }
  // Looking at a tile boundary the two neighbours meet without a seam.
  await look(page, 0, -30, 60);
  const img = await shot(page);
  assert.ok(near(img.pixel(390, 300), sphereColour(1)) && near(img.pixel(410, 300), sphereColour(2)));
  assert.equal(darkPixels(img), 0);
});
