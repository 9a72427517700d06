// What the tour settings change in the viewer: autorotation and AutoNext, the controls, the custom
// context menu, the background colour behind a partial panorama, the tour music, the loading bar
// and the input events.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { APPDATA_DIR, FACE_COLOURS, copyViewer, hostPage, launch, near, serve, shot, solidJpeg, tempDir, waitValue, wav, write } from './support.mjs';

let server;
let browser;
let holding = false;
const held = [];
const release = () => held.splice(0).forEach((r) => r());
const G = 'G20240101120000';
const EVENTS = `<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />`;
const CUBE = '<image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image>';

function cubeFaces(dir, tint = 0) {
  for (const [side, c] of Object.entries(FACE_COLOURS)) write(path.join(dir, 'cube', `cube_${side}.jpg`), solidJpeg(64, 64, c.map((x) => Math.min(255, x + tint))));
}

function page(dir, name, body) {
  write(path.join(dir, `${name}.xml`), `<?xml version="1.0" encoding="utf-8"?>\n<spheon${body.root ?? ''}>\n\t${EVENTS}\n\t${body.xml}\n</spheon>`);
  write(path.join(dir, `${name}.html`), hostPage(`${name}.xml`));
}

before(async () => {
  const dir = tempDir('tour');
  copyViewer(dir);
  cubeFaces(dir);
  write(path.join(dir, 'music.wav'), wav(0.3));
  page(dir, 'rotate', { xml: `<view hlookat="0" vlookat="30" fov="90" />
	<autorotate enabled="true" waittime="2" accel="400" speed="120" horizon="0" tofov="off" />
	${CUBE}` });
  page(dir, 'menu', { xml: `<view hlookat="0" fov="90" />
	<contextmenu fullscreen="true" enterfs="全屏" exitfs="退出全屏" versioninfo="true">
		<item caption="你好" onclick="set(said,hello);" />
		<item caption="再见" onclick="set(said,bye);" />
	</contextmenu>
	<events name="fs" onenterfullscreen="set(fs,in);" onexitfullscreen="set(fs,out);" />
	<tourmusic Enabled="on" Url="music.wav" Volume="0.5" Loops="2" OnComplete="set(music,done);" />
	${CUBE}` });
  // A partial sphere of 120 x 60 degrees, seen whole from further out than it reaches.
  write(path.join(dir, 'part.jpg'), solidJpeg(240, 120, [220, 220, 60]));
  page(dir, 'partial', { root: ' bgcolor="0x3366CC"', xml: `<view hlookat="0" vlookat="0" fov="150" limitview="off" />
	<image type="SPHERE" hfov="120" vfov="60"><sphere url="part.jpg" /></image>` });
  page(dir, 'controls', { xml: `<view hlookat="0" vlookat="0" fov="90" fovmin="60" />
	<control mousetype="moveto" mousespeed="10" mousefriction="0.5" keycodesleft="65" />
	<events name="input" onmousedown="inc(downs);" onmousewheel="inc(wheels);" onkeydown="copy(key,keycode);" onidle="inc(idles);" onviewchanged="set(drawn,1);" />
	${CUBE}` });
  page(dir, 'progress', { xml: `<view hlookat="0" fov="90" />
	<progress showload="bar()" showwait="none" />
	<image type="CUBE" multires="true" tilesize="64"><level tiledimagewidth="64" tiledimageheight="64"><cube url="held/cube_%s.jpg" /></level></image>` });
  cubeFaces(path.join(dir, 'held'));
  for (const side of Object.keys(FACE_COLOURS)) fs.renameSync(path.join(dir, 'held', 'cube', `cube_${side}.jpg`), path.join(dir, 'held', `cube_${side}.jpg`));

  // A tour of two scenes in one group, as a project holds it.
  const tour = path.join(dir, 'project');
  fs.mkdirSync(tour, { recursive: true });
  fs.copyFileSync(path.join(APPDATA_DIR, 'ProjectTemplate', 'index.html'), path.join(tour, 'index.html'));
  copyViewer(tour);
  write(path.join(tour, 'tour.xml'), `<spheon DefaultGroup="${G}" DefaultScene="S1" AutoNext="true">
	${EVENTS}
	<autorotate enabled="true" waittime="0" accel="5000" speed="1500" />
</spheon>`);
  const list = ['S1', 'S2'].map((s) => ({ group: G, name: s, title: s }));
  write(path.join(tour, 'scene/SceneList_Scene.json'), Buffer.from(`\ufeff${JSON.stringify(list)}\r\n`));
  for (const [s, t] of [['S1', 0], ['S2', 50]]) {
    cubeFaces(path.join(tour, 'scene', G, s), t);
    write(path.join(tour, 'scene', G, s, 'scene.xml'), `<spheon><view hlookat="0" fov="90" />${CUBE}</spheon>`);
  }
  server = await serve(dir, {
    hold: (p) => (holding && p.startsWith('/held/') ? new Promise((r) => { held.push(r); setTimeout(r, 10000); }) : null),
  });
  browser = await launch();
});

after(async () => {
  release();
  await browser?.close();
  await server?.close();
});

const value = (p, name) => p.evaluate((n) => ORB_GetValue(n), name);
const num = async (p, name) => Number(await value(p, name));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('autorotation waits its time, turns towards the horizon and stops while the user holds the view', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}rotate.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  assert.ok(Math.abs(await num(p, 'view.hlookat')) < 1, 'still within the wait time');
  await p.waitForFunction(() => Number(ORB_GetValue('view.hlookat')) > 30, null, { timeout: 5000 });
  await p.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.vlookat'))) < 0.5, null, { timeout: 5000 });
  await p.mouse.move(400, 300);
  await p.mouse.down();
  const held = await num(p, 'view.hlookat');
  await sleep(300);
  assert.ok(Math.abs((await num(p, 'view.hlookat')) - held) < 2, 'no turning while the button is held');
  await p.mouse.up();
  // Switched off through the bridge it does not start again.
  await p.evaluate(() => ORB_SetValue('autorotate.enabled', 'false'));
  const now = await num(p, 'view.hlookat');
  await sleep(1000);
  assert.ok(Math.abs((await num(p, 'view.hlookat')) - now) < 2);
  await p.close();
});

test('with AutoNext the tour goes on to the next scene of the group after a whole turn', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}project/index.html`);
  await p.waitForFunction(() => /\/S2\/scene\.xml$/.test(ORB_GetValue('xml.url')), null, { timeout: 10000 });
  await p.waitForFunction(() => /\/S1\/scene\.xml$/.test(ORB_GetValue('xml.url')), null, { timeout: 10000 });
  await p.close();
});

test('the context menu lists the custom items and the full-screen item, and runs an item', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}menu.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  await p.mouse.click(400, 300, { button: 'right' });
  const items = p.locator('.spheon-menu > div');
  assert.deepEqual(await items.allTextContents(), ['你好', '再见', '全屏', 'spheon viewer 1.16.6']);
  await p.locator('.spheon-menu-item', { hasText: '再见' }).click();
  assert.equal(await value(p, 'said'), 'bye');
  assert.equal(await p.locator('.spheon-menu').isVisible(), false);
  await p.mouse.click(400, 300, { button: 'right' });
  await p.locator('.spheon-menu-item', { hasText: '全屏' }).click();
  await waitValue(p, 'fs', 'in', 5000);
  assert.equal(await value(p, 'fullscreen'), 'true');
  await p.mouse.click(400, 300, { button: 'right' });
  await p.locator('.spheon-menu-item', { hasText: '退出全屏' }).click();
  await waitValue(p, 'fs', 'out', 5000);
  await p.close();
});

test('the tour music starts with the first click at its volume and plays its loops', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}menu.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  await sleep(200);
  assert.equal(await p.evaluate(() => spheon.viewer.music.audio), null, 'no sound before the first click');
  await p.mouse.click(400, 300);
  await p.waitForFunction(() => spheon.viewer.music.audio && !spheon.viewer.music.audio.paused, null, { timeout: 5000 });
  assert.equal(await p.evaluate(() => spheon.viewer.music.audio.volume), 0.5);
  assert.match(await p.evaluate(() => spheon.viewer.music.audio.src), /music\.wav$/);
  await waitValue(p, 'music', 'done', 5000);
  assert.equal(await p.evaluate(() => spheon.viewer.music.played), 2);
  await p.close();
});

test('the background colour shows around a partial panorama', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}partial.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  await sleep(200);
  const img = await shot(p);
  assert.ok(near(img.pixel(400, 300), [220, 220, 60]), `centre ${img.pixel(400, 300)}`);
  for (const [x, y] of [[10, 10], [790, 590], [400, 10]]) assert.ok(near(img.pixel(x, y), [0x33, 0x66, 0xcc], 12), `${x},${y}: ${img.pixel(x, y)}`);
  // Without autorotate and progress settings nothing turns and no bar shows.
  assert.equal(await num(p, 'view.hlookat'), 0);
  assert.equal(await p.evaluate(() => document.querySelector('.spheon-progress').style.display), 'none');
  await p.close();
});

test('controls: moveto turns while held, keys and wheel follow the settings, usercontrol off stops them; input events fire', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}controls.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  await p.mouse.move(400, 300);
  await p.mouse.down();
  await p.mouse.move(600, 300, { steps: 4 });
  // Half a second of speeding up and 30 degrees per second at this distance: well over 10.
  await sleep(800);
  await p.mouse.up();
  const turned = await num(p, 'view.hlookat');
  assert.ok(turned > 10, `moveto turned right by ${turned}`);
  await sleep(500);
  const rest = await num(p, 'view.hlookat');
  await sleep(200);
  assert.ok(Math.abs((await num(p, 'view.hlookat')) - rest) < 0.5, 'the turn runs out after the release');
  assert.ok((await num(p, 'downs')) >= 1);
  assert.equal(await value(p, 'drawn'), '1');
  assert.ok((await num(p, 'idles')) >= 1);

  // The key of keycodesleft turns left; the wheel stops at fovmin.
  await p.keyboard.down('a');
  await sleep(300);
  await p.keyboard.up('a');
  assert.equal(await value(p, 'key'), '65');
  assert.ok((await num(p, 'view.hlookat')) < rest - 2, 'the key turned left');
  for (let i = 0; i < 16; i++) await p.mouse.wheel(0, -400);
  // The zoom eases in: it ends at fovmin, however long the frames take.
  await p.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.fov')) - 60) < 0.5, null, { timeout: 5000 })
    .catch(() => {});
  assert.ok(Math.abs((await num(p, 'view.fov')) - 60) < 0.5, `fov ${await value(p, 'view.fov')}`);
  assert.ok((await num(p, 'wheels')) >= 1);

  // Switched off, neither the mouse nor the wheel nor the keys move the view.
  await p.evaluate(() => ORB_SetValue('control.usercontrol', 'off'));
  const h = await num(p, 'view.hlookat');
  await p.mouse.move(400, 300);
  await p.mouse.down();
  await p.mouse.move(650, 300, { steps: 4 });
  await sleep(300);
  await p.mouse.up();
  await p.mouse.wheel(0, 400);
  await p.keyboard.down('a');
  await sleep(200);
  await p.keyboard.up('a');
  await sleep(200);
  assert.ok(Math.abs((await num(p, 'view.hlookat')) - h) < 0.5);
  assert.ok(Math.abs((await num(p, 'view.fov')) - 60) < 0.5);
  await p.close();
});

test('the loading bar shows while the tiles load and goes when the view is sharp', async () => {
  holding = true;
  const p = await browser.page();
  await p.goto(`${server.url}progress.html`);
  await p.waitForFunction(() => document.querySelector('.spheon-progress')?.style.display === 'block', null, { timeout: 5000 });
  holding = false;
  release();
  await waitValue(p, 'ide.loadstate', 'OK');
  assert.equal(await p.evaluate(() => document.querySelector('.spheon-progress').style.display), 'none');
  await p.close();
});
