// Hotspots on the panorama, drawn by the markers plugin: image hotspots at ath/atv (the part of
// the picture that crop names, onovercrop while the pointer is over it), video hotspots and
// polygons from their points. Every attribute change re-renders the one hotspot.
import { loadImage } from './loadimage.js';
import { bool, cssColor, num } from './model.js';
import { Videos } from './videos.js';

const DEG = Math.PI / 180;
const EDGES = {
  lefttop: 'top left', left: 'center left', leftbottom: 'bottom left', top: 'top center', center: 'center center',
  bottom: 'bottom center', righttop: 'top right', right: 'center right', rightbottom: 'bottom right',
};

// Defaults of a polygon hotspot without colours: invisible until hovered, then a faint white
// with a white border, as the editor shows them.
const POLY = {
  fillcolor: '0xFFFFFF', fillalpha: 0, bordercolor: '0xFFFFFF', borderalpha: 0, borderwidth: 0,
  fillcolorhover: '0xFFFFFF', fillalphahover: 0.1, bordercolorhover: '0xFFFFFF', borderwidthhover: 4,
  borderalphahover: 0.8,
};
// onhover runs again at this interval while the pointer stays over a hotspot.
const HOVER_MS = 100;

export class Hotspots {
  constructor(host, markers) {
    this.host = host;
    this.markers = markers;
    this.rendered = new Map(); // item -> { id, kind }
    this.serial = 0;
    this.sizes = new Map();
    this.crops = new Map(); // "url|crop" -> promise of { url, width, height }
    this.hover = null;
    this.videos = new Videos(this);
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
    if (name === 'onclick' && this.videos.isVideo(item)) this.videos.toggle(item);
    const code = this.attr(item, name);
    if (code) this.host.runActions(code, item);
  }

  // Whether the pointer changes how a hotspot looks.
  changesOnHover(item) {
    return this.isPoly(item) || !!this.attr(item, 'onovercrop');
  }

  enter(marker) {
    const item = this.itemOf(marker);
    if (!item) return;
    this.stopHover();
    this.hover = item;
    if (this.changesOnHover(item)) this.render(item);
    this.event(marker, 'onover');
    if (this.attr(item, 'onhover')) {
      this.event(marker, 'onhover');
      this.hoverTimer = setInterval(() => {
        if (this.hover === item) this.event(marker, 'onhover');
      }, HOVER_MS);
    }
  }

  leave(marker) {
    const item = this.itemOf(marker);
    if (!item) return;
    if (this.hover === item) {
      this.hover = null;
      this.stopHover();
      this.host.hideText(item);
    }
    if (this.changesOnHover(item)) this.render(item);
    this.event(marker, 'onout');
  }

  stopHover() {
    clearInterval(this.hoverTimer);
    this.hoverTimer = null;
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

  /** Takes a hotspot off the screen for good (its video stops). */
  remove(item) {
    if (this.hover === item) {
      this.hover = null;
      this.stopHover();
    }
    this.videos.release(item);
    this.dropMarker(item);
  }

  dropMarker(item) {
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
    const video = !poly && this.isVideo(item);
    if (!video) this.videos.release(item);
    const config = poly ? this.polyConfig(item) : video ? await this.videoConfig(item) : await this.imageConfig(item);
    if (seq !== item.renderSeq) return; // a newer render of this hotspot is under way
    if (!config) {
      this.remove(item);
      return;
    }
    // A marker keeps its kind: a polygon, a screen picture or a plane in the scene, a video on
    // the screen or on a plane.
    const kind = config.polygon ? 'poly' : config.imageLayer ? 'plane' : config.elementLayer ? 'videoplane' : config.element ? 'video' : 'picture';
    let r = this.rendered.get(item);
    if (r && r.kind !== kind) {
      this.dropMarker(item);
      r = null;
    }
    if (!this.host.hotspots.items.includes(item)) return; // removed while its picture loaded
    if (r) {
      config.id = r.id;
      try {
        this.markers.updateMarker(config);
        if (video) this.videos.apply(item);
        return;
      } catch {
        this.rendered.delete(item); // no longer in the plugin: added again below
      }
    }
    // Recorded only once added: a marker the plugin refused must not be updated later.
    config.id = `hs${++this.serial}`;
    this.markers.addMarker(config);
    this.rendered.set(item, { id: config.id, kind });
    if (video) this.videos.apply(item);
  }

  // A video hotspot plays its videourl; its url names a player of another runtime, which has
  // nothing to show here. Without a videourl it is drawn from url like a picture.
  isVideo(item) {
    return /^video$/i.test(this.attr(item, 'type') ?? '') && !!String(this.attr(item, 'videourl') ?? '').trim();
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

  // Width and height of a hotspot from its attributes and its picture's size, before scale.
  measure(item, size) {
    let w = num(this.attr(item, 'width'), size.width) || size.width;
    let h = num(this.attr(item, 'height'), size.height) || size.height;
    if (/^prop$/i.test(this.attr(item, 'width') ?? '')) w = (h * size.width) / size.height;
    if (/^prop$/i.test(this.attr(item, 'height') ?? '')) h = (w * size.height) / size.width;
    const scale = num(this.attr(item, 'scale'), 1) || 1;
    return { width: Math.max(1, w * scale), height: Math.max(1, h * scale) };
  }

  placement(item) {
    return {
      position: { yaw: num(this.attr(item, 'ath')) * DEG, pitch: -num(this.attr(item, 'atv')) * DEG },
      anchor: EDGES[String(this.attr(item, 'edge') ?? 'center').toLowerCase()] ?? 'center center',
    };
  }

  // rx (tilt), ry (turn) and rz (roll, with rotate) of a hotspot on a plane in the scene.
  planeRotation(item) {
    return {
      yaw: num(this.attr(item, 'ry')) * DEG,
      pitch: num(this.attr(item, 'rx')) * DEG,
      roll: (num(this.attr(item, 'rz')) + num(this.attr(item, 'rotate'))) * DEG,
    };
  }

  async videoConfig(item) {
    const ready = await this.videos.prepare(item);
    if (!ready) return null;
    const size = this.measure(item, ready);
    const { video } = ready;
    const base = { ...this.common(item), ...this.placement(item) };
    if (bool(this.attr(item, 'distorted'))) {
      // On a plane in the scene, as large as a distorted picture of its pixels (the plane's
      // element is laid out at ten times the renderer's sphere radius, a pixel a unit).
      video.style.width = `${size.width * 2}px`;
      video.style.height = `${size.height * 2}px`;
      return { ...base, elementLayer: video, rotation: this.planeRotation(item) };
    }
    video.style.width = `${size.width}px`;
    video.style.height = `${size.height}px`;
    return { ...base, element: video, size, rotation: num(this.attr(item, 'rotate')) * DEG };
  }

  // The picture of a hotspot: its url, or the part of it that "x|y|w|h" names.
  async picture(item, src) {
    let size = this.sizes.get(src);
    if (!size) {
      const img = await loadImage(src);
      size = { width: img.naturalWidth, height: img.naturalHeight, img };
      this.sizes.set(src, size);
    }
    const crop = String((this.hover === item && this.attr(item, 'onovercrop')) || this.attr(item, 'crop') || '').split('|').map((x) => num(x, NaN));
    if (crop.length !== 4 || !crop.every(Number.isFinite) || crop[2] <= 0 || crop[3] <= 0) return { url: src, ...size };
    const key = `${src}|${crop.join('|')}`;
    if (!this.crops.has(key)) this.crops.set(key, this.cut(src, size, crop));
    return this.crops.get(key);
  }

  async cut(src, size, [x, y, w, h]) {
    const img = size.img ?? (await loadImage(src));
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(w);
    canvas.height = Math.round(h);
    canvas.getContext('2d').drawImage(img, x, y, w, h, 0, 0, w, h);
    try {
      return { url: canvas.toDataURL('image/png'), width: w, height: h };
    } catch {
      // A picture of another origin that does not allow its pixels to be read is shown whole.
      console.warn(`spheon: ${src} cannot be cropped here; shown whole`);
      return { url: src, width: size.width, height: size.height };
    }
  }

  async imageConfig(item) {
    const url = this.attr(item, 'url');
    if (!url) return null;
    const src = this.host.resolve(url, item.base);
    if (/\.(swf|js|xml)$/i.test(src.split(/[?#]/)[0])) return null; // player plugins: nothing to draw
    let pic;
    try {
      pic = await this.picture(item, src);
    } catch {
      console.warn(`spheon: hotspot "${item.name}" image not loaded: ${src}`);
      return null;
    }
    const size = this.measure(item, pic);
    const config = {
      ...this.common(item),
      ...this.placement(item),
      image: pic.url,
      size,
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
        size: { width: size.width * 2, height: size.height * 2 },
        rotation: this.planeRotation(item),
      };
    }
    return config;
  }
}
