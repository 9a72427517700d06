// Makes the captures of the shipped skins, Skins/<id>.jpg and the 219 x 162 preview Skins/<id>.png:
// a tour of three drawn panoramas made by orbisto-cli, given each skin in turn, published and shown
// in headless Chromium. Run once after changing a skin, from the repository, and commit the pictures:
//   node appdata/pictures/capture_skins.mjs build/app
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve, settle, tempDir } from '../../viewer/test/browser/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../viewer/package.json'));
const jpeg = require('jpeg-js');

const app = path.resolve(process.argv[2] || 'build/app');
const out = path.join(here, '../Skins');
// orbisto-cli's lines, without the progress it rewrites in place.
const lines = (...args) => execFileSync(path.join(app, 'orbisto-cli'), args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).split('\n').map((l) => l.slice(l.lastIndexOf('\r') + 1)).filter((l) => l !== '');
const cli = (...args) => lines(...args).pop();

// The capture's shape is the preview's (219 x 162), so that the stretched preview keeps it.
const WIDTH = 800;
const HEIGHT = 592;
const SCENES = [
  { title: '湖畔晨光', zenith: [60, 120, 200], horizon: [250, 214, 160], hills: [70, 96, 110], water: [50, 96, 130], sun: 40 },
  { title: '山顶远眺', zenith: [30, 90, 190], horizon: [190, 220, 245], hills: [60, 110, 80], water: [60, 120, 90], sun: -60 },
  { title: '黄昏码头', zenith: [40, 40, 110], horizon: [250, 150, 90], hills: [60, 45, 70], water: [70, 50, 80], sun: 150 },
];

const mix = (a, b, t) => a.map((x, i) => Math.round(x + (b[i] - x) * Math.max(0, Math.min(1, t))));

// An equirectangular landscape: sky from the horizon colour to the zenith, a sun, two ridges of
// hills and a lake that mirrors the sky, darker.
function panorama(s, w = 2048, h = 1024) {
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    const lat = 90 - ((y + 0.5) / h) * 180;
    for (let x = 0; x < w; x++) {
      const lon = ((x + 0.5) / w) * 360 - 180;
      const r = (lon * Math.PI) / 180;
      const far = 5 + 3 * Math.sin(r * 3 + 1) + 2 * Math.sin(r * 7 + s.sun);
      const near = 2 + 2.5 * Math.sin(r * 5 + 2) + 1.5 * Math.sin(r * 11);
      let c;
      if (lat > far) {
        c = mix(s.horizon, s.zenith, Math.pow((lat - far) / 60, 0.6));
        const d = Math.hypot(((((lon - s.sun) % 360) + 540) % 360) - 180, lat - 18);
        if (d < 30) c = mix(c, [255, 245, 220], Math.pow(1 - d / 30, 3));
      } else if (lat > near) {
        c = mix(mix(s.hills, s.horizon, 0.45), s.hills, (far - lat) / 6);
      } else if (lat > 0) {
        c = mix(s.hills, [20, 30, 25], (near - lat) / 5);
      } else {
        const sky = mix(s.horizon, s.zenith, Math.pow(-lat / 60, 0.6));
        c = mix(mix(sky, s.water, 0.55), [10, 20, 30], -lat / 90);
      }
      data.set([c[0], c[1], c[2], 255], (y * w + x) * 4);
    }
  }
  return jpeg.encode({ data, width: w, height: h }, 88).data;
}

// Titles go where the scene list's title edit puts them: the group's scene items (UTF-16) and
// each scene's "this" element; the flat lists follow.
function setTitles(project, group, names) {
  const utf16 = (file, edit) => {
    const text = fs.readFileSync(file).toString('utf16le').replace(/^\uFEFF/, '');
    fs.writeFileSync(file, Buffer.from(`\uFEFF${edit(text)}`, 'utf16le'));
  };
  utf16(path.join(project, 'scene', group, 'GroupScenes.xml'), (text) =>
    names.reduce((t, n, i) => t.replace(`name="${n}" title=""`, `name="${n}" title="${SCENES[i].title}"`), text));
  names.forEach((n, i) => utf16(path.join(project, 'scene', group, n, 'scene.xml'), (t) => t.replace(/(<this [^>]*?)title=""/, `$1title="${SCENES[i].title}"`)));
  cli('rebuild-lists', project);
}

const work = tempDir('skin-captures');
try {
  const files = SCENES.map((s, i) => {
    const file = path.join(work, `pano${i + 1}.jpg`);
    fs.writeFileSync(file, panorama(s));
    return file;
  });
  const project = cli('create-project', '皮肤示例', '--parent', work);
  const group = cli('groups', project).split('\t')[0];
  cli('import', project, group, ...files);
  const names = lines('scenes', project, group).map((l) => l.split('\t')[2]);
  setTitles(project, group, names);
  const browser = await launch({ width: WIDTH, height: HEIGHT });
  try {
    for (const line of lines('skins')) {
      const id = line.split('\t')[0];
      cli('use-skin', project, id);
      const site = cli('publish', project, path.join(work, `site-${id}`));
      const server = await serve(site);
      try {
        const page = await browser.page();
        await page.goto(`${server.url}index.html`);
        await page.waitForFunction(() => typeof ORB_GetValue === 'function' && ORB_GetValue('ide.loadstate') === 'OK' && ORB_GetValue('xml.url').endsWith('scene.xml'), null, { timeout: 30000 });
        await page.evaluate(() => ORB_SetValue('view.hlookat', '20'));
        await settle(page);
        await page.waitForTimeout(500);
        const capture = await page.screenshot({ type: 'jpeg', quality: 82 });
        fs.writeFileSync(path.join(out, `${id}.jpg`), capture);
        // The preview: the capture stretched to exactly 219 x 162, as the library makes it.
        await page.setViewportSize({ width: 219, height: 162 });
        await page.setContent(`<body style="margin:0"><img style="display:block;width:219px;height:162px" src="data:image/jpeg;base64,${capture.toString('base64')}"></body>`);
        await page.waitForFunction(() => document.querySelector('img').complete);
        fs.writeFileSync(path.join(out, `${id}.png`), await page.screenshot({ type: 'png' }));
        await page.close();
        console.log(`${id}: ${path.join(out, `${id}.jpg`)}`);
      } finally {
        await server.close();
      }
    }
  } finally {
    await browser.close();
  }
} finally {
  if (!process.env.KEEP) fs.rmSync(work, { recursive: true, force: true });
}
