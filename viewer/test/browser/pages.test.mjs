// The host pages: the tour page with its start scene and scene bar, the scene preview page, the
// single-item export page, scenes of one document, and a page opened from a file URL.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { FACE_COLOURS, APPDATA_DIR, copyViewer, hostPage, launch, near, serve, settle, shot, solidJpeg, tempDir, waitValue, write } from './support.mjs';
import { writeUtf16 } from './fixtures.mjs';

let server;
let browser;
let project;
const G = 'G20240101120000';
const SCENES = { S20240101120001: 0, S20240101120002: 60 };
const tint = (side, t) => FACE_COLOURS[side].map((x) => Math.min(255, x + t));
const EVENTS = `<ide loadstate="" />\n\t<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />`;

function cubeFaces(dir, t) {
  for (const side of Object.keys(FACE_COLOURS)) write(path.join(dir, 'cube', `cube_${side}.jpg`), solidJpeg(128, 128, tint(side, t)));
}

before(async () => {
  project = tempDir('project');
  for (const f of ['index.html', 'scene.html', 'SkinView.html']) fs.copyFileSync(path.join(APPDATA_DIR, 'ProjectTemplate', f), path.join(project, f));
  copyViewer(project);
  writeUtf16(path.join(project, 'tour.xml'), `<?xml version="1.0" encoding="UTF-16"?>
<spheon DefaultGroup="${G}" DefaultScene="S20240101120002" xWebMap="" WebMapKey="">
	${EVENTS}
	<include url="skin/skin.xml" />
</spheon>`);
  write(path.join(project, 'skin/skin.xml'), `<spheon><layer name="bar" type="container" align="bottom" width="200" height="20" y="0" bgcolor="0x0000FF" bgalpha="1" /></spheon>`);
  const list = Object.keys(SCENES).map((s, i) => ({ group: G, name: s, title: `场景${i + 1}` }));
  write(path.join(project, 'scene/SceneList_Scene.json'), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(`${JSON.stringify(list)}\r\n`)]));
  for (const [s, t] of Object.entries(SCENES)) {
    const dir = path.join(project, 'scene', G, s);
    cubeFaces(dir, t);
    writeUtf16(path.join(dir, 'scene.xml'), `<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	<image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image>
	<hotspot name="spot_${s}" url="%FIRSTXML%/skin/x.png" ath="0" atv="0" />
	<location picmap_url="" picmap_x="0" picmap_y="0" />
</spheon>`);
  }
  // The preview document of the authoring tool for the first scene.
  const first = Object.keys(SCENES)[0];
  write(path.join(project, 'pano.xml'), `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<view hlookat="90" vlookat="0" fov="90" />
	${EVENTS}
	<image type="CUBE" multires="false">
		<cube url="scene/${G}/${first}/cube/cube_%s.jpg" />
	</image>
	<include url="include/PublicResource.xml" />
	<include url="skin/SkinPano.xml" />
</spheon>`);
  // A single-item export folder.
  const exp = path.join(project, 'export');
  write(path.join(exp, 'index.html'), fs.readFileSync(path.join(APPDATA_DIR, 'Command/html/pano_index.html')));
  copyViewer(exp);
  cubeFaces(exp, 30);
  write(path.join(exp, 'pano.xml'), `<spheon><view hlookat="-90" fov="90" /><image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image></spheon>`);
  // Scenes of one document, as the tiler's scene mode writes them.
  const tourDir = path.join(project, 'scenes');
  copyViewer(tourDir);
  cubeFaces(path.join(tourDir, 'a'), 0);
  cubeFaces(path.join(tourDir, 'b'), 60);
  write(path.join(tourDir, 'tour.xml'), `<spheon>
	<action name="go">loadscene(%1, null, MERGE);</action>
	<scene name="scene_a" title="A"><view hlookat="0" /><image type="CUBE"><cube url="a/cube/cube_%s.jpg" /></image></scene>
	<scene name="scene_b" title="B" onstart="set(bstarted,1)"><view hlookat="0" /><image type="CUBE"><cube url="b/cube/cube_%s.jpg" /></image></scene>
</spheon>`);
  write(path.join(tourDir, 'index.html'), hostPage('tour.xml'));
  server = await serve(project);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function centre(page) {
  return (await shot(page)).pixel(400, 300);
}

test('the tour page starts at the start scene of tour.xml and switches scenes with its bar', async () => {
  const page = await browser.page();
  await page.goto(`${server.url}index.html?html5=always`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  assert.ok(near(await centre(page), tint('f', 60)), `start scene ${await centre(page)}`);
  assert.equal(await page.evaluate(() => ORB_GetValue('hotspot.count')), '1');
  assert.equal(await page.evaluate(() => ORB_GetValue('hotspot[0].name')), 'spot_S20240101120002');
  // The bar lists both scenes by title; the skin layer of the tour sits at the bottom.
  assert.deepEqual(await page.locator('#scenes button').allTextContents(), ['场景1', '场景2']);
  const bar = await page.evaluate(() => document.querySelector('.spheon-layer[data-name="bar"]').getBoundingClientRect().toJSON());
  assert.deepEqual([bar.left, bar.bottom, bar.width], [300, 600, 200]);
  await page.locator('#scenes button', { hasText: '场景1' }).click();
  await page.waitForFunction(() => ORB_GetValue('hotspot[0].name') === 'spot_S20240101120001');
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  assert.ok(near(await centre(page), tint('f', 0)), `second scene ${await centre(page)}`);
  // Tour-level content stays, scene content was replaced.
  assert.equal(await page.evaluate(() => ORB_GetValue('hotspot.count')), '1');
  assert.equal(await page.evaluate(() => ORB_GetValue('layer[bar].bgcolor')), '0x0000FF');
  await page.close();
});

test('scene.html shows pano.xml and the export page its own pano.xml; missing includes do no harm', async () => {
  const page = await browser.page();
  await page.goto(`${server.url}scene.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  assert.ok(near(await centre(page), tint('r', 0)), `scene preview ${await centre(page)}`);
  assert.equal(await page.evaluate(() => ORB_GetValue('view.hlookat')), '90');
  await page.goto(`${server.url}export/index.html`);
  await page.waitForFunction(() => spheon.viewer && spheon.viewer.stats().loaded >= 1);
  await settle(page);
  assert.ok(near(await centre(page), tint('l', 30)), `export ${await centre(page)}`);
  await page.close();
});

test('scenes of one document: the first starts, loadscene switches, the scene onstart runs', async () => {
  const page = await browser.page();
  await page.goto(`${server.url}scenes/index.html`);
  await page.waitForFunction(() => ORB_GetValue('xml.scene') === 'scene_a');
  await settle(page);
  assert.ok(near(await centre(page), tint('f', 0)));
  await page.evaluate(() => ORB_Call('go(scene_b);'));
  await page.waitForFunction(() => ORB_GetValue('xml.scene') === 'scene_b' && ORB_GetValue('bstarted') === '1');
  await page.waitForFunction(() => spheon.viewer.stats().loaded >= 1);
  await settle(page);
  assert.ok(near(await centre(page), tint('f', 60)), `scene b ${await centre(page)}`);
  await page.close();
});

test('the tour page also plays from a file URL where the browser lets local pages read files', async () => {
  const local = await launch({ extraArgs: ['--allow-file-access-from-files'] });
  try {
    const page = await local.page();
    await page.goto(`file://${project}/index.html`);
    await waitValue(page, 'ide.loadstate', 'OK');
    await settle(page);
    assert.ok(near(await centre(page), tint('f', 60)), `file page ${await centre(page)}`);
  } finally {
    await local.close();
  }
});
