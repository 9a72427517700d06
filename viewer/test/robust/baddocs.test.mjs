// The viewer refuses bad documents gracefully: 500 mutated tours and scenes (cut short, wrong
// encodings, huge values, deep nesting, garbage, unknown and self-calling actions, includes that
// loop or fan out) each load in headless Chromium without an uncaught error, within seconds, and
// a document that cannot be shown gets a readable message.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { BUILD_DIR, launch, solidJpeg } from '../browser/support.mjs';
import { BASE_SCENE, BASE_TOUR, SHARED, mutatedDocuments } from './mutations.mjs';

const COUNT = 500;
const PER_PAGE = 50;
const LOAD_LIMIT_MS = 10000;
// What a message meant for a person must not show: the script's own internals.
const INTERNALS = /undefined|\[object |NaN|Cannot read prop|is not a function|is not defined|Maximum call stack|Invalid string length/;

let server;
let browser;
let base;
const files = new Map();

function serveFiles() {
  return new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      let p;
      try {
        p = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1);
      } catch {
        p = ''; // a mutated URL that is not valid percent-encoding: not found
      }
      // Every folder has an endless.xml that includes the one a folder deeper.
      const body = p.endsWith('endless.xml') ? '<spheon><include url="deeper/endless.xml" /></spheon>' : files.get(p);
      if (body === undefined) {
        res.writeHead(404, { 'content-type': 'text/plain' });
        res.end(`The requested URL /${p} was not found on this server.`);
        return;
      }
      res.writeHead(200, { 'cache-control': 'no-store' });
      res.end(body);
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

before(async () => {
  for (const f of ['spheoniphone.js', 'swfspheon.js']) files.set(f, fs.readFileSync(path.join(BUILD_DIR, f)));
  files.set('host.html', `<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body,#pano{margin:0;width:100%;height:100%;overflow:hidden}</style>
<script src="spheoniphone.js"></script></head><body><div id="pano"></div><script>
// One viewer per document; the previous one is taken down first.
window.show = async (url) => {
  if (window.current) { window.current.runner.stopAll(); window.current.psv.destroy(); }
  const pano = document.getElementById('pano');
  pano.replaceChildren();
  const messages = [];
  const v = spheonviewer.create(pano, { xml: url, onerror: (m) => messages.push(String(m)) });
  window.current = v;
  await v.ready;
  return { loaded: v.xml.url !== '', messages, shown: v.errorBox.textContent };
};
</script></body></html>`);
  const strip = solidJpeg(32, 192, [90, 90, 90]);
  files.set('preview.jpg', strip);
  files.set('spot.png', solidJpeg(16, 16, [250, 200, 0]));
  for (const side of 'lfrbud') {
    for (const rc of ['01_01', '01_02', '02_01', '02_02']) files.set(`tiles/l1_${side}_${rc}.jpg`, solidJpeg(64, 64, [40, 160, 40]));
  }
  files.set('scene.xml', BASE_SCENE);
  files.set('shared.xml', SHARED);
  files.set('tour.xml', BASE_TOUR);
  const { docs, files: extra } = mutatedDocuments(COUNT);
  for (const [name, text] of Object.entries(extra)) files.set(name, text);
  for (const d of docs) files.set(d.name, d.bytes);
  server = await serveFiles();
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launch({ width: 400, height: 300 });
  test.docs = docs;
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

// Loads one document in the page; rejects when the page does not answer within the limit.
async function show(page, name) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${name} did not finish loading within ${LOAD_LIMIT_MS} ms`)), LOAD_LIMIT_MS);
  });
  try {
    const started = Date.now();
    const result = await Promise.race([page.evaluate((u) => window.show(u), base + name), limit]);
    // The page must also be free again: a loop started by the document would keep it busy.
    await Promise.race([page.evaluate(() => new Promise((r) => setTimeout(r, 0))), limit]);
    return { ...result, ms: Date.now() - started };
  } finally {
    clearTimeout(timer);
  }
}

test('the good tour and scene load without a message', async () => {
  const page = await browser.page();
  await page.goto(`${base}host.html`);
  for (const name of ['tour.xml', 'scene.xml']) {
    const r = await show(page, name);
    assert.ok(r.loaded, name);
    assert.deepEqual(r.messages, [], name);
  }
  assert.deepEqual(page.consoleLines.filter((l) => l.startsWith('pageerror')), []);
  await page.close();
});

test('loops in includes and actions are stopped with a readable message', async () => {
  files.set('self.xml', '<spheon><include url="self.xml" /><view fov="80" /></spheon>');
  files.set('endless-start.xml', '<spheon><include url="endless.xml" /></spheon>');
  // Twelve levels, each including the next twice: 8190 includes, none deeper than the limit.
  for (let i = 0; i < 12; i++) {
    files.set(`fan${i}.xml`, `<spheon><include url="fan${i + 1}.xml" /><include url="fan${i + 1}.xml?b" /></spheon>`);
  }
  files.set('fan12.xml', '<spheon />');
  files.set('twice.xml', '<spheon onstart="r();"><action name="r">r();r();</action></spheon>');
  files.set('points.xml', '<spheon onstart="set(hotspot[a].point.count,2000000000);set(hotspot[b].point[1999999999].ath,5);"><hotspot name="a" /></spheon>');
  files.set('huge.xml', '<spheon><image type="CUBE" multires="true" tilesize="1"><level tiledimagewidth="2000000000" tiledimageheight="2000000000"><cube url="t_%s_%v_%h.jpg" /></level></image></spheon>');
  files.set('grow.xml', '<spheon onstart="set(s,abcdefgh);r();"><action name="r">txtadd(s,get(s),get(s));r();</action></spheon>');
  const page = await browser.page();
  await page.goto(`${base}host.html`);
  const cases = [
    ['self.xml', true, null],
    ['endless-start.xml', false, /endless-start\.xml: its includes are nested more than 16 deep/],
    ['fan0.xml', false, /fan0\.xml: it includes more than 256 documents/],
    ['twice.xml', true, null],
    ['points.xml', true, null],
    ['huge.xml', true, null],
    ['grow.xml', true, null],
  ];
  for (const [name, loads, message] of cases) {
    const r = await show(page, name);
    assert.equal(r.loaded, loads, name);
    if (message) assert.match(r.shown, message);
    else assert.equal(r.shown, '', name);
    // A count of two billion points is refused, not allocated.
    if (name === 'points.xml') assert.equal(await page.evaluate(() => current.get('hotspot[a].point.count')), 0);
  }
  const warnings = page.consoleLines.join('\n');
  assert.match(warnings, /actions (stopped after \d+ steps|nested more than \d+ deep)/);
  assert.match(warnings, /has more than 65536 tiles; left out/);
  assert.doesNotMatch(warnings, /pageerror/);
  await page.close();
});

test(`${COUNT} mutated documents load without an uncaught error, a hang or an unreadable message`, async () => {
  const docs = test.docs;
  const failures = [];
  const stats = { loaded: 0, refused: 0, slowest: 0, slowestName: '' };
  for (let first = 0; first < docs.length; first += PER_PAGE) {
    const page = await browser.page();
    await page.goto(`${base}host.html`);
    let current = '';
    page.on('pageerror', (e) => failures.push(`${current}: uncaught ${e.message}`));
    for (const d of docs.slice(first, first + PER_PAGE)) {
      current = `${d.name} (${d.kind}: ${d.mutations.join(' + ')})`;
      let r;
      try {
        r = await show(page, d.name);
      } catch (err) {
        failures.push(`${current}: ${err.message}`);
        break; // the page is stuck; the next batch gets a fresh one
      }
      if (r.ms > stats.slowest) Object.assign(stats, { slowest: r.ms, slowestName: current });
      if (r.loaded) stats.loaded++;
      else stats.refused++;
      if (!r.loaded && r.messages.length === 0) failures.push(`${current}: not shown and no message`);
      for (const m of r.messages) {
        if (!m.trim() || INTERNALS.test(m)) failures.push(`${current}: unreadable message "${m.slice(0, 300)}"`);
      }
    }
    await page.close();
  }
  console.log(`# ${stats.loaded} loaded, ${stats.refused} refused with a message; slowest ${stats.slowest} ms: ${stats.slowestName}`);
  assert.deepEqual(failures, []);
});
