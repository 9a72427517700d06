// Blending from one panorama into the next: a still of the last frame lies over the renderer
// while the next panorama loads and fades out once it shows. BLEND(seconds) (or a bare number) is
// the fourth argument of loadpano and loadscene.

/** Seconds of a blend argument: "BLEND(1.5)", "BLEND(1, easeincubic)", "2"; 0 for none. */
export function blendSeconds(text) {
  const s = String(text ?? '').trim();
  const m = /^BLEND\s*\(\s*([0-9.]+)/i.exec(s);
  const n = Number(m ? m[1] : s);
  return Number.isFinite(n) && n > 0 ? Math.min(n, 30) : 0;
}

export class Blend {
  constructor(renderer, parent, before) {
    this.renderer = renderer;
    this.parent = parent;
    this.before = before;
    this.still = null;
    this.seconds = 0;
  }

  /** Freezes what is on screen now; false when there is nothing to freeze. */
  freeze(seconds) {
    this.drop();
    const r = this.renderer;
    const src = r.renderer.domElement;
    if (!src.width || !src.height) return false;
    // The drawing buffer is only readable right after drawing into it.
    r.renderer.render(r.scene, r.camera);
    const still = document.createElement('canvas');
    still.width = src.width;
    still.height = src.height;
    still.className = 'spheon-blend';
    still.getContext('2d').drawImage(src, 0, 0);
    this.parent.insertBefore(still, this.before);
    this.still = still;
    this.seconds = seconds;
    return true;
  }

  /** The next panorama shows: fade the still out. */
  reveal() {
    const still = this.still;
    if (!still) return;
    this.still = null;
    still.style.transition = `opacity ${this.seconds}s linear`;
    // Let the still be drawn at full opacity once before the fade starts.
    requestAnimationFrame(() => requestAnimationFrame(() => { still.style.opacity = '0'; }));
    setTimeout(() => still.remove(), this.seconds * 1000 + 200);
  }

  drop() {
    this.still?.remove();
    this.still = null;
  }
}
