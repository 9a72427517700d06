// The tour the window walkthrough published, played from a static server that matches file names
// exactly, as a web host does: the start scene, the skin's thumbnails and title, the hotspots that
// lead from scene to scene, and the plane map. Each scene is told by the colour of its mark
// straight ahead.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, near, serve, settle, shot, waitValue } from '../../../../viewer/test/browser/support.mjs';

const OUT = process.env.WALKTHROUGH_DIR;
const facts = JSON.parse(fs.readFileSync(path.join(OUT, 'walkthrough.json'), 'utf8'));
const scenes = facts.scenes;
let server;
let browser;

before(async () => {
  server = await serve(path.join(OUT, facts.tour));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function showing(page, scene) {
  await page.waitForFunction((s) => String(ORB_GetValue('xml.url')).endsWith(`/${s}/scene.xml`), scene.name, { timeout: 20000 });
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  // The skin's title bar names the scene.
  await page.waitForFunction((t) => ORB_GetValue('layer[orbtitlebar].html') === t, scene.title, { timeout: 10000 });
  // Ahead, beside the scene's number.
  const ahead = (await shot(page)).pixel(280, 420);
  assert.ok(near(ahead, scene.mark), `${scene.title}: ${ahead} ahead, its mark is ${scene.mark}`);
}

const thumbnail = (page, i) => page.locator(`.spheon-layer[data-name="orbthumb${i}"]`);

async function save(page, name) {
  if (!process.env.SCREENSHOT_DIR) return;
  const dir = path.join(process.env.SCREENSHOT_DIR, 'walkthrough');
  fs.mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, name) });
}

test('the published walkthrough tour starts at its start scene, and its thumbnails, hotspots and map lead on', async () => {
  const page = await browser.page();
  const failures = [];
  page.on('response', (r) => { if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) failures.push(`${r.status()} ${r.url()}`); });
  try {
    await page.goto(`${server.url}index.html`);
    await showing(page, scenes[1]);
    await save(page, '14-published-start.png');

    // The skin's first thumbnail, then the first scene's hotspot 30 degrees right of ahead: tan(30°)
    // of the 400 pixels to the edge.
    await thumbnail(page, 0).click();
    await showing(page, scenes[0]);
    const spot = 400 + 400 * Math.tan((30 * Math.PI) / 180);
    assert.ok(near((await shot(page)).pixel(spot, 300), [255, 255, 255], 12), 'the hotspot is shown');
    const clickHotspot = async () => {
      // Pointed at anew, as a hand does between two clicks.
      await page.mouse.move(spot - 60, 320);
      await page.mouse.move(spot, 300, { steps: 3 });
      await page.mouse.click(spot, 300);
    };
    await clickHotspot();
    await showing(page, scenes[1]);
    await clickHotspot();
    await showing(page, scenes[2]);
    await save(page, '15-published-third.png');

    // Back to the second by its thumbnail: its plan shows the first two scenes' spots, and a click on
    // the first brings it back.
    await thumbnail(page, 1).click();
    await showing(page, scenes[1]);
    await page.waitForFunction((s) => document.querySelector(`#planemap .spot[data-name="${s}"]`), scenes[0].name, { timeout: 10000 });
    const onMap = await page.$$eval('#planemap .spot', (all) => all.map((s) => s.dataset.name));
    assert.deepEqual(onMap.sort(), [scenes[0].name, scenes[1].name].sort());
    await page.locator(`#planemap .spot[data-name="${scenes[0].name}"]`).click();
    await showing(page, scenes[0]);
    await save(page, '16-published-map.png');
    assert.deepEqual(failures, []);
  } finally {
    await page.close();
  }
});
