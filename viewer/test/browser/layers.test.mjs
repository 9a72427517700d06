// Skin layers: nesting and stacking, placement in pixels and percentages, sprite crops that follow
// the pointer, mouse actions, styles, data blocks, text layers and the full-screen switch, on a
// document without a panorama (a skin preview) over a black background.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { PNG } from 'pngjs';
import { copyViewer, hostPage, launch, near, serve, shot, solidPng, tempDir, waitValue, write } from './support.mjs';

const RED = [255, 0, 0];
const GREEN = [0, 255, 0];
const BLUE = [0, 0, 255];

// Three 40 x 40 cells side by side: red, blue, green.
function spritePng() {
  const p = new PNG({ width: 120, height: 40 });
  for (let y = 0; y < 40; y++) for (let x = 0; x < 120; x++) p.data.set([...[RED, BLUE, GREEN][Math.floor(x / 40)], 255], (y * 120 + x) * 4);
  return PNG.sync.write(p);
}

let server;
let browser;
let page;

before(async () => {
  const dir = tempDir('layers');
  copyViewer(dir);
  write(path.join(dir, 'skin/sprite.png'), spritePng());
  write(path.join(dir, 'skin/red.png'), solidPng(10, 10, RED));
  write(path.join(dir, 'skin/green.png'), solidPng(60, 30, GREEN));
  write(path.join(dir, 'skin.xml'), `<?xml version="1.0" encoding="utf-8"?>
<spheon bgcolor="0x000000">
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	<layer name="box" type="container" align="rightbottom" x="10" y="20" width="50%" height="100" bgcolor="0x0000FF" bgalpha="1" />
	<layer name="front" parent="box" zorder="2" url="%FIRSTXML%/skin/red.png" align="center" width="20%" height="50%" />
	<layer name="back" parent="box" zorder="1" url="%FIRSTXML%/skin/green.png" align="center" />
	<layer name="dot" type="container" align="lefttop" x="100" y="100" edge="center" width="20" height="20" bgcolor="0xFFFFFF" bgalpha="0.5" />
	<layer name="button" url="%FIRSTXML%/skin/sprite.png" crop="0|0|40|40" onovercrop="40|0|40|40" ondowncrop="80|0|40|40" align="lefttop" x="20" y="200"
		onclick="inc(clicks);" onover="inc(overs);" onout="inc(outs);" onhover="inc(hovers);" />
	<layer name="styled" style="plate|blue" align="lefttop" x="20" y="300" height="30" />
	<layer name="title" html="" style="text" align="top" y="10" />
	<layer name="wrapped" html="一二三四五六七八九十一二三四五六七八九十" css="font-size:20px; line-height:24px" align="lefttop" x="300" y="300" width="100" />
	<layer name="fs" type="container" align="righttop" width="30" height="30" onclick="switch(fullscreen);" />
	<style name="plate" type="container" width="80" bgcolor="0xFF0000" bgalpha="1" />
	<style name="blue" bgcolor="0x0000FF" />
	<style name="text" css="font-size:20px; line-height:24px; padding:0 10px; color:#fff" />
	<data name="help">拖动画面环视四周</data>
	<events name="screen" onenterfullscreen="set(screen,full);" onexitfullscreen="set(screen,window);" />
</spheon>`);
  write(path.join(dir, 'skin.html'), hostPage('skin.xml'));
  server = await serve(dir);
  browser = await launch();
  page = await browser.page();
  await page.goto(`${server.url}skin.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
  // Pictures are drawn once they have arrived.
  await page.waitForFunction(() => [...document.querySelectorAll('.spheon-layer')].every((el) => !el.style.backgroundImage.includes('url') || el.offsetWidth > 0));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const get = (name) => page.evaluate((n) => ORB_GetValue(n), name);
const call = (code) => page.evaluate((c) => ORB_Call(c), code);
const rect = (name) => page.evaluate((n) => document.querySelector(`.spheon-layer[data-name="${n}"]`).getBoundingClientRect().toJSON(), name);
const box = (r) => [r.left, r.top, r.width, r.height].map((v) => Math.round(v * 10) / 10);

test('layers nest by parent, stack by zorder among siblings and are placed in pixels and percentages', async () => {
  assert.deepEqual(box(await rect('box')), [390, 480, 400, 100]);
  // 20% of the box's width and 50% of its height, at its centre.
  assert.deepEqual(box(await rect('front')), [550, 505, 80, 50]);
  // Without width and height a picture takes its own size.
  assert.deepEqual(box(await rect('back')), [560, 515, 60, 30]);
  // The edge point (its centre) sits at x, y.
  assert.deepEqual(box(await rect('dot')), [90, 90, 20, 20]);
  let img = await shot(page);
  assert.ok(near(img.pixel(590, 530), RED, 10), `the higher zorder in front: ${img.pixel(590, 530)}`);
  assert.ok(near(img.pixel(400, 490), BLUE, 10), `the container's background: ${img.pixel(400, 490)}`);
  assert.ok(near(img.pixel(100, 100), [128, 128, 128], 12), `bgalpha 0.5 over black: ${img.pixel(100, 100)}`);
  await call('set(layer[back].zorder, 3); set(layer[box].alpha, 0.5);');
  img = await shot(page);
  assert.ok(near(img.pixel(590, 530), [0, 128, 0], 12), `the other sibling in front, at half alpha: ${img.pixel(590, 530)}`);
  await call('set(layer[box].visible, false);');
  assert.ok(near((await shot(page)).pixel(590, 530), [0, 0, 0], 4), 'hidden with its children');
  // A parent moved carries its children along.
  await call('set(layer[box].visible, true); set(layer[box].align, lefttop); set(layer[box].x, 0); set(layer[box].y, 0);');
  assert.deepEqual(box(await rect('back')), [170, 35, 60, 30]);
});

test('a sprite button shows its crop, the hover crop under the pointer and the press crop while held, and runs its actions', async () => {
  const colour = async () => (await shot(page)).pixel(40, 220);
  assert.deepEqual(box(await rect('button')), [20, 200, 40, 40]);
  assert.ok(near(await colour(), RED, 10), 'crop');
  await page.mouse.move(40, 220);
  assert.ok(near(await colour(), BLUE, 10), 'onovercrop');
  await page.mouse.down();
  assert.ok(near(await colour(), GREEN, 10), 'ondowncrop');
  await page.mouse.up();
  assert.ok(near(await colour(), BLUE, 10), 'onovercrop again once let go');
  // onhover repeats while the pointer stays.
  await page.waitForFunction(() => Number(ORB_GetValue('hovers')) >= 3, null, { timeout: 5000 });
  await page.mouse.move(400, 150);
  assert.ok(near(await colour(), RED, 10), 'crop once the pointer left');
  const hovers = await get('hovers');
  await page.waitForTimeout(300);
  assert.equal(await get('hovers'), hovers, 'onhover stops when the pointer leaves');
  assert.deepEqual([await get('clicks'), await get('overs'), await get('outs')], ['1', '1', '1']);
});

test('styles give a layer what it does not set itself, later styles win, and a changed style shows', async () => {
  assert.deepEqual(box(await rect('styled')), [20, 300, 80, 30]);
  assert.equal(await get('layer[styled].bgcolor'), '0x0000FF');
  assert.ok(near((await shot(page)).pixel(60, 315), BLUE, 10));
  await call('set(layer[styled].bgcolor, 0x00FF00);');
  assert.ok(near((await shot(page)).pixel(60, 315), GREEN, 10), 'the layer\'s own attribute over its styles');
  await call('layer[styled].loadstyle(plate);');
  assert.ok(near((await shot(page)).pixel(60, 315), RED, 10), 'loadstyle copies the style onto the layer');
});

test('data blocks are read and written by actions, and text layers size themselves to their text', async () => {
  assert.equal(await get('data[help].content'), '拖动画面环视四周');
  assert.equal(await get('data[HELP].name'), 'help');
  assert.equal(await get('data.count'), '1');
  await call('copy(layer[title].html, data[help].content); set(data[note].content, "a, b");');
  assert.equal(await get('data[note].content'), 'a, b');
  assert.equal(await page.locator('.spheon-layer[data-name="title"]').textContent(), '拖动画面环视四周');
  // Eight characters of 20 px and 10 px of padding on either side, centred at the top.
  const title = await rect('title');
  assert.ok(Math.abs(title.width - 180) <= 4 && title.height === 24, JSON.stringify(title));
  assert.ok(Math.abs(title.left + title.width / 2 - 400) <= 1 && title.top === 10, JSON.stringify(title));
  // Markup stays text.
  await call('set(layer[title].html, "<b>x</b>");');
  assert.equal(await page.locator('.spheon-layer[data-name="title"] b').count(), 0);
  // A text given while the layer was hidden is measured when it shows.
  await call('set(layer[title].visible, false); copy(layer[title].html, data[help].content); set(layer[title].visible, true);');
  assert.equal((await rect('title')).width, title.width);
  // With a width the text wraps in it and makes the layer as high as its lines.
  const wrapped = await rect('wrapped');
  assert.deepEqual([wrapped.width, wrapped.height], [100, 96]);
});

test('a layer switches full screen on and off, and the full-screen events run', async () => {
  const fs = await rect('fs');
  await page.mouse.click(fs.left + 15, fs.top + 15);
  await page.waitForFunction(() => ORB_GetValue('fullscreen') === 'true' && ORB_GetValue('screen') === 'full', null, { timeout: 5000 });
  const again = await rect('fs');
  await page.mouse.click(again.left + 15, again.top + 15);
  await page.waitForFunction(() => ORB_GetValue('fullscreen') === 'false' && ORB_GetValue('screen') === 'window', null, { timeout: 5000 });
});
