// Hotspots on the panorama, drawn by the markers plugin: image hotspots at ath/atv and polygons
// from their points. Every attribute change re-renders the one hotspot.
import { loadImage } from './loadimage.js';
import { bool, cssColor, num } from './model.js';

const DEG = Math.PI / 180;
const EDGES = {
  lefttop: 'top left', left: 'center left', leftbottom: 'bottom left', top: 'top center', center: 'center center',
  bottom: 'bottom center', righttop: 'top right', right: 'center right', rightbottom: 'bottom right',
};

// Defaults of a polygon hotspot without colours: invisible until hovered, as the editor shows them.
const POLY = {
  fillcolor: '0xFFFFFF', fillalpha: 0, bordercolor: '0xFFFFFF', borderalpha: 0, borderwidth: 0,
  fillalphahover: 0.1, borderwidthhover: 4, borderalphahover: 0.8,
};

export class Hotspots {
  constructor(host, markers) {
    this.host = host;
    this.markers = markers;
    this.rendered = new Map(); // item -> { id, kind }
    this.serial = 0;
    this.sizes = new Map();
    this.hover = null;
    markers.addEventListener('select-marker', (e) => this.event(e.marker, 'onclick'));
    markers.addEventListener('enter-marker', (e) => this.enter(e.marker));
    markers.addEventListener('leave-marker', (e) => this.leave(e.marker));
  }

  itemOf(marker) {
    return marker?.data?.item ?? marker?.config?.data?.item ?? null;
  }

  event(marker, name) {
    const item = this.itemOf(marker);
    if (!item || !bool(this.attr(item, 'enabled'), true)) return;
    const code = this.attr(item, name);
    if (code) this.host.runActions(code, item);
  }

  enter(marker) {
    const item = this.itemOf(marker);
    if (!item) return;
    this.hover = item;
    if (this.isPoly(item)) this.render(item);
    this.event(marker, 'onover');
  }

  leave(marker) {
    const item = this.itemOf(marker);
    if (!item) return;
    if (this.hover === item) this.hover = null;
    if (this.isPoly(item)) this.render(item);
    this.event(marker, 'onout');
  }

  // Attribute with the hotspot's style underneath.
  attr(item, key) {
    const v = item.attrs[key];
    if (v !== undefined) return v;
    return this.host.styleAttr(item.attrs.style, key);
  }

  isPoly(item) {
    return item.points.length >= 3 || /^(ploygonal|polygonal|polygon)$/i.test(item.attrs.type ?? '');
  }

  /** Removes every hotspot from the screen. */
  clear() {
    for (const item of [...this.rendered.keys()]) this.remove(item);
  }

  remove(item) {
    const r = this.rendered.get(item);
    if (!r) return;
    this.rendered.delete(item);
    try {
      this.markers.removeMarker(r.id);
    } catch { /* already gone */ }
  }

  /** Draws (or redraws) one hotspot from its attributes; a hotspot that cannot be drawn is left out. */
  async render(item) {
    try {
      await this.draw(item);
    } catch (err) {
      console.warn(`spheon: hotspot "${item.name}" not shown: ${err.message}`);
    }
  }

  async draw(item) {
    const seq = (item.renderSeq = (item.renderSeq ?? 0) + 1);
    const poly = this.isPoly(item);
    const config = poly ? this.polyConfig(item) : await this.imageConfig(item);
    if (seq !== item.renderSeq) return; // a newer render of this hotspot is under way
    if (!config) {
      this.remove(item);
      return;
    }
    // A marker keeps its kind: a polygon, a screen picture or a plane in the scene.
    const kind = config.polygon ? 'poly' : config.imageLayer ? 'plane' : 'picture';
    let r = this.rendered.get(item);
    if (r && r.kind !== kind) {
      this.remove(item);
      r = null;
    }
    if (!this.host.hotspots.items.includes(item)) return; // removed while its picture loaded
    if (r) {
      config.id = r.id;
      try {
        this.markers.updateMarker(config);
        return;
      } catch {
        this.rendered.delete(item); // no longer in the plugin: added again below
      }
    }
    // Recorded only once added: a marker the plugin refused must not be updated later.
    config.id = `hs${++this.serial}`;
    this.markers.addMarker(config);
    this.rendered.set(item, { id: config.id, kind });
  }

  common(item) {
    const handcursor = bool(this.attr(item, 'handcursor'), true) && bool(this.attr(item, 'enabled'), true);
    return {
      data: { item },
      visible: bool(this.attr(item, 'visible'), true),
      opacity: Math.max(0, Math.min(1, num(this.attr(item, 'alpha'), 1))),
      zIndex: Math.round(num(this.attr(item, 'zorder'), 1)),
      style: { cursor: handcursor ? 'pointer' : 'default', pointerEvents: bool(this.attr(item, 'enabled'), true) ? 'auto' : 'none' },
      hideList: true,
    };
  }

  polyConfig(item) {
    if (item.points.length < 3) return null;
    const hover = this.hover === item;
    const get = (k) => {
      const v = this.attr(item, hover ? `${k}hover` : k);
      if (v !== undefined && v !== '') return v;
      if (hover && POLY[`${k}hover`] !== undefined) return POLY[`${k}hover`];
      const base = this.attr(item, k);
      return base !== undefined && base !== '' ? base : POLY[k];
    };
    return {
      ...this.common(item),
      polygon: item.points.map((p) => [num(p.ath) * DEG, -num(p.atv) * DEG]),
      svgStyle: {
        fill: cssColor(get('fillcolor'), num(get('fillalpha'))),
        stroke: cssColor(get('bordercolor'), num(get('borderalpha'))),
        strokeWidth: `${num(get('borderwidth'))}px`,
      },
    };
  }

  async imageConfig(item) {
    const url = this.attr(item, 'url');
    if (!url) return null;
    const src = this.host.resolve(url, item.base);
    if (/\.(swf|js|xml)$/i.test(src.split(/[?#]/)[0])) return null; // player plugins: nothing to draw
    let size = this.sizes.get(src);
    if (!size) {
      try {
        const img = await loadImage(src);
        size = { width: img.naturalWidth, height: img.naturalHeight };
        this.sizes.set(src, size);
      } catch {
        console.warn(`spheon: hotspot "${item.name}" image not loaded: ${src}`);
        return null;
      }
    }
    const scale = num(this.attr(item, 'scale'), 1) || 1;
    let w = num(this.attr(item, 'width'), size.width) || size.width;
    let h = num(this.attr(item, 'height'), size.height) || size.height;
    if (/^prop$/i.test(this.attr(item, 'width') ?? '')) w = (h * size.width) / size.height;
    if (/^prop$/i.test(this.attr(item, 'height') ?? '')) h = (w * size.height) / size.width;
    const config = {
      ...this.common(item),
      image: src,
      size: { width: Math.max(1, w * scale), height: Math.max(1, h * scale) },
      position: { yaw: num(this.attr(item, 'ath')) * DEG, pitch: -num(this.attr(item, 'atv')) * DEG },
      anchor: EDGES[String(this.attr(item, 'edge') ?? 'center').toLowerCase()] ?? 'center center',
      rotation: num(this.attr(item, 'rotate')) * DEG,
    };
    if (bool(this.attr(item, 'distorted'))) {
      // A distorted hotspot is a picture on a plane in the scene, turned about its own axes by rx
      // (tilt), ry (turn) and rz (roll, with rotate). At a 90° view it covers as much of the view
      // as its pixels would of a 1000 pixels wide one (the renderer's planes are 100 units a
      // pixel at a radius of 10).
      const { image, ...plane } = config;
      return {
        ...plane,
        imageLayer: image,
        size: { width: config.size.width * 2, height: config.size.height * 2 },
        rotation: {
          yaw: num(this.attr(item, 'ry')) * DEG,
          pitch: num(this.attr(item, 'rx')) * DEG,
          roll: (num(this.attr(item, 'rz')) + num(this.attr(item, 'rotate'))) * DEG,
        },
      };
    }
    return config;
  }
}
