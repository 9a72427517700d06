// Screen-space layers and plugins: pictures, containers and texts placed by align, x, y, edge,
// width, height and scale, nested through "parent", with their mouse actions and the crops they
// show while hovered or pressed. One element per item.
import { bool, cssColor, num } from './model.js';

const H = { left: 0, center: 0.5, right: 1 };
const V = { top: 0, center: 0.5, bottom: 1 };

/** Splits an align or edge word ("lefttop", "bottom", "center") into fractions of the box. */
export function anchorOf(word) {
  const w = String(word || 'lefttop').toLowerCase();
  const h = w.includes('left') ? 'left' : w.includes('right') ? 'right' : 'center';
  const v = w.includes('top') ? 'top' : w.includes('bottom') ? 'bottom' : 'center';
  return { fx: H[h], fy: V[v] };
}

// Repeats of onhover while the pointer rests on a layer.
const HOVER_MS = 100;

// A length of "120", "50%" or "prop" against a reference size.
function length(value, ref) {
  const s = String(value ?? '').trim();
  if (s === '' || /^prop$/i.test(s)) return null;
  if (s.endsWith('%')) return (num(s.slice(0, -1)) / 100) * ref;
  return num(s);
}

export class Layers {
  constructor(host, root) {
    this.host = host;
    this.root = root;
    this.nodes = new Map(); // item -> { el, url, size }
  }

  attr(item, key) {
    const v = item.attrs[key];
    if (v !== undefined) return v;
    return this.host.styleAttr(item.attrs.style, key);
  }

  clear() {
    for (const item of [...this.nodes.keys()]) this.remove(item);
  }

  remove(item) {
    const n = this.nodes.get(item);
    if (!n) return;
    clearInterval(n.hoverTimer);
    n.el.remove();
    this.nodes.delete(item);
  }

  node(item) {
    let n = this.nodes.get(item);
    if (n) return n;
    const el = document.createElement('div');
    el.className = 'spheon-layer';
    el.dataset.name = item.name;
    n = { el, url: null, size: null, hover: false, down: false, hoverTimer: 0 };
    const run = (name) => {
      if (!bool(this.attr(item, 'enabled'), true)) return;
      const code = this.attr(item, name);
      if (code) this.host.runActions(code, item);
    };
    // The hover and press crops follow the pointer; a layer whose crop is the same either way is
    // not laid out again.
    const pointer = (hover, down) => {
      const before = this.cropOf(item, n);
      n.hover = hover;
      n.down = down;
      if (this.cropOf(item, n) !== before && this.nodes.get(item) === n) this.render(item);
    };
    el.addEventListener('click', (e) => {
      e.stopPropagation();
      run('onclick');
    });
    el.addEventListener('mouseenter', () => {
      pointer(true, n.down);
      run('onover');
      run('onhover');
      clearInterval(n.hoverTimer);
      // A layer removed or hidden under the pointer hears no mouseleave: its repeats end too.
      n.hoverTimer = setInterval(() => (this.nodes.get(item) === n && n.el.getClientRects().length ? run('onhover') : clearInterval(n.hoverTimer)), HOVER_MS);
    });
    el.addEventListener('mouseleave', () => {
      clearInterval(n.hoverTimer);
      pointer(false, false);
      run('onout');
    });
    el.addEventListener('mousedown', (e) => {
      e.stopPropagation();
      pointer(n.hover, true);
      run('ondown');
    });
    el.addEventListener('mouseup', () => {
      pointer(n.hover, false);
      run('onup');
    });
    // Keep drags that start on a layer from turning the panorama.
    el.addEventListener('pointerdown', (e) => { if (bool(this.attr(item, 'capture'), true)) e.stopPropagation(); });
    this.nodes.set(item, n);
    return n;
  }

  // The crop shown now: ondowncrop while pressed, onovercrop while hovered, else crop.
  cropOf(item, n) {
    const pick = (key) => String(this.attr(item, key) ?? '').trim();
    return (n.down && pick('ondowncrop')) || (n.hover && pick('onovercrop')) || pick('crop');
  }

  /** Lays out every layer again (after a resize or a change of a parent). */
  renderAll() {
    for (const item of this.host.layers.items) this.render(item);
  }

  render(item) {
    const n = this.node(item);
    const parentName = this.attr(item, 'parent');
    const parentItem = parentName ? this.host.layers.find(parentName) : null;
    const parentEl = parentItem && parentItem !== item ? this.node(parentItem).el : this.root;
    if (n.el.parentNode !== parentEl) parentEl.appendChild(n.el);
    const url = this.attr(item, 'url');
    const src = url ? this.host.resolve(url, item.base) : '';
    const picture = src && !/\.(swf|js|xml)$/i.test(src.split(/[?#]/)[0]);
    if (picture && n.url !== src) {
      n.url = src;
      n.size = null;
      const img = new Image();
      img.onload = () => {
        if (n.url !== src) return;
        n.size = { width: img.naturalWidth, height: img.naturalHeight };
        this.render(item);
        for (const child of this.host.layers.items) if ((this.attr(child, 'parent') || '').toLowerCase() === item.name.toLowerCase()) this.render(child);
      };
      img.onerror = () => console.warn(`spheon: layer "${item.name}" image not loaded: ${src}`);
      img.src = src;
    }
    if (!picture) {
      n.url = null;
      n.size = null;
    }
    this.place(item, n, parentEl);
  }

  place(item, n, parentEl) {
    const el = n.el;
    const pw = parentEl === this.root ? this.root.clientWidth : parentEl.offsetWidth;
    const ph = parentEl === this.root ? this.root.clientHeight : parentEl.offsetHeight;
    const crop = this.cropOf(item, n).split('|').map((x) => num(x));
    const visible = bool(this.attr(item, 'visible'), true);
    const alpha = num(this.attr(item, 'alpha'), 1);
    // Shown before a text is measured: a hidden element has no size.
    el.style.display = visible && !(bool(this.attr(item, 'autoalpha')) && alpha <= 0) ? 'block' : 'none';
    let w = length(this.attr(item, 'width'), pw);
    let h = length(this.attr(item, 'height'), ph);
    const text = this.text(item, el, w);
    const natural = crop.length === 4 && crop[2] > 0 ? { width: crop[2], height: crop[3] } : n.size ?? text ?? { width: 0, height: 0 };
    if (w === null && h === null) { w = natural.width; h = natural.height; }
    else if (w === null) w = natural.height ? (h * natural.width) / natural.height : h;
    else if (h === null) h = natural.width ? (w * natural.height) / natural.width : w;
    const scale = num(this.attr(item, 'scale'), 1);
    const align = anchorOf(this.attr(item, 'align'));
    const edge = anchorOf(this.attr(item, 'edge') || this.attr(item, 'align'));
    // x and y move inwards from the aligned side, rightwards and downwards from a centre.
    const x = length(this.attr(item, 'x'), pw) ?? 0;
    const y = length(this.attr(item, 'y'), ph) ?? 0;
    const ox = length(this.attr(item, 'ox'), w) ?? 0;
    const oy = length(this.attr(item, 'oy'), h) ?? 0;
    const sx = align.fx === 1 ? -1 : 1;
    const sy = align.fy === 1 ? -1 : 1;
    // Scaled about its edge point, which therefore stays where align, x and y put it.
    const left = align.fx * pw + sx * x - edge.fx * w + ox;
    const top = align.fy * ph + sy * y - edge.fy * h + oy;
    Object.assign(el.style, {
      position: 'absolute',
      left: `${left}px`,
      top: `${top}px`,
      width: `${w}px`,
      height: `${h}px`,
      transform: `rotate(${num(this.attr(item, 'rotate'))}deg) scale(${scale})`,
      transformOrigin: `${edge.fx * 100}% ${edge.fy * 100}%`,
      opacity: String(Math.max(0, Math.min(1, alpha))),
      zIndex: String(Math.round(num(this.attr(item, 'zorder'), 0))),
      cursor: bool(this.attr(item, 'handcursor'), true) && this.attr(item, 'onclick') ? 'pointer' : 'default',
      pointerEvents: bool(this.attr(item, 'enabled'), true) ? 'auto' : 'none',
      backgroundImage: n.url ? `url("${n.url}")` : 'none',
      backgroundRepeat: 'no-repeat',
      backgroundColor: (this.attr(item, 'type') || '').toLowerCase() === 'container' ? cssColor(this.attr(item, 'bgcolor') || '0x000000', num(this.attr(item, 'bgalpha'), 0)) : 'transparent',
      overflow: bool(this.attr(item, 'maskchildren')) ? 'hidden' : 'visible',
      // A CSS border ("2px solid #fff") drawn inside the layer's box.
      border: String(this.attr(item, 'jsborder') ?? '').trim() || 'none',
      boxSizing: 'border-box',
      // INVERT keeps a crosshair visible over light and dark parts alike.
      mixBlendMode: /^invert$/i.test(this.attr(item, 'blendmode') ?? '') ? 'difference' : 'normal',
    });
    if (n.size && crop.length === 4 && crop[2] > 0) {
      const kx = w / crop[2];
      const ky = h / crop[3];
      el.style.backgroundSize = `${n.size.width * kx}px ${n.size.height * ky}px`;
      el.style.backgroundPosition = `${-crop[0] * kx}px ${-crop[1] * ky}px`;
    } else {
      el.style.backgroundSize = '100% 100%';
      el.style.backgroundPosition = '0 0';
    }
  }

  // Text layers show their "html" as plain text (never as markup) in a span of their own, in the
  // look of their "css" declarations. Without a width the layer takes the text's size (returned
  // here); with one, the text wraps in it and gives the height.
  text(item, el, width) {
    const html = this.attr(item, 'html');
    let span = el.querySelector(':scope > .spheon-text-content');
    if (html === undefined) {
      span?.remove();
      return null;
    }
    if (!span) {
      span = document.createElement('span');
      span.className = 'spheon-text-content';
      el.prepend(span);
    }
    if (span.textContent !== html) span.textContent = html;
    const css = String(this.attr(item, 'css') ?? '');
    if (span.dataset.css !== css) {
      span.style.cssText = css;
      span.dataset.css = css;
    }
    Object.assign(span.style, {
      display: width === null ? 'inline-block' : 'block',
      whiteSpace: width === null ? 'pre' : 'pre-wrap',
      boxSizing: 'border-box',
      width: width === null ? '' : `${width}px`,
    });
    return { width: span.offsetWidth, height: span.offsetHeight };
  }
}
