// A tour made with orbisto-cli from two real scenes (cubeshift faces of small panoramas, one of
// them cut into tiles by tilemill), published and exported, then played in headless Chromium from
// a static server that matches file names exactly, as a web host on Linux does.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, near, serve, settle, shot, solidJpeg, tempDir, waitValue } from '../../../../viewer/test/browser/support.mjs';

const APP = process.env.APP_DIR;
const COLOURS = [[210, 70, 40], [40, 90, 210]];
let work;
let project;
let group;
let scenes;
let browser;

// Runs orbisto-cli; its answer is the last line, without the progress lines rewritten in place.
function cli(...args) {
  const out = execFileSync(path.join(APP, 'orbisto-cli'), args, { encoding: 'utf8' });
  const lines = out.split('\n').map((l) => l.slice(l.lastIndexOf('\r') + 1)).filter((l) => l !== '');
  return lines;
}

before(async () => {
  work = tempDir('published');
  const panoramas = COLOURS.map((c, i) => {
    const file = path.join(work, `pano${i + 1}.jpg`);
    fs.writeFileSync(file, solidJpeg(1024, 512, c));
    return file;
  });
  project = cli('create-project', '#湖光', '--parent', work)[0];
  group = cli('groups', project)[0].split('\t')[0];
  cli('import', project, group, ...panoramas);
  scenes = cli('scenes', project, group).map((l) => l.split('\t')[2]);
  assert.equal(scenes.length, 2);
  // The second scene with multi-resolution tiles, as "层分处理" makes them.
  cli('multires', project, group, scenes[1]);
  assert.ok(fs.existsSync(path.join(project, 'scene', group, scenes[1], 'tiles')));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Opens url and records every answer of 400 or more (the browser's own favicon request aside).
async function open(url) {
  const page = await browser.page();
  page.failures = [];
  page.on('response', (r) => {
    if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) page.failures.push(`${r.status()} ${r.url()}`);
  });
  page.on('requestfailed', (r) => page.failures.push(`failed ${r.url()}`));
  await page.goto(url);
  return page;
}

async function centre(page) {
  return (await shot(page)).pixel(400, 300);
}

test('the published tour plays its start scene and switches to the second', async () => {
  const published = cli('publish', project, path.join(work, 'site'))[0];
  assert.equal(published, path.join(work, 'site', '湖光') + '/');
  for (const authoring of ['project.xml', 'scene.html', 'SkinView.html', 'SkinView.xml', 'pano.xml']) {
    assert.ok(!fs.existsSync(path.join(published, authoring)), authoring);
  }
  const server = await serve(published);
  try {
    const page = await open(`${server.url}index.html`);
    await page.waitForFunction((s) => ORB_GetValue('xml.url').includes(s), scenes[0]);
    await waitValue(page, 'ide.loadstate', 'OK');
    await settle(page);
    assert.ok(near(await centre(page), COLOURS[0]), `start scene ${await centre(page)}`);

    await page.locator('#scenes button', { hasText: scenes[1] }).click();
    await page.waitForFunction((s) => ORB_GetValue('xml.url').includes(s), scenes[1]);
    await page.waitForFunction(() => spheon.viewer.stats().loaded >= 1);
    await settle(page);
    assert.ok(near(await centre(page), COLOURS[1]), `second scene ${await centre(page)}`);
    assert.ok(server.requests.some((p) => p.includes(`/${scenes[1]}/tiles/`)), 'the second scene is drawn from its tiles');
    assert.deepEqual(page.failures, []);
    await page.close();
  } finally {
    await server.close();
  }
});

test('the published tour shows its plane map with the scenes and loads a scene from its spot', async () => {
  const plan = path.join(work, 'plan.jpg');
  fs.writeFileSync(plan, solidJpeg(400, 300, [230, 230, 200]));
  cli('import-resource', project, 'picmap', plan);
  cli('locate', project, group, scenes[0], 'files/picmap/plan.jpg', '100', '150');
  cli('locate', project, group, scenes[1], 'files/picmap/plan.jpg', '300', '50');
  const published = cli('publish', project, path.join(work, 'mapsite'))[0];
  const server = await serve(published);
  try {
    const page = await open(`${server.url}index.html`);
    await page.waitForFunction((s) => ORB_GetValue('xml.url').includes(s), scenes[0]);
    await waitValue(page, 'ide.loadstate', 'OK');
    const map = page.locator('#planemap');
    await map.waitFor({ state: 'visible' });
    await page.waitForFunction(() => document.querySelector('#planemap img').complete && document.querySelector('#planemap img').naturalWidth > 0);
    const spots = () => page.$$eval('#planemap .spot', (all) => all.map((s) => ({
      name: s.dataset.name, current: s.classList.contains('current'), left: s.style.left, top: s.style.top })));
    // 400 pixels of plan in a map 200 wide: half the plan's pixels.
    assert.deepEqual(await spots(), [
      { name: scenes[0], current: true, left: '50px', top: '75px' },
      { name: scenes[1], current: false, left: '150px', top: '25px' },
    ]);
    // The cone turns with the view.
    const turn = () => page.$eval('#planemap', (m) => Number(m.dataset.turn));
    await page.evaluate(() => spheon.set('view.hlookat', 0));
    await page.waitForFunction(() => Number(document.querySelector('#planemap').dataset.turn) === 0);
    await page.evaluate(() => spheon.set('view.hlookat', 90));
    await page.waitForFunction(() => Number(document.querySelector('#planemap').dataset.turn) === 90);
    assert.equal(await turn(), 90);
    assert.match(await page.$eval('#planemap path', (p) => p.getAttribute('transform')), /^translate\(50\.0,75\.0\) rotate\(90\.0\)$/);

    await page.locator(`#planemap .spot[data-name="${scenes[1]}"]`).click();
    await page.waitForFunction((s) => ORB_GetValue('xml.url').includes(s), scenes[1]);
    await page.waitForFunction((s) => document.querySelector(`#planemap .spot[data-name="${s}"]`)?.classList.contains('current'), scenes[1]);
    assert.deepEqual((await spots()).map((s) => s.current), [false, true]);
    if (process.env.SCREENSHOT_DIR) await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, 'published-planemap.png') });
    assert.deepEqual(page.failures, []);
    await page.close();
  } finally {
    await server.close();
  }
});

test('an exported scene plays from its own folder, with faces or with tiles', async () => {
  for (const [i, scene] of scenes.entries()) {
    const folder = cli('export', project, `${group}/${scene}`, path.join(work, 'single'))[0];
    assert.equal(fs.existsSync(path.join(folder, 'tiles')), i === 1);
    const server = await serve(folder);
    try {
      const page = await open(`${server.url}index.html`);
      await page.waitForFunction(() => spheon.viewer && spheon.viewer.stats().loaded >= 1);
      await settle(page);
      assert.ok(near(await centre(page), COLOURS[i]), `export of ${scene}: ${await centre(page)}`);
      assert.deepEqual(page.failures, []);
      await page.close();
    } finally {
      await server.close();
    }
  }
});
