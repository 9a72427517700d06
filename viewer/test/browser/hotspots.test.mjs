// Hotspots, polygons, layers and actions, driven through the page's bridge functions.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { copyViewer, hostPage, launch, near, serve, settle, shot, solidPng, tempDir, waitValue, write } from './support.mjs';
import { cubePyramid, writeUtf16 } from './fixtures.mjs';

let server;
let browser;
let page;

before(async () => {
  const dir = tempDir('hotspots');
  copyViewer(dir);
  const image = cubePyramid(dir, { sizes: [1500, 750] });
  write(path.join(dir, 'files/hotspot/spot.png'), solidPng(40, 20, [255, 255, 255]));
  write(path.join(dir, 'skin/button.png'), solidPng(60, 30, [255, 0, 0]));
  writeUtf16(path.join(dir, 'pano.xml'), `<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	${image}
	<Plugin name="logo" url="%FIRSTXML%/skin/button.png" align="righttop" x="10" y="20" onclick="set(layerclicks, get(layerclicks)); inc(layerclicks);" />
	<hotspot name="hs1" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="0" atv="0" scale="1.0" onclick="set(spotclicked,true)" />
	<hotspot name="zone" type="Ploygonal" fillcolor="0xFF0000" fillalpha="1.0" borderwidth="0" onclick="set(zoneclicked,yes); js(record(get(view.fov)))">
		<point ath="25" atv="-10" /><point ath="40" atv="-10" /><point ath="40" atv="10" /><point ath="25" atv="10" />
	</hotspot>
	<action name="setboth">set(a,%1); set(b,%2);</action>
	<action name="later">delayedcall(0.05, set(done,1));</action>
</spheon>`);
  write(path.join(dir, 'pano.html'), hostPage('pano.xml').replace('</script></body>', 'var recorded = []; function record(x) { recorded.push(x); }\n</script></body>'));
  server = await serve(dir);
  browser = await launch();
  page = await browser.page();
  await page.goto(`${server.url}pano.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const get = (name) => page.evaluate((n) => ORB_GetValue(n), name);
const set = (name, value) => page.evaluate(([n, v]) => ORB_SetValue(n, v), [name, value]);
const markerBox = async (name) => page.evaluate((n) => {
  const v = spheon.viewer;
  const el = v.markers.getMarker(v.hotspotView.rendered.get(v.hotspots.find(n)).id).domElement;
  const r = el.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height, visible: el.classList.contains('psv-marker--visible') };
}, name);

test('an image hotspot sits at ath/atv and moves when its attributes are set', async () => {
  await page.waitForFunction(() => spheon.viewer.hotspotView.rendered.size === 2);
  let box = await markerBox('hs1');
  assert.ok(Math.abs(box.x - 400) < 2 && Math.abs(box.y - 300) < 2, JSON.stringify(box));
  assert.ok(Math.abs(box.w - 40) < 1 && Math.abs(box.h - 20) < 1);
  await set('hotspot[hs1].ath', '20');
  await set('hotspot[hs1].scale', '2');
  await page.waitForTimeout(100);
  box = await markerBox('hs1');
  // 400 px from the centre to the edge at a 90° view: tan(20°) of it to the right.
  assert.ok(Math.abs(box.x - (400 + 400 * Math.tan((20 * Math.PI) / 180))) < 2, JSON.stringify(box));
  assert.ok(Math.abs(box.w - 80) < 1);
  assert.equal(await get('hotspot[hs1].ath'), '20');
  assert.equal(await get('hotspot[HS1].Type'), 'Image');
  await page.mouse.click(box.x, box.y);
  await page.waitForFunction(() => ORB_GetValue('spotclicked') === 'true');
  await set('hotspot[hs1].visible', 'false');
  await page.waitForTimeout(100);
  assert.equal((await markerBox('hs1')).visible, false);
});

test('a polygon hotspot is drawn from its points and answers clicks', async () => {
  const img = await shot(page);
  // Its centre, ath 32.5, lies 255 px right of the view centre.
  const x = 400 + 400 * Math.tan((32.5 * Math.PI) / 180);
  assert.ok(near(img.pixel(x, 300), [255, 0, 0], 20), `inside ${img.pixel(x, 300)}`);
  assert.ok(!near(img.pixel(x, 150), [255, 0, 0], 60), 'outside stays the panorama');
  assert.equal(await get('hotspot[zone].point.count'), '4');
  assert.equal(await get('hotspot[zone].point[1].ath'), '40');
  // A second click within 300 ms of the last one elsewhere counts as neither click nor double click.
  await page.waitForTimeout(350);
  await page.mouse.click(x, 300);
  // The renderer tells single from double clicks, so the click arrives a moment later.
  await page.waitForFunction(() => ORB_GetValue('zoneclicked') === 'yes');
  assert.deepEqual(await page.evaluate(() => recorded), [90]);
  // While the pointer is over it the hover fill (default alpha 0.1) shows.
  const hovered = await shot(page);
  assert.ok(!near(hovered.pixel(x, 300), [255, 0, 0], 60), `hover ${hovered.pixel(x, 300)}`);
  await page.mouse.move(5, 5);
  // Moving a point redraws the polygon.
  await set('hotspot[zone].point[0].ath', '10');
  await set('hotspot[zone].point[3].ath', '10');
  await page.waitForTimeout(100);
  const moved = await shot(page);
  assert.ok(near(moved.pixel(400 + 400 * Math.tan((15 * Math.PI) / 180), 300), [255, 0, 0], 20));
});

test('layers are placed by align, x and y, react to clicks and change live', async () => {
  const rect = () => page.evaluate(() => document.querySelector('.spheon-layer[data-name="logo"]').getBoundingClientRect().toJSON());
  let r = await rect();
  assert.deepEqual([r.right, r.top, r.width, r.height], [790, 20, 60, 30]);
  await page.mouse.click(r.left + 5, r.top + 5);
  await page.mouse.click(r.left + 5, r.top + 5);
  assert.equal(await get('layerclicks'), '2');
  await set('layer[logo].x', '50');
  await set('plugin[logo].align', 'leftbottom');
  r = await rect();
  assert.deepEqual([r.left, r.bottom], [50, 580]);
  await set('layer[logo].visible', 'false');
  assert.equal(await get('layer[logo].visible'), 'false');
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.spheon-layer[data-name="logo"]')).display), 'none');
});

test('actions: user actions with arguments, conditions, delayed calls, tweens, unknown actions', async () => {
  await page.evaluate(() => ORB_Call('setboth(1, "two words"); nosuchaction(3); if(a == 1, set(c, yes), set(c, no));'));
  assert.deepEqual([await get('a'), await get('b'), await get('c')], ['1', 'two words', 'yes']);
  assert.ok(page.consoleLines.some((l) => /unknown action "nosuchaction"/.test(l)));
  await page.evaluate(() => ORB_Call('later();'));
  await page.waitForFunction(() => ORB_GetValue('done') === '1');
  await page.evaluate(() => ORB_Call('tween(view.hlookat, 30, 0.2);'));
  await page.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.hlookat')) - 30) < 0.01);
  await page.evaluate(() => ORB_Call('lookat(-10, 5, 60);'));
  assert.deepEqual((await Promise.all(['view.hlookat', 'view.vlookat', 'view.fov'].map(get))).map(Number).map(Math.round), [-10, 5, 60]);
  // Failures answer the empty string, never an exception.
  assert.equal(await get('hotspot[nothing].ath'), '');
  assert.equal(await get(''), '');
});
