// Each skin of the application's library applied to a tour with orbisto-cli use-skin, published
// and played in headless Chromium: its layers sit where they belong, its buttons zoom and switch
// full screen, the thumbnail skin's thumbnails load their scenes and its title follows; the skin
// preview page of the project shows the skin as well.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, near, serve, settle, shot, solidJpeg, tempDir, waitValue } from '../../../../viewer/test/browser/support.mjs';

const APP = process.env.APP_DIR;
const COLOURS = [[210, 70, 40], [40, 90, 210]];
const TITLES = ['湖畔', '山顶'];
const SKINS = { template: '202503010900001358', minimal: '202503010905002746', thumbnails: '202503010910004182' };
let work;
let project;
let scenes;
let browser;

function cli(...args) {
  // Progress goes to the error stream, which a failure reports.
  const out = execFileSync(path.join(APP, 'orbisto-cli'), args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return out.split('\n').map((l) => l.slice(l.lastIndexOf('\r') + 1)).filter((l) => l !== '');
}

// The titles as the scene list's title edit stores them (the group's UTF-16 scene items), then the
// flat lists the tour page and the viewer read.
function setTitles(group) {
  const file = path.join(project, 'scene', group, 'GroupScenes.xml');
  let text = fs.readFileSync(file).toString('utf16le');
  scenes.forEach((s, i) => { text = text.replace(`name="${s}" title=""`, `name="${s}" title="${TITLES[i]}"`); });
  fs.writeFileSync(file, Buffer.from(text, 'utf16le'));
  cli('rebuild-lists', project);
}

before(async () => {
  work = tempDir('skins');
  const panoramas = COLOURS.map((c, i) => {
    const file = path.join(work, `pano${i + 1}.jpg`);
    fs.writeFileSync(file, solidJpeg(512, 256, c));
    return file;
  });
  project = cli('create-project', '皮肤', '--parent', work)[0];
  const group = cli('groups', project)[0].split('\t')[0];
  cli('import', project, group, ...panoramas);
  scenes = cli('scenes', project, group).map((l) => l.split('\t')[2]);
  setTitles(group);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Applies the skin, publishes the tour (the tour check finds no error in it) and opens it at its
// start scene; fn gets the page. Every request must find its file.
async function playWith(id, fn) {
  cli('use-skin', project, id);
  const site = cli('publish', project, path.join(work, `site-${id}`))[0];
  cli('check', site);
  const server = await serve(site);
  const page = await browser.page();
  const failures = [];
  page.on('response', (r) => { if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) failures.push(`${r.status()} ${r.url()}`); });
  try {
    await page.goto(`${server.url}index.html`);
    await page.waitForFunction((s) => ORB_GetValue('xml.url').endsWith(`/${s}/scene.xml`) && ORB_GetValue('ide.loadstate') === 'OK', scenes[0]);
    await settle(page);
    await fn(page);
    assert.deepEqual(failures, []);
    assert.deepEqual(page.consoleLines.filter((l) => /spheon/.test(l)), []);
  } finally {
    await page.close();
    await server.close();
  }
}

const rect = (page, name) => page.evaluate((n) => document.querySelector(`.spheon-layer[data-name="${n}"]`)?.getBoundingClientRect().toJSON(), name);
const fov = async (page) => Number(await page.evaluate(() => ORB_GetValue('view.fov')));
const centreOf = (r) => [r.left + r.width / 2, r.top + r.height / 2];
async function click(page, name) {
  const [x, y] = centreOf(await rect(page, name));
  await page.mouse.click(x, y);
}

// Clicks a full-screen button on and off; the skin's events give the button another sprite cell
// while the page fills the screen.
async function switchesFullScreen(page, name) {
  const crop = (n) => ORB_GetValue(`layer[${n}].crop`);
  const windowed = await page.evaluate(crop, name);
  await click(page, name);
  await page.waitForFunction(([n, c]) => document.fullscreenElement !== null && ORB_GetValue('fullscreen') === 'true' && ORB_GetValue(`layer[${n}].crop`) !== c, [name, windowed], { timeout: 5000 });
  await click(page, name);
  await page.waitForFunction(([n, c]) => document.fullscreenElement === null && ORB_GetValue('fullscreen') === 'false' && ORB_GetValue(`layer[${n}].crop`) === c, [name, windowed], { timeout: 5000 });
}

test('the library lists the shipped skins under their names', () => {
  assert.deepEqual(cli('skins'), [`${SKINS.template}\t默认皮肤`, `${SKINS.minimal}\t简约全屏`, `${SKINS.thumbnails}\t缩略图导航`]);
});

test('the default skin: its button bar at the right edge zooms, and the page\'s scene bar switches scenes', async () => {
  await playWith(SKINS.template, async (page) => {
    const bar = await rect(page, 'orbbar');
    assert.deepEqual([bar.right, bar.width, bar.height, bar.top], [788, 48, 184, 208]);
    const img = await shot(page);
    assert.ok(near(img.pixel(bar.left + 2, bar.top + 2), COLOURS[0].map((c) => c * 0.6), 12), `the bar darkens the panorama: ${img.pixel(bar.left + 2, bar.top + 2)}`);
    await click(page, 'orbzoomin');
    await page.waitForFunction(() => Number(ORB_GetValue('view.fov')) < 50);
    assert.deepEqual(await page.locator('#scenes button').allTextContents(), TITLES);
  });
});

test('the minimal skin: the scene title at the top left and a full-screen button at the bottom right', async () => {
  await playWith(SKINS.minimal, async (page) => {
    const title = await rect(page, 'orbtitle');
    assert.deepEqual([title.left, title.top], [14, 12]);
    assert.equal(await page.locator('.spheon-layer[data-name="orbtitle"]').textContent(), TITLES[0]);
    const button = await rect(page, 'orbfullscreen');
    assert.deepEqual([button.right, button.bottom, button.width], [786, 586, 40]);
    const img = await shot(page);
    assert.ok(!near(img.pixel(button.left + 8, button.top + 20), COLOURS[0], 30), 'the button is drawn');
    assert.ok(near(img.pixel(button.left - 10, button.top + 20), COLOURS[0], 12), 'and nothing beside it');
    await switchesFullScreen(page, 'orbfullscreen');
    assert.equal(await page.locator('#scenes').isVisible(), true);
  });
});

test('the thumbnail skin: a thumbnail per scene loads its scene, the title and the mark follow, and its buttons zoom and fill the screen', async () => {
  await playWith(SKINS.thumbnails, async (page) => {
    // The skin switches scenes itself: the page's own bar stays away.
    assert.equal(await page.locator('#scenes').isVisible(), false);
    const bar = await rect(page, 'orbthumbbar');
    assert.deepEqual([bar.left, bar.bottom, bar.width, bar.height], [0, 600, 800, 96]);
    await page.waitForFunction(() => [0, 1].every((i) => {
      const el = document.querySelector(`.spheon-layer[data-name="orbthumb${i}"]`);
      return el && el.offsetWidth === 100;
    }));
    const thumbs = [await rect(page, 'orbthumb0'), await rect(page, 'orbthumb1')];
    assert.deepEqual(thumbs.map((r) => [r.left, r.width, r.height]), [[12, 100, 75], [124, 100, 75]]);
    assert.ok(thumbs.every((r) => r.top > bar.top && r.bottom < bar.bottom));
    const img = await shot(page);
    // The thumbnails at alpha 0.8 over the dark bar.
    thumbs.forEach((r, i) => assert.ok(near(img.pixel(...centreOf(r)), COLOURS[i].map((c) => c * 0.87), 25), `thumbnail ${i}: ${img.pixel(...centreOf(r))}`));
    const titleText = () => page.locator('.spheon-layer[data-name="orbtitlebar"]').textContent();
    assert.equal(await titleText(), TITLES[0]);
    const title = await rect(page, 'orbtitlebar');
    assert.ok(Math.abs(title.left + title.width / 2 - 400) <= 1 && title.top === 12, JSON.stringify(title));
    const mark = async () => centreOf(await rect(page, 'orbthumbmark'));
    assert.deepEqual(await mark(), centreOf(thumbs[0]));

    await click(page, 'orbthumb1');
    await page.waitForFunction((s) => ORB_GetValue('xml.url').endsWith(`/${s}/scene.xml`), scenes[1]);
    await page.waitForFunction((t) => document.querySelector('.spheon-layer[data-name="orbtitlebar"]').textContent === t, TITLES[1]);
    assert.deepEqual(await mark(), centreOf(thumbs[1]));
    await page.waitForFunction(() => spheon.viewer.stats().loaded >= 1);
    await settle(page);
    assert.ok(near((await shot(page)).pixel(400, 300), COLOURS[1]), 'the second scene shows');
    // The thumbnails stay with the tour across scene loads.
    assert.ok(await rect(page, 'orbthumb0'));

    const before = await fov(page);
    await click(page, 'orbzoomin');
    await page.waitForFunction((f) => Math.abs(Number(ORB_GetValue('view.fov')) - (f - 20)) < 0.5, before);
    await click(page, 'orbzoomout');
    await page.waitForFunction((f) => Math.abs(Number(ORB_GetValue('view.fov')) - f) < 0.5, before);
    await switchesFullScreen(page, 'orbfullscreen');

    // In a window narrower than the strip the arrows page through it, no further than its ends.
    await page.setViewportSize({ width: 200, height: 600 });
    await page.waitForFunction(() => ORB_GetValue('layer[orbthumbnext].visible') === 'true' && ORB_GetValue('layer[orbthumbprev].visible') === 'true');
    await click(page, 'orbthumbnext');
    await page.waitForFunction(() => ORB_GetValue('layer[orbthumbstrip].x') === '-36');
    assert.equal((await rect(page, 'orbthumb1')).right, 188);
    await click(page, 'orbthumbprev');
    await page.waitForFunction(() => ORB_GetValue('layer[orbthumbstrip].x') === '0');
    await page.setViewportSize({ width: 800, height: 600 });
    await page.waitForFunction(() => ORB_GetValue('layer[orbthumbnext].visible') === 'false');
  });
});

test('the skin preview page of a project shows each skin, thumbnails included', async () => {
  const server = await serve(project);
  const page = await browser.page();
  // A layer of each skin and where its box ends: [right, bottom].
  const cases = [
    [SKINS.template, 'orbhome', [784, 340]],
    [SKINS.minimal, 'orbfullscreen', [786, 586]],
    [SKINS.thumbnails, 'orbthumb1', [224, 589.5]],
  ];
  try {
    for (const [id, layer, corner] of cases) {
      cli('use-skin', project, id);
      await page.goto(`${server.url}SkinView.html`);
      await waitValue(page, 'ide.loadstate', 'OK');
      await page.waitForFunction((n) => document.querySelector(`.spheon-layer[data-name="${n}"]`)?.offsetWidth > 0, layer);
      const r = await rect(page, layer);
      assert.deepEqual([r.right, r.bottom], corner, `${id} ${layer}`);
    }
    // The editor blinks a layer through the bridge.
    await page.evaluate(() => ORB_SetValue('layer[orbcontrols].visible', 'false'));
    assert.equal(await page.evaluate(() => ORB_GetValue('layer[orbcontrols].visible')), 'false');
    assert.equal((await rect(page, 'orbzoomin')).width, 0);
  } finally {
    await page.close();
    await server.close();
  }
});
