// The web map page HtmlPageView/WebMap.html of the application folder, offline: the position of
// the query, the marker moved by a drag and by a click as the application reads it back, unusable
// queries, the graticule drawn without any tile server, and a tile template of the query.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { APPDATA_DIR, BUILD_DIR, launch, serve, shot, solidPng, tempDir, write } from './support.mjs';

let server;
let browser;

before(async () => {
  const dir = tempDir('webmap');
  write(path.join(dir, 'HtmlPageView/WebMap.html'), fs.readFileSync(path.join(APPDATA_DIR, 'HtmlPageView/WebMap.html')));
  write(path.join(dir, 'HtmlPageView/webmap.js'), fs.readFileSync(path.join(BUILD_DIR, 'webmap.js')));
  server = await serve(dir);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page with no network beyond the local server; tiles(url) may answer tile requests
// of other hosts (returns a body, or null to fail them).
async function open(query, tiles = () => null) {
  const page = await browser.page();
  page.tileRequests = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(server.url)) return route.continue();
    page.tileRequests.push(url);
    const body = tiles(url);
    return body ? route.fulfill({ status: 200, contentType: 'image/png', body }) : route.abort('internetdisconnected');
  });
  await page.goto(`${server.url}HtmlPageView/WebMap.html${query}`);
  await page.waitForFunction(() => typeof ORB_GetValue === 'function' && document.querySelector('.webmap-pin'));
  return page;
}
// Tiles fade in: pixels are looked at once every tile of the selector is fully shown.
const shown = (page, selector, count) => page.waitForFunction(([sel, n]) => {
  const tiles = [...document.querySelectorAll(sel)];
  return tiles.length >= n && tiles.every((t) => getComputedStyle(t).opacity === '1');
}, [selector, count]);
const get = (page, name) => page.evaluate((n) => ORB_GetValue(n), name);
const position = async (page) => ({ lng: Number(await get(page, 'lng')), lat: Number(await get(page, 'lat')) });
const pin = (page) => page.evaluate(() => {
  const r = document.querySelector('.webmap-pin').getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
});

test('the marker starts at the given position and follows a drag and a click', async () => {
  const page = await open('?key=&&lon=120.15&&lat=30.28');
  assert.equal(await get(page, 'lng'), '120.15');
  assert.equal(await get(page, 'lat'), '30.28');
  assert.equal(await get(page, 'hotspot[ide].rx'), '', 'other names answer nothing');
  assert.equal(await page.evaluate(() => ORB_SetValue('view.fov', '10') + ORB_Call('loadscene(x)')), '');
  assert.match(await page.locator('.webmap-coords').innerText(), /120\.15[\s\S]*30\.28/);
  // The marker sits in the middle of the 800 x 600 page.
  const p0 = await pin(page);
  assert.ok(Math.abs(p0.x - 400) < 2 && Math.abs(p0.y - 300) < 2, JSON.stringify(p0));

  // Dragged 100 px right and 60 px down: east and south, by a few thousandths of a degree.
  await page.mouse.move(p0.x, p0.y);
  await page.mouse.down();
  await page.mouse.move(p0.x + 50, p0.y + 30, { steps: 5 });
  await page.mouse.move(p0.x + 100, p0.y + 60, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => ORB_GetValue('lng') !== '120.15');
  const dragged = await position(page);
  const dLng = dragged.lng - 120.15;
  const dLat = dragged.lat - 30.28;
  assert.ok(dLng > 1e-4 && dLng < 0.05 && dLat < -1e-4 && dLat > -0.05, JSON.stringify(dragged));
  const p1 = await pin(page);
  assert.ok(Math.abs(p1.x - (p0.x + 100)) < 3 && Math.abs(p1.y - (p0.y + 60)) < 3, `the marker is where it was let go: ${JSON.stringify(p1)}`);
  assert.match(await page.locator('.webmap-coords').innerText(), new RegExp(String(dragged.lng).replace('.', '\\.')));

  // A click 200 px right of the start puts the marker there: twice as far east as the drag.
  await page.mouse.click(p0.x + 200, p0.y);
  await page.waitForFunction((lng) => ORB_GetValue('lng') !== lng, String(dragged.lng));
  const clicked = await position(page);
  assert.ok(Math.abs((clicked.lng - 120.15) / dLng - 2) < 0.05, JSON.stringify(clicked));
  assert.ok(Math.abs(clicked.lat - 30.28) < 1e-4, JSON.stringify(clicked));
  // At most six decimals.
  assert.match(await get(page, 'lng'), /^-?\d+(\.\d{1,6})?$/);

  // The application may also move it.
  await page.evaluate(() => ORB_SetValue('lat', '31.5'));
  assert.equal(await get(page, 'lat'), '31.5');
  await page.close();
});

test('a missing or unusable position shows the world with the marker at 0, 0', async () => {
  const queries = ['?key=abc&&lon=abc&&lat=xyz', '?key=&&lon=&&lat=', '', '?lon=120.15', '?lon=200&&lat=30', '?lon=12abc&&lat=30', '?lon=1e999&&lat=%zz'];
  for (const query of queries) {
    const page = await open(query);
    assert.deepEqual([await get(page, 'lng'), await get(page, 'lat')], ['0', '0'], query);
    assert.ok(await page.evaluate(() => webmapPage.map.getZoom()) <= 3, `${query}: a low zoom`);
    await page.close();
  }
});

test('without a network the graticule shows lines and their coordinates under the failed tiles', async () => {
  const page = await open('?key=&&lon=120.15&&lat=30.28');
  await shown(page, '.webmap-grid-pane canvas', 4);
  assert.ok(page.tileRequests.some((u) => u.startsWith('https://tile.openstreetmap.org/15/')), page.tileRequests.slice(0, 3).join(' '));
  assert.match(await page.locator('.leaflet-control-attribution').innerText(), /OpenStreetMap/);
  // Line pixels (grey), label pixels (dark) and ground pixels (light) all show.
  const img = await shot(page);
  const counts = { lines: 0, labels: 0, ground: 0 };
  const like = ([r, g, b], hex, tol) => Math.abs(r - (hex >> 16)) < tol && Math.abs(g - ((hex >> 8) & 255)) < tol && Math.abs(b - (hex & 255)) < tol;
  for (let y = 100; y < 560; y += 2) {
    for (let x = 60; x < 740; x += 2) {
      const p = img.pixel(x, y);
      if (like(p, 0xa4adb5, 12)) counts.lines++;
      else if (like(p, 0x4a5560, 30)) counts.labels++;
      else if (like(p, 0xeef0ea, 6)) counts.ground++;
    }
  }
  assert.ok(counts.lines > 200 && counts.labels > 20 && counts.ground > 40000, JSON.stringify(counts));
  await page.close();
});

test('a tile template of the query is used with its subdomains and the key', async () => {
  const template = encodeURIComponent('https://{s}.tiles.test/{z}/{x}/{y}.png?k={key}');
  const tile = solidPng(256, 256, [200, 30, 160]);
  const page = await open(`?key=K1&&lon=120.15&&lat=30.28&&tiles=${template}&&provider=%E7%99%BE%E5%BA%A6%E5%9C%B0%E5%9B%BE`, (url) => (/\.tiles\.test\//.test(url) ? tile : null));
  await shown(page, 'img.leaflet-tile-loaded', 4);
  assert.ok(page.tileRequests.every((u) => /^https:\/\/[abc]\.tiles\.test\/15\/\d+\/\d+\.png\?k=K1$/.test(u)), page.tileRequests.join(' '));
  // The tiles cover the graticule.
  const img = await shot(page);
  const [r, g, b] = img.pixel(200, 450);
  assert.ok(Math.abs(r - 200) < 10 && Math.abs(g - 30) < 10 && Math.abs(b - 160) < 10, `${[r, g, b]}`);
  await page.close();
  // A template without {x} is not one: the default tiles are asked for instead.
  const bad = await open(`?key=&&lon=120.15&&lat=30.28&&tiles=${encodeURIComponent('https://tiles.test/map.png')}`);
  await bad.waitForFunction(() => document.querySelectorAll('.leaflet-tile').length >= 4);
  assert.ok(bad.tileRequests.length > 0 && bad.tileRequests.every((u) => u.startsWith('https://tile.openstreetmap.org/')), bad.tileRequests.join(' '));
  await bad.close();
});
