// The placement page HtmlPageView/editor.html of the application folder with a tmp.xml as the
// application writes it: the view, the crosshair, the turning and scaling of the hotspot copy
// "ide" and the polygon "hs1", all read back through ORB_GetValue after mouse and key input.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { APPDATA_DIR, FACE_COLOURS, copyViewer, launch, near, serve, settle, shot, solidJpeg, solidPng, tempDir, write } from './support.mjs';

let dir;
let server;
let browser;

before(async () => {
  dir = tempDir('editor');
  copyViewer(path.join(dir, 'Command'));
  for (const f of ['editor.html', 'images/cross.gif']) {
    write(path.join(dir, 'HtmlPageView', f), fs.readFileSync(path.join(APPDATA_DIR, 'HtmlPageView', f)));
  }
  for (const [side, colour] of Object.entries(FACE_COLOURS)) {
    write(path.join(dir, 'prj/scene/G1/S1/cube', `cube_${side}.jpg`), solidJpeg(128, 128, colour));
  }
  write(path.join(dir, 'prj/files/hotspot/spot.png'), solidPng(40, 20, [255, 255, 255]));
  server = await serve(dir);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// tmp.xml as the application writes it; extra is the hotspot copy and the editor plugin.
function tmpXml(view, extra = '') {
  return `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<image type="CUBE" multires="false">
		<cube url="/prj/scene/G1/S1/cube/cube_%s.jpg" />
	</image>
	<plugin name="cross" url="images/cross.gif" align="center" x="0" y="0" scale="1.5" edge="center" blendmode="INVERT" onclick="tween(view.vlookat,0);" />
	<view fovtype="DFOV" ${view} />
${extra}</spheon>
`;
}
const EDITOR = '\t<plugin Name="editor" url="editor.swf" keep="true" />\n';

async function open(xml) {
  write(path.join(dir, 'HtmlPageView/tmp.xml'), xml);
  const page = await browser.page();
  await page.goto(`${server.url}HtmlPageView/editor.html`);
  await page.waitForFunction(() => typeof ORB_GetValue === 'function' && spheon.viewer && spheon.viewer.image);
  await settle(page);
  return page;
}
const get = (page, name) => page.evaluate((n) => ORB_GetValue(n), name);
const num = async (page, name) => Number(await get(page, name));

test('angles: the view opens at the given angles under the crosshair and answers where the user turned it', async () => {
  const page = await open(tmpXml('hlookat="30" vlookat="-10"'));
  assert.equal(await num(page, 'view.hlookat'), 30);
  assert.equal(await num(page, 'view.vlookat'), -10);
  // The crosshair is the GIF of the application folder, centred and half as large again.
  const cross = await page.evaluate(() => {
    const r = document.querySelector('.spheon-layer[data-name="cross"]').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width };
  });
  assert.deepEqual(cross, { x: 400, y: 300, w: 48 });
  assert.equal(await page.locator('.spheon-editor').count(), 0, 'no editing mode without the editor plugin');
  await page.mouse.move(500, 400);
  await page.mouse.down();
  await page.mouse.move(300, 400, { steps: 8 });
  // The view turns while the button is held (moveto), by what that time allows.
  await page.waitForTimeout(600);
  await page.mouse.up();
  await page.waitForTimeout(300);
  assert.ok(Math.abs((await num(page, 'view.hlookat')) - 30) > 5, 'a drag turns the view');
  await page.mouse.wheel(0, -300);
  await page.waitForTimeout(300);
  assert.ok((await num(page, 'view.fov')) < 90, 'the wheel zooms in');
  // A click on the crosshair levels the view.
  await page.mouse.click(400, 300);
  await page.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.vlookat'))) < 0.01, null, { timeout: 5000 });
  await page.close();
});

test('hotspot copy: keys and sliders turn and scale the plane "ide"', async () => {
  const page = await open(tmpXml('hlookat="0" vlookat="0" fov="20"', `\t<hotspot Type="Image" Name="ide" blendmode="NORMAL" devices="All" zorder="0" url="/prj/files/hotspot/spot.png" ath="0" atv="0" distorted="true" rx="0" ry="0" rz="0" />\n${EDITOR}`));
  await page.waitForFunction(() => spheon.viewer.hotspotView.rendered.get(spheon.viewer.hotspots.find('ide'))?.kind === 'plane');
  await settle(page);
  // Upright, the white picture covers the points just above and below the centre.
  const whiteAt = async (y) => near((await shot(page)).pixel(420, y), [255, 255, 255], 30);
  assert.ok(await whiteAt(300 + 20), 'the copy is drawn as a plane');
  assert.equal(await get(page, 'hotspot[ide].scale'), '1', 'the scale starts at 1');
  await page.keyboard.press('q');
  await page.keyboard.press('q');
  await page.keyboard.press('Shift+W');
  await page.keyboard.press('d');
  await page.keyboard.press('r');
  assert.equal(await get(page, 'hotspot[ide].rx'), '2');
  assert.equal(await get(page, 'hotspot[ide].ry'), '10');
  assert.equal(await get(page, 'hotspot[ide].rz'), '-1');
  assert.equal(await get(page, 'hotspot[ide].scale'), '1.05');
  // Dragging the rx slider to its right end tips the plane edge-on to the view.
  const slider = page.locator('.spheon-editor-panel input[type=range][data-key=rx]');
  const box = await slider.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.75, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  const rx = await num(page, 'hotspot[ide].rx');
  assert.ok(rx > 60 && rx < 120 && String(rx) === (await slider.inputValue()), `rx ${rx}`);
  assert.equal(await num(page, 'view.hlookat'), 0, 'the slider does not turn the view');
  await settle(page);
  assert.ok(!(await whiteAt(300 + 20)), 'tipped over, the picture no longer covers the point');
  // Typing a value works as well; angles wrap into -180..180.
  await page.locator('.spheon-editor-panel input[type=number][data-key=rz]').fill('270');
  assert.equal(await get(page, 'hotspot[ide].rz'), '-90');
  await page.close();
});

test('polygon: clicks add points to "hs1", points are dragged and removed; a video copy gets a stand-in picture', async () => {
  const page = await open(tmpXml('hlookat="0" vlookat="0" fov="90"', `\t<hotspot Type="Ploygonal" Name="ide" blendmode="NORMAL" devices="All" zorder="0" />\n${EDITOR}`));
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '0');
  for (const [x, y] of [[550, 200], [650, 200], [650, 400], [550, 400]]) {
    await page.mouse.click(x, y);
    // The renderer waits to tell a single from a double click.
    await page.waitForTimeout(400);
  }
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '4');
  const p = async (i) => ({ ath: await num(page, `hotspot[hs1].point[${i}].ath`), atv: await num(page, `hotspot[hs1].point[${i}].atv`) });
  const [p0, p1, p2] = [await p(0), await p(1), await p(2)];
  assert.ok(p0.ath > 10 && p1.ath > p0.ath && p0.atv < -5 && p2.atv > 5, JSON.stringify([p0, p1, p2]));
  assert.ok(Math.abs(p1.ath - p2.ath) < 0.5);
  // The polygon is drawn: its inside is tinted blue.
  await settle(page);
  const inside = (await shot(page)).pixel(600, 300);
  const plain = FACE_COLOURS.f;
  assert.ok(!near(inside, plain, 10) && inside[2] > plain[2], `inside ${inside}`);
  // Drag the first point down to the horizon.
  const handle = page.locator('.spheon-editor-point').first();
  const hb = await handle.boundingBox();
  assert.ok(Math.abs(hb.x + hb.width / 2 - 550) < 3 && Math.abs(hb.y + hb.height / 2 - 200) < 3, JSON.stringify(hb));
  await page.mouse.move(550, 200);
  await page.mouse.down();
  await page.mouse.move(500, 300, { steps: 6 });
  await page.mouse.up();
  await page.waitForTimeout(400);
  const moved = await p(0);
  assert.ok(Math.abs(moved.atv) < 0.5 && moved.ath < p0.ath, JSON.stringify(moved));
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '4', 'a drag adds no point');
  assert.equal(await num(page, 'view.hlookat'), 0, 'a drag of a point does not turn the view');
  // A right click on the second point removes it; Delete removes the one last touched (the first).
  await page.mouse.click(650, 200, { button: 'right' });
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '3');
  assert.equal(await page.locator('.spheon-menu:visible').count(), 0, 'no context menu over a point');
  assert.equal(await num(page, 'hotspot[hs1].point[1].atv'), p2.atv);
  await page.keyboard.press('Delete');
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '2');
  assert.equal(await num(page, 'hotspot[hs1].point[0].atv'), p2.atv);
  await page.close();

  // A video hotspot's picture is its player plugin: the copy shows a stand-in to turn.
  const video = await open(tmpXml('hlookat="0" vlookat="0"', `\t<hotspot Type="Video" Name="ide" url="/prj/plugins/videoplayer.swf" ath="0" atv="0" distorted="true" rx="0" ry="0" rz="0" />\n${EDITOR}`));
  await video.waitForFunction(() => spheon.viewer.hotspotView.rendered.get(spheon.viewer.hotspots.find('ide'))?.kind === 'plane');
  assert.equal(await get(video, 'hotspot[hs1].point.count'), '', 'no polygon for a picture');
  await video.close();
});

test('a polygon placed before starts with its points', async () => {
  const page = await open(tmpXml('hlookat="0" vlookat="0"', `\t<hotspot Type="Ploygonal" Name="ide"><point ath="10" atv="5" /><point ath="20" atv="5" /><point ath="20" atv="15" /></hotspot>\n${EDITOR}`));
  assert.equal(await get(page, 'hotspot[hs1].point.count'), '3');
  assert.equal(await get(page, 'hotspot[hs1].point[2].atv'), '15');
  assert.equal(await page.locator('.spheon-editor-point').count(), 3);
  await page.close();
});
