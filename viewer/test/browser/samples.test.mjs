// Every configuration shipped in the application folder, run by the built tools as a user or the
// authoring tool runs it (the panorama ones on a sphere, the face one on six cube faces), exits
// with 0 and writes a document that plays: its page or a host page shows the picture's known mark
// where it belongs. The mark: each direction of the sphere has its own colour.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import jpeg from 'jpeg-js';
import { APPDATA_DIR, BUILD_DIR, hostPage, launch, near, serve, settle, shot, tempDir, write } from './support.mjs';

const APP_DIR = process.env.APP_DIR || path.resolve(BUILD_DIR, '../app');
const COMMAND = path.join(APP_DIR, 'Command');
const DEG = Math.PI / 180;

// Direction of a yaw and pitch as the viewer places them (yaw 0 along +z, to the right towards -x).
const direction = (yaw, pitch) => [-Math.cos(pitch) * Math.sin(yaw), Math.sin(pitch), Math.cos(pitch) * Math.cos(yaw)];
// Picture "a" colours a direction d as 128 + 120 d, picture "b" as its complement.
const colourOf = (d, inverse) => d.map((x) => (inverse ? 127 - 120 * x : 128 + 120 * x));
const expected = (h, v, inverse = false) => colourOf(direction(h * DEG, -v * DEG), inverse).map(Math.round);

function spherePicture(file, inverse) {
  const w = 1024;
  const h = 512;
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = colourOf(direction(((x + 0.5) / w - 0.5) * 2 * Math.PI, (0.5 - (y + 0.5) / h) * Math.PI), inverse);
      data.set([...c.map(Math.round), 255], (y * w + x) * 4);
    }
  }
  write(file, jpeg.encode({ data, width: w, height: h }, 92).data);
}

// Runs a tool in dir; it must end with exit code 0.
function run(tool, dir, args) {
  const r = spawnSync(path.join(COMMAND, tool), args, { cwd: dir, input: '', encoding: 'utf8' });
  assert.equal(r.status, 0, `${tool} ${args.join(' ')}:\n${r.stdout}${r.stderr}`);
}

// A configuration as the authoring tool writes it: the item's folder in place of #PATH#, the
// template beside the original.
function appConfig(dir, name, item) {
  const text = fs.readFileSync(path.join(COMMAND, name), 'utf8').replaceAll('#PATH#', item);
  const template = /^xmltemplate=(.*)$/m.exec(text)[1];
  const file = path.join(dir, 'tmp.config');
  fs.writeFileSync(file, `${text}\nxmltemplate=${path.join(COMMAND, template)}\n`);
  return file;
}

let root;
let server;
let browser;

before(async () => {
  root = tempDir('samples');
  const a = path.join(root, 'a.jpg');
  const b = path.join(root, 'b.jpg');
  spherePicture(a, false);
  spherePicture(b, true);
  const folder = (name, ...pictures) => {
    const dir = path.join(root, name);
    fs.mkdirSync(dir, { recursive: true });
    for (const p of pictures) fs.copyFileSync(p, path.join(dir, path.basename(p)));
    return dir;
  };
  run('tilemill', folder('single', a), [path.join(COMMAND, 'sample_single.config'), 'a.jpg']);
  run('tilemill', folder('multires', a), [path.join(COMMAND, 'sample_multires.config'), 'a.jpg']);
  run('tilemill', folder('tour', a, b), [path.join(COMMAND, 'sample_tour.config'), 'a.jpg', 'b.jpg']);

  // Cube faces of a scene, then its tiles as the multi-resolution command makes them.
  const scene = folder('scene/cube');
  run('cubeshift', scene, ['cube', a, 'cube', '-q']);
  run('tilemill', scene, [path.join(COMMAND, 'tpl_multires.config'), ...'lfrbud'.split('').map((s) => `cube_${s}.jpg`)]);
  write(path.join(root, 'scene/index.html'), hostPage('multires.xml'));

  const giga = folder('giga', a);
  run('tilemill', giga, [appConfig(giga, 'tpl_GigaImage.config', path.join(giga, 'item')), 'a.jpg']);
  write(path.join(giga, 'item/index.html'), hostPage('scene.xml'));
  const object = folder('object', a, b);
  run('tilemill', object, [appConfig(object, 'tpl_Object.config', path.join(object, 'item')), 'a.jpg', 'b.jpg']);
  write(path.join(object, 'item/index.html'), hostPage('scene.xml'));
  // The include that objects need is in the project; %FIRSTXML% stands for the project's folder.
  fs.cpSync(path.join(APPDATA_DIR, 'ProjectTemplate/include/object.xml'), path.join(root, 'include/object.xml'));
  const objectXml = path.join(object, 'item/scene.xml');
  fs.writeFileSync(objectXml, fs.readFileSync(objectXml, 'utf8').replace('%FIRSTXML%', '../..'));
  for (const dir of ['scene', 'giga/item', 'object/item']) {
    for (const f of ['spheoniphone.js', 'swfspheon.js']) fs.copyFileSync(path.join(COMMAND, f), path.join(root, dir, f));
  }
  server = await serve(root);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(root, { recursive: true, force: true });
});

// Opens a page, keeping hold of the viewer it creates (the generated pages keep no handle).
async function open(url) {
  const page = await browser.page();
  await page.addInitScript(() => {
    let api;
    Object.defineProperty(window, 'spheonviewer', {
      configurable: true,
      get: () => api,
      set: (value) => {
        const create = value.create;
        api = { ...value, create: (...args) => (window.shownViewer = create.apply(value, args)) };
      },
    });
  });
  await page.goto(`${server.url}${url}`);
  await page.waitForFunction(() => window.shownViewer && window.shownViewer.stats().loaded >= 1, null, { timeout: 20000 });
  await settle(page, 'window.shownViewer');
  return page;
}

async function centre(page) {
  return (await shot(page)).pixel(400, 300);
}

// Turns the view and checks the colour in the middle of the window.
async function looksAt(page, what, h, v, inverse = false) {
  await page.evaluate(([hh, vv]) => {
    window.shownViewer.set('view.hlookat', String(hh));
    window.shownViewer.set('view.vlookat', String(vv));
  }, [h, v]);
  await settle(page, 'window.shownViewer');
  const got = await centre(page);
  assert.ok(near(got, expected(h, v, inverse), 12), `${what} at ${h},${v}: ${got}, not ${expected(h, v, inverse)}`);
}

test('the sample configurations make pages that play the sphere the right way round', async () => {
  for (const [what, url] of [['single', 'single/a.html'], ['multires', 'multires/a.html']]) {
    const page = await open(url);
    assert.equal(await page.title(), 'a');
    for (const [h, v] of [[0, 0], [90, 0], [200, 30], [0, -70]]) await looksAt(page, what, h, v);
    await page.close();
  }
  const missing = server.requests.filter((r) => r !== '/favicon.ico' && !fs.existsSync(path.join(root, r)));
  assert.deepEqual(missing, []);
});

test('the sample tour page is titled after the tour, starts at its first scene and switches to the second', async () => {
  const page = await open('tour/tour.html');
  assert.equal(await page.title(), 'Tour');
  await looksAt(page, 'first scene', 0, 0);
  await page.locator('#scenes button').nth(1).click();
  await page.waitForFunction(() => window.shownViewer.get('xml.scene') === 'scene_b');
  await page.waitForFunction(() => window.shownViewer.stats().loaded >= 1);
  await looksAt(page, 'second scene', 90, 0, true);
  await page.close();
});

test('the documents of the application configurations play: scene tiles, giga image, 3D object', async () => {
  let page = await open('scene/index.html');
  for (const [h, v] of [[0, 0], [-90, 0], [0, 80]]) await looksAt(page, 'scene tiles', h, v);
  await page.close();
  // A giga image and an object are flat pictures: their middle is the sphere's front.
  for (const [what, url] of [['giga image', 'giga/item/index.html'], ['3D object', 'object/item/index.html']]) {
    page = await open(url);
    const got = await centre(page);
    assert.ok(near(got, expected(0, 0), 12), `${what}: ${got}`);
    await page.close();
  }
});
