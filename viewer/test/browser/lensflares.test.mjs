// Lens flares of a scene drawn from the project template's DEFAULT set (include/PublicResource.xml
// and files/res/default_flares.jpg) over a black panorama: sprites along the line from the light
// through the view centre while the light is in view, nothing once it is out of view, the whole
// view brightened when looking into it, and live changes through the bridge.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { APPDATA_DIR, copyViewer, hostPage, launch, look, serve, shot, solidJpeg, tempDir, waitValue, write } from './support.mjs';

let server;
let browser;
let page;

before(async () => {
  const dir = tempDir('flares');
  copyViewer(dir);
  for (const f of ['include/PublicResource.xml', 'files/res/default_flares.jpg']) {
    write(path.join(dir, f), fs.readFileSync(path.join(APPDATA_DIR, 'ProjectTemplate', f)));
  }
  for (const side of 'lfrbud') write(path.join(dir, 'cube', `cube_${side}.jpg`), solidJpeg(64, 64, [0, 0, 0]));
  write(path.join(dir, 'pano.xml'), `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	<view hlookat="0" vlookat="0" fov="90" />
	<image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image>
	<lensflare name="sun" set="DEFAULT" visible="true" keep="false" ath="30" atv="-15" size="0.8" blind="0.6" blindcurve="4.0" />
	<include url="include/PublicResource.xml" />
</spheon>`);
  write(path.join(dir, 'pano.html'), hostPage('pano.xml'));
  server = await serve(dir);
  browser = await launch();
  page = await browser.page();
  await page.goto(`${server.url}pano.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const brightness = ([r, g, b]) => Math.max(r, g, b);
// The light's place on the 800 x 600 view looking at 0/0 with a 90° view.
const tan = (a) => Math.tan((a * Math.PI) / 180);
const source = (ath, atv) => ({ x: 400 + 400 * tan(ath), y: 300 + (400 * tan(atv)) / Math.cos((ath * Math.PI) / 180) });
// Brightest pixel of the view on a coarse grid.
async function brightest() {
  const img = await shot(page);
  let max = 0;
  for (let y = 4; y < 600; y += 8) for (let x = 4; x < 800; x += 8) max = Math.max(max, brightness(img.pixel(x, y)));
  return max;
}
const drawn = () => page.evaluate(() => spheon.viewer.flareView.drawn);

test('a light in view draws its flares along the line through the view centre; turned away, nothing', async () => {
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 6);
  await look(page, 0, 0, 90);
  const s = source(30, -15);
  const along = (pos) => [s.x + (400 - s.x) * pos, s.y + (300 - s.y) * pos];
  const img = await shot(page);
  assert.ok(brightness(img.pixel(s.x, s.y)) > 200, `the light itself ${img.pixel(s.x, s.y)}`);
  // The third flare (pos 0.55) is a soft disc, the sixth (pos 1.4) a small dot past the centre.
  assert.ok(brightness(img.pixel(...along(0.55))) > 60, `pos 0.55 ${img.pixel(...along(0.55))}`);
  assert.ok(brightness(img.pixel(...along(1.4))) > 60, `pos 1.4 ${img.pixel(...along(1.4))}`);
  // Away from the line the panorama stays black (but for the faint blinding).
  for (const [x, y] of [[60, 60], [750, 560], [100, 560]]) assert.ok(brightness(img.pixel(x, y)) < 30, `${x},${y}: ${img.pixel(x, y)}`);

  await look(page, 180, 0, 90);
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 0);
  assert.ok((await brightest()) < 15, 'turned away, nothing is drawn');
  // Just outside the edge of the view counts as out of view too.
  await look(page, 30 - 46, 0, 90);
  assert.equal(await drawn(), 0);
});

test('looking into the light brightens the whole view; visible and ath change live', async () => {
  await look(page, 30, -15, 90);
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 6);
  let img = await shot(page);
  // blind 0.6 at the centre: the corners too are lit to about 60 %.
  assert.ok(brightness(img.pixel(20, 20)) > 120, `corner ${img.pixel(20, 20)}`);
  await page.evaluate(() => ORB_SetValue('lensflare[sun].visible', 'false'));
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 0);
  assert.ok((await brightest()) < 15);
  await page.evaluate(() => { ORB_SetValue('lensflare[sun].visible', 'true'); ORB_SetValue('lensflare[sun].ath', '-150'); });
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 0);
  await look(page, -150, -15, 90);
  await page.waitForFunction(() => spheon.viewer.flareView.drawn === 6);
  img = await shot(page);
  assert.ok(brightness(img.pixel(400, 300)) > 200, `moved with ath ${img.pixel(400, 300)}`);
  assert.equal(await page.evaluate(() => ORB_GetValue('lensflare[sun].set')), 'DEFAULT');
});
