// Every chip of the code editor's library (appdata/CodeChip.xml), its placeholders filled, runs in
// the viewer without a warning; the chips a tour uses most show their effect. Each chip runs from
// a click, as a visitor's click runs a tour's actions (fullscreen and sound need one).
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { APPDATA_DIR, copyViewer, hostPage, launch, serve, solidPng, tempDir, waitValue, write } from './support.mjs';
import { cubePyramid } from './fixtures.mjs';

let server;
let browser;
let page;

// A quarter second of a quiet tone, 8 kHz mono PCM.
function wav() {
  const n = 2000;
  const b = Buffer.alloc(44 + n * 2);
  b.write('RIFF', 0); b.writeUInt32LE(36 + n * 2, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(8000, 24);
  b.writeUInt32LE(16000, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34); b.write('data', 36); b.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(800 * Math.sin(i / 4)), 44 + i * 2);
  return b;
}

const decode = (s) => s.replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

/** The chips of the library in document order: { caption, syntax }. */
function readChips() {
  const xml = fs.readFileSync(path.join(APPDATA_DIR, 'CodeChip.xml'), 'utf8');
  return [...xml.matchAll(/<item\s+Caption="([^"]*)"\s+Syntax="([^"]*)"\s*\/>/g)].map((m) => ({ caption: decode(m[1]), syntax: decode(m[2]) }));
}

// The editor's comma text: items split at commas and blanks outside double quotes.
function commaItems(text) {
  const items = [];
  let i = 0;
  const blank = (c) => c !== undefined && c.charCodeAt(0) >= 1 && c.charCodeAt(0) <= 32;
  while (blank(text[i])) i++;
  while (i < text.length) {
    let item = '';
    if (text[i] === '"') {
      i++;
      while (i < text.length) {
        if (text[i] === '"' && text[i + 1] === '"') { item += '"'; i += 2; continue; }
        if (text[i] === '"') { i++; break; }
        item += text[i++];
      }
    } else {
      while (i < text.length && !blank(text[i]) && text[i] !== ',') item += text[i++];
    }
    items.push(item);
    while (blank(text[i])) i++;
    if (text[i] === ',') { if (i + 1 === text.length) items.push(''); i++; while (blank(text[i])) i++; }
  }
  return items;
}

/** The chip's code with each {name,kind,default} replaced by fill(name, kind, default). */
function filled(syntax, fill) {
  return syntax.replace(/\{([^{}]*)\}/g, (m, inner) => {
    const [name = '', kind = '', def = ''] = commaItems(inner);
    return fill(name, kind, def);
  });
}

before(async () => {
  const dir = tempDir('codechips');
  copyViewer(dir);
  write(path.join(dir, 'skin/logo.png'), solidPng(60, 30, [255, 0, 0]));
  write(path.join(dir, 'files/hotspot/spot.png'), solidPng(40, 20, [255, 255, 255]));
  write(path.join(dir, 'files/sound/bgm.wav'), wav());
  write(path.join(dir, 'blank.html'), '<!DOCTYPE html><title>blank</title>');
  for (const scene of ['S1', 'S2']) {
    const folder = path.join(dir, 'scene/G1', scene);
    const image = cubePyramid(folder, { sizes: [512], tilesize: 512, tint: scene === 'S2' ? 40 : 0 });
    write(path.join(folder, 'scene.xml'), `<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	${image}
	<hotspot name="spot1" url="%FIRSTXML%/files/hotspot/spot.png" ath="10" atv="0" />
</spheon>`);
  }
  write(path.join(dir, 'tour.xml'), `<spheon onstart="loadpano(%FIRSTXML%/scene/G1/S1/scene.xml,null,MERGE);">
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	<layer name="logo" url="%FIRSTXML%/skin/logo.png" align="lefttop" x="10" y="10" />
	<style name="mystyle" alpha="0.7" />
</spheon>`);
  const runner = `var chipCode = '';
var run = document.createElement('button');
run.id = 'run'; run.textContent = 'run';
run.style.cssText = 'position:absolute;right:0;bottom:0;z-index:1000';
run.onclick = function () { spheon.call(chipCode); };
document.getElementById('pano').appendChild(run);
</script></body>`;
  write(path.join(dir, 'index.html'), hostPage('tour.xml').replace('</script></body>', runner));
  server = await serve(dir);
  browser = await launch();
  page = await browser.page();
  await page.goto(`${server.url}index.html`);
  await waitValue(page, 'ide.loadstate', 'OK');
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const get = (name) => page.evaluate((n) => ORB_GetValue(n), name);
const set = (name, value) => page.evaluate(([n, v]) => ORB_SetValue(n, v), [name, value]);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The viewer's own warnings and errors; the GPU driver's performance notes (a blend reads the last
// frame back) are the browser's, not the viewer's.
const complaint = (l) => /^(warning|error|pageerror)/.test(l) && !/GL Driver Message/.test(l);

async function runChip(code) {
  await page.evaluate((c) => { window.chipCode = c; }, code);
  await page.click('#run');
}

test('every chip of the library runs in the viewer without a warning', async () => {
  const chips = readChips();
  assert.ok(chips.length >= 30, `only ${chips.length} chips`);
  // Scene chips alternate between the two scenes, so each one really switches.
  let sceneTurn = 0;
  const fill = (name, kind, def) => {
    if (kind.toLowerCase() === 'vtscene') return `scene/G1/S${sceneTurn++ % 2 === 0 ? 2 : 1}`;
    if (name.toLowerCase() === 'url') return '%FIRSTXML%/files/sound/bgm.wav';
    if (name === '网址') return `${server.url}blank.html`;
    if (name === '水平角') return '30';
    return def;
  };
  // What the chips a tour needs every day must do, checked right after each ran.
  const effects = {
    '切换场景（淡入过渡）': async () => {
      assert.ok(await page.evaluate(() => !!document.querySelector('.spheon-blend')), 'no blend over the old panorama');
      await waitValue(page, 'ide.loadstate', 'OK');
      assert.match(await get('xml.url'), /scene\/G1\/S2\/scene\.xml$/);
      await page.waitForFunction(() => !document.querySelector('.spheon-blend'), null, { timeout: 5000 });
    },
    '看向（立即）': async () => assert.equal(Number(await get('view.hlookat')), 30),
    '缩放到': async () => page.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.fov')) - 60) < 0.5, null, { timeout: 5000 }),
    '开启自动旋转': async () => {
      await set('autorotate.waittime', '0');
      const h0 = Number(await get('view.hlookat'));
      await pause(400);
      assert.notEqual(Number(await get('view.hlookat')), h0, 'the view did not turn');
    },
    '关闭自动旋转': async () => {
      // The view may still be easing from the last turn: it must come to rest and stay there.
      let h0 = Number(await get('view.hlookat'));
      let still = false;
      for (let i = 0; i < 10 && !still; i++) {
        await pause(300);
        const h = Number(await get('view.hlookat'));
        still = h === h0;
        h0 = h;
      }
      assert.ok(still, 'the view still turns');
      await set('autorotate.waittime', '1.5');
    },
    '切换全屏': async () => {
      await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
      assert.equal(await get('fullscreen'), 'true');
    },
    '退出全屏': async () => page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 }),
    '隐藏图层': async () => {
      assert.equal(await get('layer[logo].visible'), 'false');
      assert.equal(await page.evaluate(() => spheon.viewer.layerView.nodes.get(spheon.viewer.layers.find('logo'))?.el.style.display), 'none');
    },
    '切换图层显示': async () => assert.equal(await get('layer[logo].visible'), 'true'),
    '隐藏热点': async () => assert.equal(await get('hotspot[spot1].visible'), 'false'),
    '播放声音': async () => assert.ok(await page.evaluate(() => spheon.viewer.sounds.playing('bgm')), 'the sound does not play'),
    '暂停声音': async () => assert.ok(await page.evaluate(() => !spheon.viewer.sounds.playing('bgm')), 'the sound still plays'),
    '继续播放': async () => assert.ok(await page.evaluate(() => spheon.viewer.sounds.playing('bgm'))),
    '播放/暂停切换': async () => assert.ok(await page.evaluate(() => !spheon.viewer.sounds.playing('bgm'))),
    '停止全部声音': async () => assert.equal(await page.evaluate(() => spheon.viewer.sounds.items.size), 0),
    '设置变量': async () => assert.equal(await get('myvar'), '1'),
    '复制变量': async () => assert.equal(await get('myvar2'), '1'),
    '轮换取值': async () => assert.equal(await get('mode'), 'a'),
    '拼接文本': async () => assert.equal(await get('mytext'), '你好世界'),
    '如果…否则…': async () => page.waitForFunction(() => Math.abs(Number(ORB_GetValue('view.fov')) - 60) < 0.5, null, { timeout: 5000 }),
    '延时执行': async () => page.waitForFunction(() => document.querySelector('.spheon-text')?.textContent === '时间到', null, { timeout: 3000 }),
  };
  // What a chip's check needs to find before it runs.
  const prepare = {
    '如果…否则…': async () => {
      await page.evaluate(() => ORB_Call('stoptween(view.fov);'));
      await set('view.fov', '80');
    },
  };
  const removals = chips.filter((c) => /^remove/i.test(c.syntax));
  const ordered = [...chips.filter((c) => !removals.includes(c)), ...removals];
  const popups = [];
  page.context().on('page', (p) => popups.push(p));
  for (const chip of ordered) {
    const code = filled(chip.syntax, fill);
    const from = page.consoleLines.length;
    const loads = /loadpano|loadscene/i.test(code);
    if (loads) await set('ide.loadstate', 'Waiting');
    await prepare[chip.caption]?.();
    await runChip(code);
    if (effects[chip.caption]) await effects[chip.caption]();
    else if (loads) await waitValue(page, 'ide.loadstate', 'OK');
    else await pause(60);
    const problems = page.consoleLines.slice(from).filter(complaint);
    assert.deepEqual(problems, [], `${chip.caption}: ${code}`);
  }
  // Delayed calls, tweens and the opened window end without complaint too.
  await pause(1200);
  assert.deepEqual(page.consoleLines.filter(complaint), []);
  assert.ok(popups.some((p) => p.url().endsWith('/blank.html')), 'openurl opened no window');
  assert.equal(await get('layer[logo].visible'), '', 'removelayer left the layer');
});
