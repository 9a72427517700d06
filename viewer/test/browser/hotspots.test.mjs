// Hotspots, polygons, layers and actions, driven through the page's bridge functions.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { copyViewer, hostPage, launch, near, serve, settle, shot, solidPng, tempDir, waitValue, write } from './support.mjs';
import { PNG } from 'pngjs';
import { cubePyramid, writeUtf16 } from './fixtures.mjs';

let server;
let browser;
let page;

// 80 x 40: the left half red, the right half blue.
function halvesPng() {
  const p = new PNG({ width: 80, height: 40 });
  for (let y = 0; y < 40; y++) for (let x = 0; x < 80; x++) p.data.set(x < 40 ? [255, 0, 0, 255] : [0, 0, 255, 255], (y * 80 + x) * 4);
  return PNG.sync.write(p);
}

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
  // Attributes of image and polygon hotspots as the scene editor writes them, on a second page.
  write(path.join(dir, 'files/hotspot/halves.png'), halvesPng());
  write(path.join(dir, 'spots.xml'), `<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	${image}
	<hotspot name="cut" type="Image" url="%FIRSTXML%/files/hotspot/halves.png" ath="-35" atv="0" crop="40|0|40|40" onovercrop="0|0|40|40" onhover="showtext(门厅入口)" />
	<hotspot name="turned" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="-20" atv="20" rotate="90" />
	<hotspot name="plane" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="20" atv="20" distorted="true" rx="0" ry="0" rz="90" />
	<hotspot name="faint" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="0" atv="-25" alpha="0.5" />
	<hotspot name="door" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="0" atv="25" onclick="loadscene(hall, null, MERGE);" />
	<hotspot name="area" type="Ploygonal" fillcolor="0xFF0000" fillalpha="1.0" fillcolorhover="0x0000FF" fillalphahover="1.0" bordercolor="0xFFFF00" borderalpha="1.0" borderwidth="8" bordercolorhover="0xFFFF00" borderalphahover="1.0" borderwidthhover="8">
		<point ath="25" atv="-10" /><point ath="40" atv="-10" /><point ath="40" atv="10" /><point ath="25" atv="10" />
	</hotspot>
	<scene name="hall">
		<view hlookat="0" vlookat="0" fov="90" />
		${image}
		<hotspot name="back" type="Image" url="%FIRSTXML%/files/hotspot/spot.png" ath="0" atv="0" onclick="loadpano(%FIRSTXML%/pano.xml, null, MERGE);" />
	</scene>
</spheon>`);
  write(path.join(dir, 'spots.html'), hostPage('spots.xml'));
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
const markerBox = async (name, p = page) => p.evaluate((n) => {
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

test('image hotspots: crop and onovercrop, onhover text, rotate, rz of a plane, alpha; polygon colours and hover colours', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}spots.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  await p.waitForFunction(() => spheon.viewer.hotspotView.rendered.size === 6);
  await settle(p);
  const deg = (a) => 400 * Math.tan((a * Math.PI) / 180);
  // Positions of the hotspots on the 800 x 600 view (a point at ath a, atv v lies tan(v)/cos(a) down).
  const at = (ath, atv) => [400 + deg(ath), 300 + (400 * Math.tan((atv * Math.PI) / 180)) / Math.cos((ath * Math.PI) / 180)];
  const cut = await markerBox('cut', p);
  assert.deepEqual([Math.round(cut.w), Math.round(cut.h)], [40, 40], 'the crop is the size of the hotspot');
  let img = await shot(p);
  assert.ok(near(img.pixel(cut.x, cut.y), [0, 0, 255], 30), `crop shows the right half: ${img.pixel(cut.x, cut.y)}`);
  const [tx, ty] = at(-20, 20);
  assert.ok(near(img.pixel(tx, ty - 15), [255, 255, 255], 30) && !near(img.pixel(tx + 15, ty), [255, 255, 255], 30), 'rotate turns the 40 x 20 picture upright');
  const [px, py] = at(20, 20);
  assert.ok(near(img.pixel(px, py - 15), [255, 255, 255], 30) && !near(img.pixel(px + 15, py), [255, 255, 255], 30), 'rz rolls the plane');
  const [fx, fy] = at(0, -25);
  const face = [40, 200, 40];
  assert.ok(near(img.pixel(fx, fy), face.map((c) => (c + 255) / 2), 25), `alpha 0.5 lets the panorama through: ${img.pixel(fx, fy)}`);
  // The polygon: red inside, a yellow border along its edge.
  const [ax, ay] = at(32.5, 0);
  const [ex] = at(25, 0);
  assert.ok(near(img.pixel(ax, ay), [255, 0, 0], 20), `fill ${img.pixel(ax, ay)}`);
  assert.ok(near(img.pixel(ex, ay), [255, 255, 0], 40), `border ${img.pixel(ex, ay)}`);

  // Over the cropped hotspot: the other half, and the onhover text above the pointer until it leaves.
  await p.mouse.move(cut.x, cut.y);
  await p.waitForFunction(() => getComputedStyle(document.querySelector('.spheon-text')).display === 'block');
  const text = await p.evaluate(() => {
    const el = document.querySelector('.spheon-text');
    const r = el.getBoundingClientRect();
    return { text: el.textContent, bottom: r.bottom, x: r.left + r.width / 2 };
  });
  assert.equal(text.text, '门厅入口');
  assert.ok(text.bottom < cut.y && Math.abs(text.x - cut.x) < 2, JSON.stringify(text));
  await p.waitForFunction(() => {
    const v = spheon.viewer;
    return v.hotspotView.hover === v.hotspots.find('cut');
  });
  await settle(p);
  img = await shot(p);
  assert.ok(near(img.pixel(cut.x + 10, cut.y + 10), [255, 0, 0], 30), `onovercrop while over it: ${img.pixel(cut.x + 10, cut.y + 10)}`);
  await p.mouse.move(ax, ay);
  await p.waitForFunction(() => getComputedStyle(document.querySelector('.spheon-text')).display === 'none');
  await settle(p);
  img = await shot(p);
  assert.ok(near(img.pixel(ax, ay), [0, 0, 255], 20), `hover colour of the polygon: ${img.pixel(ax, ay)}`);
  assert.ok(near(img.pixel(cut.x, cut.y), [0, 0, 255], 30), 'the crop again once the pointer left');

  // onclick loads another scene, whose hotspot loads a document.
  const door = await markerBox('door', p);
  await p.mouse.click(door.x, door.y);
  await p.waitForFunction(() => ORB_GetValue('xml.scene') === 'hall' && ORB_GetValue('hotspot[back].name') === 'back');
  assert.equal(await p.evaluate(() => ORB_GetValue('hotspot[door].name')), '', 'the scene replaced the hotspots');
  await p.waitForFunction(() => spheon.viewer.hotspotView.rendered.size === 1);
  // Clicks count only on the drawn panorama, and one within 300 ms of the last is a double click.
  await settle(p);
  await p.waitForTimeout(350);
  const back = await markerBox('back', p);
  await p.mouse.click(back.x, back.y);
  await p.waitForFunction(() => /\/pano\.xml$/.test(ORB_GetValue('xml.url')) && ORB_GetValue('hotspot[zone].point.count') === '4');
  await p.close();
});
