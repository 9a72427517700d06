// Video hotspots and scene music as the scene editor writes them into scene documents that a tour
// loads with MERGE: the videos (recorded by the browser from a canvas) flat and on a plane, played
// and paused by clicks; the scene's music at its volume and loops, the tour's music waiting for it.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { FACE_COLOURS, copyViewer, hostPage, launch, near, serve, settle, shot, solidJpeg, tempDir, waitValue, wav, write } from './support.mjs';

let server;
let browser;
const G = 'G20240101120000';
const EVENTS = `<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />`;
const CUBE = '<image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image>';
const CLIP = [200, 30, 160];
const WALL = [30, 90, 220];

// A WebM of about a second of one colour, recorded by the browser from a canvas.
async function recordWebm(page, [r, g, b]) {
  const bytes = await page.evaluate(async (colour) => {
    const canvas = document.createElement('canvas');
    canvas.width = 160;
    canvas.height = 90;
    const g2 = canvas.getContext('2d');
    const recorder = new MediaRecorder(canvas.captureStream(25), { mimeType: 'video/webm;codecs=vp8' });
    const chunks = [];
    recorder.ondataavailable = (e) => chunks.push(e.data);
    const stopped = new Promise((resolve) => { recorder.onstop = resolve; });
    recorder.start();
    const t0 = performance.now();
    await new Promise((resolve) => {
      const frame = () => {
        g2.fillStyle = colour;
        g2.fillRect(0, 0, 160, 90);
        // A moving stroke keeps the encoder writing frames.
        g2.fillStyle = '#000';
        g2.fillRect(((performance.now() - t0) / 8) % 160, 0, 2, 4);
        if (performance.now() - t0 < 1200) requestAnimationFrame(frame);
        else resolve();
      };
      frame();
    });
    recorder.stop();
    await stopped;
    return Array.from(new Uint8Array(await new Blob(chunks).arrayBuffer()));
  }, `rgb(${r},${g},${b})`);
  return Buffer.from(bytes);
}

function scene(dir, name, body, tint = 0) {
  for (const [side, c] of Object.entries(FACE_COLOURS)) {
    write(path.join(dir, 'scene', G, name, 'cube', `cube_${side}.jpg`), solidJpeg(64, 64, c.map((x) => Math.round(x * 0.3) + tint)));
  }
  write(path.join(dir, 'scene', G, name, 'scene.xml'), `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	${CUBE}
	${body}
</spheon>`);
}

before(async () => {
  const dir = tempDir('media');
  copyViewer(dir);
  browser = await launch();
  const recorder = await browser.page();
  write(path.join(dir, 'files/video/clip.webm'), await recordWebm(recorder, CLIP));
  write(path.join(dir, 'files/video/wall.webm'), await recordWebm(recorder, WALL));
  await recorder.close();
  write(path.join(dir, 'files/sound/scene.wav'), wav(0.3));
  write(path.join(dir, 'files/sound/other.wav'), wav(5));
  write(path.join(dir, 'files/sound/tour.wav'), wav(5));
  // The tour of the project root starts at S1; its own music waits while a scene plays music.
  const tour = (name, start, extra = '') => {
    write(path.join(dir, `${name}.xml`), `<?xml version="1.0" encoding="utf-8"?>
<spheon onstart="loadpano(scene/${G}/${start}/scene.xml,null,MERGE);">
	${EVENTS}
	${extra}
</spheon>`);
    write(path.join(dir, `${name}.html`), hostPage(`${name}.xml`));
  };
  tour('videos', 'S1');
  tour('music', 'S3', '<tourmusic Enabled="on" Url="files/sound/tour.wav" Loops="0" />');
  // A picked video is written as a path of the project; the player plugin in url is not loaded.
  scene(dir, 'S1', `<hotspot name="clip" type="Video" url="/%SWFPATH%/plugins/videoplayer.swf" videourl="files/video/clip.webm" ath="-30" atv="0" pausedonstart="true" loop="true" volume="0.4" onclick="inc(clicks);" />
	<hotspot name="wall" type="Video" url="/%SWFPATH%/plugins/videoplayer.swf" videourl="%FIRSTXML%/files/video/wall.webm" ath="30" atv="0" distorted="true" rx="0" ry="-20" rz="0" />`);
  scene(dir, 'S2', '<scenemusic ID="SYSTEMSCENESOUND" Url="%FIRSTXML%/files/sound/other.wav" />', 20);
  scene(dir, 'S3', '<scenemusic ID="SYSTEMSCENESOUND" Enabled="on" Url="%FIRSTXML%/files/sound/scene.wav" Volume="0.3" Loops="2" OnComplete="set(scenedone,yes);" />');
  scene(dir, 'S4', '<scenemusic ID="SYSTEMSCENESOUND" Enabled="on" Url="%FIRSTXML%/files/sound/other.wav" Volume="0.7" Loops="0" />', 40);
  server = await serve(dir);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const box = (p, selector) => p.evaluate((sel) => {
  const r = document.querySelector(sel).getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
}, selector);
const video = (name) => `video.spheon-video[data-hotspot="${name}"]`;

test('video hotspots: the videourl plays flat or on a plane, a click plays and pauses, the next scene stops them', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}videos.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  // Both videos have a picture to show: the paused one its first frame, the other one plays.
  await p.waitForFunction(() => {
    const v = [...document.querySelectorAll('video.spheon-video')];
    return v.length === 2 && v.every((x) => x.readyState >= 2);
  });
  const facts = await p.evaluate(() => [...document.querySelectorAll('video.spheon-video')].map((v) => ({
    name: v.dataset.hotspot, src: v.currentSrc, paused: v.paused, loop: v.loop, volume: v.volume,
    plane: !!v.closest('.psv-marker--css3d'),
  })));
  const clip = facts.find((f) => f.name === 'clip');
  const wall = facts.find((f) => f.name === 'wall');
  assert.match(clip.src, /\/files\/video\/clip\.webm$/, 'a project path is found from the project root');
  assert.deepEqual([clip.paused, clip.loop, clip.volume, clip.plane], [true, true, 0.4, false]);
  assert.equal(wall.plane, true, 'distorted: on a plane in the scene');
  await p.waitForFunction((sel) => !document.querySelector(sel).paused, video('wall'));
  assert.ok(p.consoleLines.every((l) => !/videoplayer\.swf/.test(l)), 'the player plugin is not asked for');

  await settle(p);
  const c = await box(p, video('clip'));
  assert.ok(Math.abs(c.x - (400 - 400 * Math.tan(Math.PI / 6))) < 3 && Math.abs(c.y - 300) < 3 && Math.abs(c.w - 160) < 2, JSON.stringify(c));
  const img = await shot(p);
  assert.ok(near(img.pixel(c.x, c.y + 20), CLIP, 45), `flat video ${img.pixel(c.x, c.y + 20)}`);
  const wx = 400 + 400 * Math.tan(Math.PI / 6);
  assert.ok(near(img.pixel(wx, 300 + 20), WALL, 45), `video on its plane ${img.pixel(wx, 320)}`);

  // A click plays the paused video (with its sound: the click is the visitor's touch); another pauses it.
  await p.mouse.click(c.x, c.y + 20);
  await p.waitForFunction((sel) => {
    const v = document.querySelector(sel);
    return !v.paused && v.currentTime > 0 && ORB_GetValue('clicks') === '1';
  }, video('clip'));
  assert.equal(await p.evaluate((sel) => document.querySelector(sel).muted, video('clip')), false);
  assert.equal(await p.evaluate((sel) => document.querySelector(sel).muted, video('wall')), false, 'the touch gave the playing video its sound');
  await p.waitForTimeout(350);
  await p.mouse.click(c.x, c.y + 20);
  await p.waitForFunction((sel) => document.querySelector(sel).paused && ORB_GetValue('clicks') === '2', video('clip'));

  // Another scene: both videos stop and let go of their files.
  const old = await p.evaluateHandle(() => [...document.querySelectorAll('video.spheon-video')]);
  await p.evaluate(() => ORB_Call(`loadpano(scene/${'G20240101120000'}/S2/scene.xml,null,MERGE);`));
  await p.waitForFunction((vs) => vs.every((v) => !v.isConnected && v.paused && !v.getAttribute('src')), old);
  await p.close();
});

test('scene music plays at its volume and loops while the tour music waits; the next scene brings its own or none', async () => {
  const p = await browser.page();
  await p.goto(`${server.url}music.html`);
  await waitValue(p, 'ide.loadstate', 'OK');
  const state = () => p.evaluate(() => {
    const { sceneMusic, music } = spheon.viewer;
    const of = (m) => (m.audio ? { src: m.audio.src.replace(/^.*\//, ''), paused: m.audio.paused, volume: m.audio.volume } : null);
    return { scene: of(sceneMusic), tour: of(music), played: sceneMusic.played };
  });
  assert.deepEqual(await state(), { scene: null, tour: null, played: 0 }, 'no sound before the first click');
  await p.mouse.click(400, 300);
  await p.waitForFunction(() => spheon.viewer.sceneMusic.audio && !spheon.viewer.sceneMusic.audio.paused);
  let s = await state();
  assert.deepEqual(s.scene, { src: 'scene.wav', paused: false, volume: 0.3 });
  assert.equal(s.tour.paused, true, 'the tour music waits');
  // Two loops of the scene's music, then its OnComplete, and the tour music goes on.
  await waitValue(p, 'scenedone', 'yes');
  assert.equal((await state()).played, 2);
  await p.waitForFunction(() => !spheon.viewer.music.audio.paused);

  // The next scene's own music replaces it, and stops the tour music again.
  await p.evaluate(() => ORB_Call(`loadpano(%FIRSTXML%/scene/${'G20240101120000'}/S4/scene.xml,null,MERGE);`));
  await p.waitForFunction(() => /other\.wav$/.test(spheon.viewer.sceneMusic.audio?.src ?? '') && !spheon.viewer.sceneMusic.audio.paused);
  s = await state();
  assert.deepEqual([s.scene.volume, s.tour.paused], [0.7, true]);
  // A scene whose music is not switched on has none: the tour music is heard again.
  await p.evaluate(() => ORB_Call(`loadpano(%FIRSTXML%/scene/${'G20240101120000'}/S2/scene.xml,null,MERGE);`));
  await p.waitForFunction(() => spheon.viewer.sceneMusic.audio === null && !spheon.viewer.music.audio.paused);
  // Switched on through the bridge, it plays at once.
  await p.evaluate(() => ORB_SetValue('scenemusic.enabled', 'on'));
  await p.waitForFunction(() => /other\.wav$/.test(spheon.viewer.sceneMusic.audio?.src ?? '') && !spheon.viewer.sceneMusic.audio.paused && spheon.viewer.music.audio.paused);
  await p.close();
});
