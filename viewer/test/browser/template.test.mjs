// A tour made by orbisto-cli from the shipped project template plays in the viewer: start scene,
// skin with its sprite buttons, scene switching through the page bar and the ORB_LoadScene action,
// and in its published copy a hotspot that leads to the other scene.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { BUILD_DIR, FACE_COLOURS, launch, near, serve, settle, shot, solidJpeg, solidPng, tempDir, waitValue, write } from './support.mjs';
import { writeUtf16 } from './fixtures.mjs';

const APP_DIR = process.env.APP_DIR || path.resolve(BUILD_DIR, '../app');
const CLI = path.join(APP_DIR, 'orbisto-cli');
const SCENES = ['S20240101120001', 'S20240101120002'];
const tint = (side, t) => FACE_COLOURS[side].map((x) => Math.min(255, x + t));
const readUtf16 = (file) => fs.readFileSync(file).toString('utf16le').replace(/^\uFEFF/, '');

let server;
let browser;
let project;
let group;

before(async () => {
  const parent = tempDir('template');
  project = execFileSync(CLI, ['create-project', '漫游', '--parent', parent], { encoding: 'utf8' }).trim();
  group = execFileSync(CLI, ['groups', project], { encoding: 'utf8' }).split('\t')[0];
  // What an import leaves behind: cube faces, scene.xml from the template, the scene items.
  const template = fs.readFileSync(path.join(APP_DIR, 'Command/xml/tpl_scene.xml'), 'utf8');
  SCENES.forEach((s, i) => {
    const dir = path.join(project, 'scene', group, s);
    for (const side of Object.keys(FACE_COLOURS)) write(path.join(dir, 'cube', `cube_${side}.jpg`), solidJpeg(128, 128, tint(side, i * 60)));
    let doc = template.replace('#SCENENAME#', s).replace(/#[A-Z]+#/g, '').replace('encoding="utf-8"', 'encoding="utf-16"');
    // The first scene's hotspot, as the scene editor writes it, leads to the second scene.
    if (i === 0) doc = doc.replace('</spheon>', `\t<hotspot name="去场景2" type="Image" url="%FIRSTXML%/files/hotspot/go.png" ath="40" atv="0" onclick="ORB_LoadScene(${group},${SCENES[1]});" />\n</spheon>`);
    writeUtf16(path.join(dir, 'scene.xml'), doc);
  });
  write(path.join(project, 'files/hotspot/go.png'), solidPng(60, 60, [255, 255, 255]));
  const items = SCENES.map((s, i) => `<sceneitem order="${i + 1}" name="${s}" title="场景${i + 1}" />`).join('');
  writeUtf16(path.join(project, 'scene', group, 'GroupScenes.xml'), `<GroupScenes><Group DefaultScene="${SCENES[1]}"><Scenes>${items}</Scenes></Group></GroupScenes>`);
  const tour = path.join(project, 'tour.xml');
  writeUtf16(tour, readUtf16(tour).replace('DefaultGroup=""', `DefaultGroup="${group}"`).replace('DefaultScene=""', `DefaultScene="${SCENES[1]}"`));
  execFileSync(CLI, ['rebuild-lists', project]);
  server = await serve(project);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Waits until the scene's document is the last one loaded and its panorama is shown.
async function loaded(page, scene) {
  await page.waitForFunction((s) => ORB_GetValue('xml.url').endsWith(`/${s}/scene.xml`) && ORB_GetValue('ide.loadstate') === 'OK', scene);
  await settle(page);
}

test('a project made from the template plays its start scene, skin and scene changes', async () => {
  const page = await browser.page();
  await page.goto(`${server.url}index.html?html5=always`);
  await waitValue(page, 'ide.loadstate', 'OK');
  await settle(page);
  assert.ok(near((await shot(page)).pixel(400, 300), tint('f', 60)), 'the start scene of tour.xml');
  assert.deepEqual(await page.locator('#scenes button').allTextContents(), ['场景1', '场景2']);
  // The skin's zoom button: a crop of skin/buttons.png at the right edge, working on click.
  const zoom = await page.evaluate(() => document.querySelector('.spheon-layer[data-name="orbzoomin"]').getBoundingClientRect().toJSON());
  assert.ok(zoom.right > 740 && zoom.right <= 800 && zoom.width === 40, JSON.stringify(zoom));
  await page.mouse.click(zoom.left + 20, zoom.top + 20);
  await page.waitForFunction(() => Number(ORB_GetValue('view.fov')) < 50);

  await page.locator('#scenes button', { hasText: '场景1' }).click();
  await loaded(page, SCENES[0]);
  assert.ok(near((await shot(page)).pixel(400, 300), tint('f', 0)), 'the first scene from the bar');
  await page.evaluate(([g, s]) => ORB_Call(`ORB_LoadScene(${g},${s});`), [group, SCENES[1]]);
  await loaded(page, SCENES[1]);
  assert.ok(near((await shot(page)).pixel(400, 300), tint('f', 60)), 'the second scene through ORB_LoadScene');
  // The page's bar marks the scene a skin or hotspot loaded, as the viewer's tourscene names it.
  await page.waitForFunction(() => document.querySelector('#scenes button.current')?.textContent === '场景2');
  assert.deepEqual(await page.evaluate(() => ['count', 'index', 'name', 'title'].map((k) => ORB_GetValue(`tourscene.${k}`))), ['2', '1', SCENES[1], '场景2']);
  const missing = server.requests.filter((r) => r !== '/favicon.ico' && !fs.existsSync(path.join(project, r)));
  assert.deepEqual(missing, []);
  await page.close();
});

test('in the published tour a hotspot with ORB_LoadScene leads to the other scene on click', async () => {
  const target = execFileSync(CLI, ['publish', project, tempDir('published')], { encoding: 'utf8' }).trim();
  assert.ok(!fs.existsSync(path.join(target, 'project.xml')), 'a published copy');
  const published = await serve(target);
  const page = await browser.page();
  try {
    await page.goto(`${published.url}index.html`);
    await waitValue(page, 'ide.loadstate', 'OK');
    await loaded(page, SCENES[1]);
    await page.locator('#scenes button', { hasText: '场景1' }).click();
    await loaded(page, SCENES[0]);
    // The hotspot lies 40 degrees right of the centre: tan(40°) of the 400 px to the edge.
    const x = 400 + 400 * Math.tan((40 * Math.PI) / 180);
    assert.ok(near((await shot(page)).pixel(x, 300), [255, 255, 255], 10), 'the hotspot is shown');
    await page.waitForTimeout(350);
    await page.mouse.click(x, 300);
    await loaded(page, SCENES[1]);
    assert.ok(near((await shot(page)).pixel(400, 300), tint('f', 60)), 'the second scene after the click');
  } finally {
    await page.close();
    await published.close();
  }
});

test('a fresh project without scenes shows its working skin over the tour background and says why it is empty', async () => {
  const fresh = execFileSync(CLI, ['create-project', '空漫游', '--parent', tempDir('fresh')], { encoding: 'utf8' }).trim();
  const tour = path.join(fresh, 'tour.xml');
  writeUtf16(tour, readUtf16(tour).replace(/bgcolor="[^"]*"/, 'bgcolor="0x336699"'));
  const own = await serve(fresh);
  const page = await browser.page();
  try {
    await page.goto(`${own.url}index.html`);
    await waitValue(page, 'ide.loadstate', 'OK');
    // No scene list yet, and nothing to say about it.
    assert.deepEqual(page.consoleLines.filter((l) => /spheon/.test(l)), []);
    assert.equal(await page.evaluate(() => ORB_GetValue('tourscene.count')), '0');
    const note = await page.locator('#empty');
    assert.equal(await note.textContent(), '这个漫游还没有场景');
    const box = await note.boundingBox();
    assert.ok(Math.abs(box.x + box.width / 2 - 400) < 2 && Math.abs(box.y + box.height / 2 - 300) < 2, JSON.stringify(box));
    const img = await shot(page);
    for (const [x, y] of [[100, 100], [400, 200], [700, 550]]) assert.ok(near(img.pixel(x, y), [0x33, 0x66, 0x99], 4), `background at ${x},${y}: ${img.pixel(x, y)}`);
    // Nothing lies over the skin: its info button answers a click.
    const info = await page.evaluate(() => document.querySelector('.spheon-layer[data-name="orbinfo"]').getBoundingClientRect().toJSON());
    await page.mouse.click(info.left + 20, info.top + 20);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.spheon-text')).display !== 'none', null, { timeout: 5000 });
  } finally {
    await page.close();
    await own.close();
  }
});
