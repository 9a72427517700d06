// Loading: the preview shows before tiles arrive, the load-state protocol, readable errors.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { FACE_COLOURS, copyViewer, hostPage, launch, near, serve, settle, shot, tempDir, waitValue, write } from './support.mjs';
import { cubePyramid, cubeStrip, writeUtf16 } from './fixtures.mjs';

let server;
let browser;
let release;
let holdTiles = true;
let xmlDelay = 0;

before(async () => {
  const dir = tempDir('loading');
  copyViewer(dir);
  const image = cubePyramid(dir, { sizes: [1500, 750] });
  cubeStrip(path.join(dir, 'pano.tiles/preview.jpg')).write();
  writeUtf16(path.join(dir, 'pano.xml'), `<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	<preview url="pano.tiles/preview.jpg" />
	${image}
</spheon>`);
  write(path.join(dir, 'broken.xml'), '<spheon>\n\t<view hlookat="0" \n\t<image type="CUBE"></image>\n</spheon>\n');
  write(path.join(dir, 'other.xml'), '<html><body/></html>');
  for (const name of ['pano', 'broken', 'missing', 'other']) write(path.join(dir, `${name}.html`), hostPage(`${name}.xml`));
  let gate = Promise.resolve();
  release = () => {};
  server = await serve(dir, {
    hold: async (p) => {
      if (p.endsWith('pano.xml') && xmlDelay) await new Promise((r) => setTimeout(r, xmlDelay));
      if (holdTiles && /\/l\d+_/.test(p)) await gate;
    },
  });
  gate = new Promise((r) => { release = r; });
  browser = await launch();
});

after(async () => {
  release();
  await browser?.close();
  await server?.close();
});

test('the preview shows at once and sharp tiles replace it; loadstate goes "" -> Loading -> OK', async () => {
  const page = await browser.page();
  xmlDelay = 300;
  // Record every value of ide.loadstate from the first moment the page answers.
  await page.addInitScript(() => {
    window.loadstates = [];
    const timer = setInterval(() => {
      if (typeof ORB_GetValue !== 'function') return;
      const v = ORB_GetValue('ide.loadstate');
      if (window.loadstates[window.loadstates.length - 1] !== v) window.loadstates.push(v);
      if (v === 'OK') clearInterval(timer);
    }, 5);
  });
  await page.goto(`${server.url}pano.html`);
  await waitValue(page, 'ide.loadstate', 'Loading');
  // Tiles are held back by the server: the preview's darker front face fills the view.
  const darkFront = FACE_COLOURS.f.map((x) => Math.round(x / 2));
  let img;
  try {
    await page.waitForFunction(() => spheon.viewer && spheon.viewer.adapter.state && spheon.viewer.adapter.state.previewMeshes.length === 6);
    // The canvas fades in once; wait until the preview colour is on screen.
    for (let i = 0; i < 40; i++) {
      img = await shot(page);
      if (near(img.pixel(400, 300), darkFront, 12)) break;
      await page.waitForTimeout(50);
    }
    assert.ok(near(img.pixel(400, 300), darkFront, 12), `preview centre ${img.pixel(400, 300)}`);
    assert.equal(await page.evaluate(() => ORB_GetValue('ide.loadstate')), 'Loading');
  } finally {
    release();
  }
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  img = await shot(page);
  assert.ok(near(img.pixel(400, 300), FACE_COLOURS.f), `sharp centre ${img.pixel(400, 300)}`);
  assert.deepEqual(await page.evaluate(() => window.loadstates), ['', 'Loading', 'OK']);
  // Only tiles in view were asked for: the front face of the level in use (1500 px faces).
  const asked = server.requests.filter((p) => /\/l\d+_/.test(p));
  assert.ok(asked.length > 0 && asked.every((p) => /\/l2_f_/.test(p)), asked.join(' '));
  await page.close();
});

test('broken, missing and foreign documents show a readable message instead of a blank page', async () => {
  const page = await browser.page();
  const cases = [
    ['broken', /broken\.xml is not a valid XML document: .*line 3/i],
    ['missing', /missing\.xml could not be loaded \(HTTP 404\)/],
    ['other', /other\.xml is not a viewer document/],
  ];
  for (const [name, pattern] of cases) {
    await page.goto(`${server.url}${name}.html`);
    const box = page.locator('.spheon-error');
    await box.waitFor({ state: 'visible' });
    assert.match(await box.textContent(), pattern);
    // The bridge still answers, with empty strings.
    assert.equal(await page.evaluate(() => ORB_GetValue('ide.loadstate')), '');
  }
  await page.close();
});
