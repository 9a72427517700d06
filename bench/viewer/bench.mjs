// Viewer benchmark: serves a cube pyramid folder, opens it in headless Chromium (1280 x 720) and
// measures (1) the time from the start of the page load to the first sharp view (all tiles of the
// level in use that are in view are drawn; the document's onloadcomplete), over REPS cold loads,
// and (2) the tiles held in memory while the view pans around the horizon and zooms in and out.
//   node bench.mjs PYRAMID_DIR [REPS]
import fs from 'node:fs';
import path from 'node:path';
import { copyViewer, launch, serve, hostPage, write } from '../../viewer/test/browser/support.mjs';

const dir = path.resolve(process.argv[2] || '/tmp/bench-data/viewer-pyramid');
const reps = Number(process.argv[3] || 5);
if (!fs.existsSync(path.join(dir, 'pano.xml'))) {
  console.error(`no pano.xml in ${dir}: run make-pyramid.sh first`);
  process.exit(2);
}
copyViewer(dir);
write(path.join(dir, 'bench.html'), hostPage('pano.xml').replace('</script></body>', 'window.sharpAt = null; function spheonSharp() { window.sharpAt = performance.now(); }\n</script></body>'));
const server = await serve(dir);
const browser = await launch({ width: 1280, height: 720 });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const sharp = [];
const requested = [];
let bytes = 0;
for (let r = 0; r < reps; r++) {
  const page = await browser.page();
  const before = server.requests.length;
  await page.goto(`${server.url}bench.html?run=${r}`);
  await page.waitForFunction(() => window.sharpAt !== null, null, { timeout: 30000 });
  sharp.push(await page.evaluate(() => window.sharpAt));
  const s = await page.evaluate(() => spheon.viewer.stats());
  requested.push(s.requested);
  bytes = server.requests.slice(before).filter((p) => p.endsWith('.jpg')).reduce((sum, p) => sum + fs.statSync(path.join(dir, p)).size, 0);
  if (r < reps - 1) await page.close();
  else {
    // Panning: 72 steps of 10 degrees around the horizon at fov 90, then zoomed in to fov 30 for
    // 36 steps, then back out; each step waits until its tiles are drawn.
    const page2 = page;
    let maxTiles = 0;
    const steps = [];
    for (let i = 0; i < 72; i++) steps.push([i * 10, (i % 9) * 5 - 20, 90]);
    for (let i = 0; i < 36; i++) steps.push([i * 10, 0, 30]);
    for (let i = 0; i < 12; i++) steps.push([i * 30, -60, 120]);
    const t0 = Date.now();
    for (const [h, v, fov] of steps) {
      await page2.evaluate(([hh, vv, ff]) => { ORB_SetValue('view.fov', String(ff)); ORB_SetValue('view.hlookat', String(hh)); ORB_SetValue('view.vlookat', String(vv)); }, [h, v, fov]);
      await page2.waitForFunction(() => spheon.viewer.stats().loading === 0 && spheon.viewer.stats().tiles > 0);
      await page2.evaluate(() => new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res))));
      maxTiles = Math.max(maxTiles, (await page2.evaluate(() => spheon.viewer.stats())).tiles);
    }
    const end = await page2.evaluate(() => spheon.viewer.stats());
    console.log(`# panning: ${steps.length} views in ${((Date.now() - t0) / 1000).toFixed(1)} s; tiles in memory: max ${maxTiles}, at the end ${end.tiles}; tiles loaded ${end.loaded}, released ${end.released}, of 510 in the pyramid`);
    await page2.close();
  }
}
console.log(`# first sharp view after page load start (ms), ${reps} cold loads: ${sharp.map((x) => x.toFixed(0)).join(' ')}`);
console.log(`first-sharp-ms median ${median(sharp).toFixed(0)}  min ${Math.min(...sharp).toFixed(0)}  max ${Math.max(...sharp).toFixed(0)}  tiles-for-first-view ${median(requested)}  jpeg-bytes-first-view ${bytes}`);
await browser.close();
await server.close();
