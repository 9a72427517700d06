// Pyramids cut by the built tilemill play as their pictures look. From one sphere picture, whatever
// the tile size, each direction shows what the picture shows there, and so does the preview alone
// (the picture's colour encodes the direction, so every screen pixel is checked against the view).
// A flat photo is shown as a flat picture that the view cannot leave.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import jpeg from 'jpeg-js';
import { BUILD_DIR, copyViewer, launch, look, near, serve, settle, shot, tempDir, waitValue, write } from './support.mjs';

const APP_DIR = process.env.APP_DIR || path.resolve(BUILD_DIR, '../app');
const tilemill = (dir, ...args) => execFileSync(path.join(APP_DIR, 'Command/tilemill'), [`-config=${path.join(APP_DIR, 'Command/sample_multires.config')}`, '-quiet=true', ...args], { cwd: dir, stdio: 'ignore' });
const DEG = Math.PI / 180;
// 1596 px around gives cube faces of 508 px: 254 px tiles meet in the middle of each face.
const WIDTH = 1596;
const PYRAMIDS = { half: 254, whole: 1024 };

// Direction of a yaw and pitch as the viewer places them (yaw 0 along +z, to the right towards -x).
const direction = (yaw, pitch) => [-Math.cos(pitch) * Math.sin(yaw), Math.sin(pitch), Math.cos(pitch) * Math.cos(yaw)];
const colourOf = (d) => d.map((x) => 128 + 120 * x);

// A 720 x 477 photo with an 8 px yellow frame around colours that are never dark.
const FRAME = [255, 255, 0];
function flatPicture(file) {
  const w = 720;
  const h = 477;
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const frame = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
      data.set([...(frame ? FRAME : [40 + (180 * x) / w, 40 + (180 * y) / h, 160].map(Math.round)), 255], (y * w + x) * 4);
    }
  }
  write(file, jpeg.encode({ data, width: w, height: h }, 92).data);
}

function spherePicture(file) {
  const w = WIDTH;
  const h = w / 2;
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = colourOf(direction(((x + 0.5) / w - 0.5) * 2 * Math.PI, (0.5 - (y + 0.5) / h) * Math.PI));
      data.set([...c.map(Math.round), 255], (y * w + x) * 4);
    }
  }
  write(file, jpeg.encode({ data, width: w, height: h }, 92).data);
}

let server;
let browser;
let page;

before(async () => {
  const root = tempDir('pyramids');
  copyViewer(root);
  const picture = path.join(root, 'sphere.jpg');
  spherePicture(picture);
  const events = `<spheon>\n\t<ide loadstate="" />\n\t<events onpreviewcomplete="set(ide.preview,'OK');" onloadcomplete="set(ide.loadstate,'OK');" />`;
  for (const [name, tilesize] of Object.entries(PYRAMIDS)) {
    const dir = path.join(root, name);
    fs.mkdirSync(dir);
    fs.copyFileSync(picture, path.join(dir, 'pano.jpg'));
    tilemill(dir, `-tilesize=${tilesize}`, 'pano.jpg');
    const xml = fs.readFileSync(path.join(dir, 'pano.xml'), 'utf8').replace('<spheon>', events);
    fs.writeFileSync(path.join(dir, 'pano.xml'), xml);
    if (name === 'half') fs.writeFileSync(path.join(dir, 'preview.xml'), xml.replace(/<image[^]*<\/image>/, ''));
  }
  flatPicture(path.join(root, 'flat/photo.jpg'));
  tilemill(path.join(root, 'flat'), '-panotype=flat', 'photo.jpg');
  const flatXml = path.join(root, 'flat/photo.xml');
  fs.writeFileSync(flatXml, fs.readFileSync(flatXml, 'utf8').replace('<spheon>', events));
  write(path.join(root, 'index.html'), `<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body,#pano{margin:0;width:100%;height:100%;overflow:hidden}</style>
<script src="swfspheon.js"></script></head><body><div id="pano"></div><script>
var spheon = embedspheon({ xml: location.search.slice(1), target: "pano" });
function ORB_GetValue(n) { var v = spheon.get(n); return v === undefined || v === null ? "" : String(v); }
function ORB_SetValue(n, v) { spheon.set(n, v); }
</script></body></html>`);
  server = await serve(root);
  // Wedges are a matter of geometry: a small window shows them as well and draws faster.
  browser = await launch({ width: 480, height: 360 });
  page = await browser.page();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Share of screen pixels whose colour is off the direction they look at by more than `tol`.
async function wrongPixels(tol) {
  const img = await shot(page);
  const [h, v, vfov] = await page.evaluate(() => ['view.hlookat', 'view.vlookat', 'view.vfov'].map((n) => Number(ORB_GetValue(n))));
  const yaw = h * DEG;
  const forward = direction(yaw, -v * DEG);
  const right = [-Math.cos(yaw), 0, -Math.sin(yaw)];
  const up = [right[1] * forward[2] - right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2], right[0] * forward[1] - right[1] * forward[0]];
  const f = img.height / 2 / Math.tan((vfov * DEG) / 2);
  let wrong = 0;
  let n = 0;
  for (let y = 1; y < img.height; y += 2) {
    for (let x = 1; x < img.width; x += 2) {
      const a = (x + 0.5 - img.width / 2) / f;
      const b = (img.height / 2 - y - 0.5) / f;
      const d = [0, 1, 2].map((k) => forward[k] + a * right[k] + b * up[k]);
      const len = Math.hypot(...d);
      const want = colourOf(d.map((c) => c / len));
      const got = img.pixel(x, y);
      n++;
      if (want.some((c, k) => Math.abs(c - got[k]) > tol)) wrong++;
    }
  }
  return wrong / n;
}

// Views that put tile corners on the plane through the camera: straight up and steeply up with
// corners at the middle of the faces, and along a cube edge with the faces' own corners there.
const VIEWS = [[0, -60, 100], [-90, -30, 90], [0, -90, 120], [45, 0, 90]];

test('pyramids of any tile size show the picture in every direction, without wedges or seams', async () => {
  for (const name of Object.keys(PYRAMIDS)) {
    await page.goto(`${server.url}index.html?${name}/pano.xml`);
    await waitValue(page, 'ide.loadstate', 'OK');
    await settle(page);
    for (const [h, v, fov] of VIEWS) {
      await look(page, h, v, fov);
      const share = await wrongPixels(24);
      assert.ok(share < 0.002, `${name} tiles at ${h},${v},${fov}: ${(share * 100).toFixed(2)} % of the pixels are wrong`);
    }
  }
});

test('the preview alone shows the picture in every direction', async () => {
  await page.goto(`${server.url}index.html?half/preview.xml`);
  await waitValue(page, 'ide.preview', 'OK');
  await settle(page);
  for (const [h, v, fov] of VIEWS) {
    await look(page, h, v, fov);
    const share = await wrongPixels(24);
    assert.ok(share < 0.002, `preview at ${h},${v},${fov}: ${(share * 100).toFixed(2)} % of the pixels are wrong`);
  }
});

test('a flat photo fills the width of the view at start, and zoom and moves stay within it', async () => {
  await page.goto(`${server.url}index.html?flat/photo.xml`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  const view = () => page.evaluate(() => ['view.hlookat', 'view.vlookat', 'view.fov'].map((n) => Number(ORB_GetValue(n))));
  // tilemill wrote hfov 1 and the shipped view's fov of 90: the whole picture fitted to the window,
  // 480 px wide and 318 px high between bands of the background.
  const fitted = async (what) => {
    const [h, v, fov] = await view();
    assert.ok(Math.abs(h) < 1e-4 && Math.abs(v) < 1e-4 && Math.abs(fov - 1) < 1e-4, `${what}: ${h} ${v} ${fov}`);
    const img = await shot(page);
    for (const [x, y] of [[1, 180], [478, 180], [240, 24], [240, 336]]) assert.ok(near(img.pixel(x, y), FRAME), `${what}: frame at ${x},${y}: ${img.pixel(x, y)}`);
    for (const [x, y] of [[240, 12], [240, 348]]) assert.ok(near(img.pixel(x, y), [0, 0, 0]), `${what}: background at ${x},${y}: ${img.pixel(x, y)}`);
  };
  await fitted('at start');
  // Zoomed in and sent far past the top left corner, the view stops at the corner.
  await look(page, -1, -1, 0.3);
  const [h, v, fov] = await view();
  assert.ok(Math.abs(h + 0.35) < 1e-3 && Math.abs(v + (477 / 720 - 0.225) / 2) < 1e-3 && Math.abs(fov - 0.3) < 1e-3, `${h} ${v} ${fov}`);
  const img = await shot(page);
  assert.ok(near(img.pixel(2, 2), FRAME), `corner ${img.pixel(2, 2)}`);
  let dark = 0;
  for (let y = 0; y < img.height; y += 4) for (let x = 0; x < img.width; x += 4) if (img.pixel(x, y).every((c) => c < 30)) dark++;
  assert.equal(dark, 0, 'background within the view');
  // A fov larger than the picture shows all of it again, and the mouse wheel cannot go further.
  await look(page, 0.2, 0.1, 5);
  await fitted('after a fov of 5');
  await page.mouse.move(240, 180);
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, 300);
  await settle(page);
  await fitted('after zooming out with the wheel');
});
