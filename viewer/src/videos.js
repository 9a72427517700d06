// The videos of video hotspots: one <video> per hotspot, made from its videourl and kept while
// the hotspot lives, so that redrawing the hotspot (a changed angle, a changed scale) keeps the
// playing position. A click plays or pauses; loop, volume, muted and pausedonstart come from the
// hotspot, onvideocomplete runs when a video that does not loop has ended. Browsers refuse sound
// before the visitor has touched the page: such a video starts muted and gets its sound with the
// first click, touch or key.
import { bool, num } from './model.js';

export class Videos {
  constructor(host) {
    this.host = host;
    this.players = new Map(); // item -> { url, video, ready, silenced }
    this.touched = false;
    const first = () => {
      this.touched = true;
      for (const [item, p] of this.players) {
        if (p.silenced) {
          p.silenced = false;
          p.video.muted = bool(this.attr(item, 'muted'));
        }
      }
    };
    for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, first, { capture: true, once: true });
  }

  attr(item, key) {
    return this.host.attr(item, key);
  }

  // A video picked in the editor is written as a path of the project, while a URL written by hand
  // is relative to its document: a relative URL is tried against the document first, then against
  // the first document's folder.
  sources(item, url) {
    const own = this.host.host.resolve(url, item.base);
    const fromRoot = this.host.host.resolve(url);
    return own === fromRoot ? [own] : [own, fromRoot];
  }

  /** The hotspot's video with its size once known; null when none of its sources loads. */
  prepare(item) {
    const url = String(this.attr(item, 'videourl') ?? '').trim();
    let p = this.players.get(item);
    if (p && p.url === url) return p.ready;
    this.release(item);
    const video = document.createElement('video');
    video.className = 'spheon-video';
    video.dataset.hotspot = item.name;
    video.playsInline = true;
    video.preload = 'auto';
    video.disablePictureInPicture = true;
    Object.assign(video.style, { display: 'block', objectFit: 'fill', background: 'transparent' });
    p = { url, video, silenced: false, started: false };
    video.addEventListener('ended', () => {
      const code = this.attr(item, 'onvideocomplete');
      if (!video.loop && code && this.players.get(item) === p) this.host.host.runActions(code, item);
    });
    p.ready = this.load(video, this.sources(item, url)).then((ok) => {
      if (!ok) {
        console.warn(`spheon: hotspot "${item.name}" video not loaded: ${url}`);
        return null;
      }
      return { video, width: video.videoWidth || 320, height: video.videoHeight || 180 };
    });
    this.players.set(item, p);
    return p.ready;
  }

  // Tries the sources in turn until one gives the video's size.
  async load(video, sources) {
    for (const src of sources) {
      const ok = await new Promise((resolve) => {
        const done = (result) => {
          video.removeEventListener('loadedmetadata', good);
          video.removeEventListener('error', bad);
          resolve(result);
        };
        const good = () => done(true);
        const bad = () => done(false);
        video.addEventListener('loadedmetadata', good);
        video.addEventListener('error', bad);
        video.src = src;
      });
      if (ok) return true;
    }
    return false;
  }

  /** Applies the hotspot's playing attributes; the first time, starts unless pausedonstart. */
  apply(item) {
    const p = this.players.get(item);
    if (!p) return;
    const { video } = p;
    video.loop = bool(this.attr(item, 'loop'));
    video.volume = Math.max(0, Math.min(1, num(this.attr(item, 'volume'), 1)));
    if (!p.silenced) video.muted = bool(this.attr(item, 'muted'));
    // A hidden video is not heard either.
    if (!bool(this.attr(item, 'visible'), true)) {
      video.pause();
      return;
    }
    if (!p.started) {
      p.started = true;
      if (!bool(this.attr(item, 'pausedonstart'))) this.play(item);
    }
  }

  play(item) {
    const p = this.players.get(item);
    if (!p) return;
    p.video.play()?.catch?.((err) => {
      if (err?.name !== 'NotAllowedError' || this.players.get(item) !== p || p.video.muted) return;
      // Without the visitor's touch only silent videos may play.
      p.silenced = !this.touched;
      p.video.muted = true;
      p.video.play()?.catch?.(() => undefined);
    });
  }

  /** A click on the hotspot: plays a paused or finished video, pauses a playing one. */
  toggle(item) {
    const p = this.players.get(item);
    if (!p) return;
    if (p.video.paused || p.video.ended) this.play(item);
    else p.video.pause();
  }

  isVideo(item) {
    return this.players.has(item);
  }

  /** Stops the hotspot's video and lets go of its file. */
  release(item) {
    const p = this.players.get(item);
    if (!p) return;
    this.players.delete(item);
    p.video.pause();
    p.video.removeAttribute('src');
    p.video.load();
  }
}
