// Helpers of the browser tests: a static HTTP server on the loopback address, Debian's Chromium
// driven by playwright-core, and small JPEG pyramids made on the fly with known colours.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import jpeg from 'jpeg-js';
import { PNG } from 'pngjs';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const VIEWER_DIR = path.resolve(here, '../..');
export const BUILD_DIR = process.env.VIEWER_BUILD_DIR || path.join(VIEWER_DIR, '../build/viewer');
export const APPDATA_DIR = process.env.APPDATA_DIR || path.join(VIEWER_DIR, '../appdata');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.xml': 'application/xml', '.json': 'application/json', '.jpg': 'image/jpeg',
  '.png': 'image/png', '.css': 'text/css', '.webm': 'video/webm', '.wav': 'audio/wav',
};

/**
 * Serves `root` on 127.0.0.1 at a free port. hold(urlPath) may return a promise that delays the
 * answer (to keep tiles from arriving); the server records every requested path.
 */
export async function serve(root, { hold } = {}) {
  const requests = [];
  const server = http.createServer(async (req, res) => {
    const p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    // The browser asks for a site icon whenever it likes; its 404 would read as the viewer's complaint.
    if (p === '/favicon.ico') {
      res.writeHead(204);
      res.end();
      return;
    }
    requests.push(p);
    if (hold) await hold(p);
    const file = path.join(root, p === '/' ? 'index.html' : p);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end(`The requested URL ${p} was not found on this server.`);
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream', 'cache-control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); }),
  };
}

export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

/** Debian's Chromium with a fresh profile; close() removes the profile. */
export async function launch({ width = 800, height = 600, extraArgs = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spheon-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...CHROMIUM_FLAGS, ...extraArgs],
    viewport: { width, height },
    deviceScaleFactor: 1,
  });
  return {
    context,
    async page() {
      const page = await context.newPage();
      page.consoleLines = [];
      page.on('console', (m) => page.consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => page.consoleLines.push(`pageerror: ${e.message}`));
      return page;
    },
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** A solid, opaque PNG of w x h pixels in colour [r, g, b]. */
export function solidPng(w, h, [r, g, b]) {
  const p = new PNG({ width: w, height: h });
  for (let i = 0; i < w * h; i++) p.data.set([r, g, b, 255], i * 4);
  return PNG.sync.write(p);
}

/** A solid JPEG of w x h pixels in colour [r, g, b]. */
export function solidJpeg(w, h, [r, g, b], quality = 90) {
  const data = Buffer.alloc(w * h * 4);
  for (let i = 0; i < w * h; i++) {
    data[i * 4] = r;
    data[i * 4 + 1] = g;
    data[i * 4 + 2] = b;
    data[i * 4 + 3] = 255;
  }
  return jpeg.encode({ data, width: w, height: h }, quality).data;
}

// A mono 8 kHz WAV of silence lasting `seconds`.
export function wav(seconds) {
  const samples = Math.round(8000 * seconds);
  const b = Buffer.alloc(44 + samples * 2);
  b.write('RIFF', 0); b.writeUInt32LE(36 + samples * 2, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(8000, 24);
  b.writeUInt32LE(16000, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34); b.write('data', 36); b.writeUInt32LE(samples * 2, 40);
  return b;
}

export function write(file, bytes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

export const FACE_COLOURS = {
  l: [200, 40, 40], f: [40, 200, 40], r: [40, 40, 200], b: [200, 200, 40], u: [200, 40, 200], d: [40, 200, 200],
};

/** Copies the built viewer scripts into a folder. */
export function copyViewer(dir) {
  for (const f of ['spheoniphone.js', 'swfspheon.js']) {
    write(path.join(dir, f), fs.readFileSync(path.join(BUILD_DIR, f)));
  }
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `spheon-${name}-`));
}

/** Decodes a PNG screenshot; pixel(x, y) -> [r, g, b]. */
export function decodePng(buffer) {
  const png = PNG.sync.read(buffer);
  return {
    width: png.width,
    height: png.height,
    pixel(x, y) {
      const i = (Math.round(y) * png.width + Math.round(x)) * 4;
      return [png.data[i], png.data[i + 1], png.data[i + 2]];
    },
  };
}

export function near(a, b, tol = 40) {
  return a.every((v, i) => Math.abs(v - b[i]) <= tol);
}

/** A minimal page showing `xml` with swfspheon.js and the three bridge functions. */
export function hostPage(xml) {
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body,#pano{margin:0;width:100%;height:100%;overflow:hidden}</style>
<script src="swfspheon.js"></script></head><body><div id="pano"></div><script>
var spheon = embedspheon({ xml: ${JSON.stringify(xml)}, target: "pano", html5: "auto" });
function ORB_GetValue(n) { try { var v = spheon.get(n); return v === undefined || v === null ? "" : String(v); } catch (e) { return ""; } }
function ORB_SetValue(n, v) { try { spheon.set(n, v); } catch (e) {} return ""; }
function ORB_Call(c) { try { spheon.call(c); } catch (e) {} return ""; }
</script></body></html>`;
}

/** Waits until ide.loadstate (or another variable) reads `value`. */
export async function waitValue(page, name, value, timeout = 20000) {
  await page.waitForFunction(([n, v]) => typeof ORB_GetValue === 'function' && ORB_GetValue(n) === v, [name, value], { timeout });
}

/** Waits until the view has been drawn once, no tile is waiting or loading, and two more frames were drawn. */
export async function settle(page, viewerExpr = 'spheon.viewer') {
  // A changed view schedules its tiles on the next frame: look only after that.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction((expr) => {
    const v = eval(expr); // eslint-disable-line no-eval
    if (!v) return false;
    const s = v.stats();
    return s.loading === 0 && !s.queued;
  }, viewerExpr, { timeout: 20000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 50)))));
}

export async function shot(page) {
  return decodePng(await page.screenshot());
}

/** Sets view variables through the bridge and waits for the view to settle. */
export async function look(page, h, v, fov) {
  await page.evaluate(([hh, vv, ff]) => {
    if (ff !== undefined) ORB_SetValue('view.fov', String(ff));
    ORB_SetValue('view.hlookat', String(hh));
    ORB_SetValue('view.vlookat', String(vv));
  }, [h, v, fov]);
  await settle(page);
}
