// Pyramids cut by the built tilemill from one sphere picture show, whatever their tile size, what
// the picture shows in each direction; so does their preview alone. The picture's colour encodes
// the direction, so every screen pixel can be checked against the view.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import jpeg from 'jpeg-js';
import { BUILD_DIR, copyViewer, launch, look, serve, settle, shot, tempDir, waitValue, write } from './support.mjs';

const APP_DIR = process.env.APP_DIR || path.resolve(BUILD_DIR, '../app');
const DEG = Math.PI / 180;
// 1596 px around gives cube faces of 508 px: 254 px tiles meet in the middle of each face.
const WIDTH = 1596;
const PYRAMIDS = { half: 254, whole: 1024 };

// Direction of a yaw and pitch as the viewer places them (yaw 0 along +z, to the right towards -x).
const direction = (yaw, pitch) => [-Math.cos(pitch) * Math.sin(yaw), Math.sin(pitch), Math.cos(pitch) * Math.cos(yaw)];
const colourOf = (d) => d.map((x) => 128 + 120 * x);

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
    execFileSync(path.join(APP_DIR, 'Command/tilemill'), [`-config=${path.join(APP_DIR, 'Command/sample_multires.config')}`, `-tilesize=${tilesize}`, '-quiet=true', 'pano.jpg'], { cwd: dir, stdio: 'ignore' });
    const xml = fs.readFileSync(path.join(dir, 'pano.xml'), 'utf8').replace('<spheon>', events);
    fs.writeFileSync(path.join(dir, 'pano.xml'), xml);
    if (name === 'half') fs.writeFileSync(path.join(dir, 'preview.xml'), xml.replace(/<image[^]*<\/image>/, ''));
  }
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
