// Reads the image and preview elements of a viewer document into a panorama description.
import { bool, num } from './model.js';
import { resolveUrl } from './urls.js';

const SIDE_NAMES = { left: 'l', front: 'f', right: 'r', back: 'b', up: 'u', down: 'd' };

/** Attributes of an element with lower-case names. */
export function attrsOf(el) {
  const out = {};
  if (!el || !el.attributes) return out;
  for (const a of Array.from(el.attributes)) out[a.name.toLowerCase()] = a.value;
  return out;
}

const children = (el) => Array.from(el?.children ?? []);
const tag = (el) => el.tagName.toLowerCase();

// The URL patterns of one level (or of a non-tiled image): { side letter or "": pattern }.
function levelUrls(el, base, ctx) {
  const urls = {};
  for (const c of children(el)) {
    const t = tag(c);
    const url = attrsOf(c).url;
    if (!url) continue;
    if (t === 'cube') urls.cube = resolveUrl(url, base, ctx);
    else if (SIDE_NAMES[t]) urls[SIDE_NAMES[t]] = resolveUrl(url, base, ctx);
    else if (t === 'sphere' || t === 'cylinder' || t === 'flat') urls[''] = resolveUrl(url, base, ctx);
  }
  return urls;
}

const MAX_LEVEL_TILES = 65536;

function tooManyTiles(level, type) {
  if (level.single || !(level.tilesize > 0)) return false;
  const count = Math.ceil(level.width / level.tilesize) * Math.ceil(level.height / level.tilesize) * (type === 'CUBE' ? 6 : 1);
  if (count <= MAX_LEVEL_TILES) return false;
  console.warn(`spheon: a level of ${level.width} x ${level.height} pixels in tiles of ${level.tilesize} has more than ${MAX_LEVEL_TILES} tiles; left out`);
  return true;
}

/**
 * Panorama description of an image element (and an optional preview element), or null when the
 * image names no picture. URLs are resolved against `base` (the document's folder).
 */
export function describeImage(imageEl, previewEl, base, ctx) {
  if (!imageEl) return null;
  const a = attrsOf(imageEl);
  const levelEls = children(imageEl).filter((c) => tag(c) === 'level');
  let type = String(a.type || '').toUpperCase();
  const guessUrls = levelUrls(levelEls[0] ?? imageEl, base, ctx);
  if (!type) type = guessUrls[''] !== undefined ? 'SPHERE' : 'CUBE';
  // An hfov of at most 1 is no angle but the width of a flat picture in its own units.
  const hfov = a.hfov !== undefined ? num(a.hfov, 0) : null;
  const flat = type !== 'CUBE' && ((hfov > 0 && hfov <= 1) || (type === 'FLAT' && hfov === null));
  if (flat) type = 'FLAT';
  else if (type === 'FLAT') type = 'CYLINDER';
  if (!['CUBE', 'SPHERE', 'CYLINDER', 'FLAT'].includes(type)) type = 'SPHERE';
  const desc = {
    type,
    hfov: type === 'CUBE' ? 360 : flat ? (hfov ?? 1) : num(a.hfov, 360),
    vfov: a.vfov !== undefined ? num(a.vfov, 0) : null,
    voffset: num(a.voffset, 0),
    baseindex: a.baseindex !== undefined ? Math.trunc(num(a.baseindex, 1)) : 1,
    // The frame shown of an image with frames (a 3D object's photos); the tiler numbers them from 1.
    frame: Math.max(1, Math.trunc(num(a.frame, 1))),
    multires: bool(a.multires),
    levels: [],
    preview: null,
  };
  const tilesize = Math.trunc(num(a.tilesize, 0));
  if (levelEls.length) {
    levelEls.forEach((el, i) => {
      const la = attrsOf(el);
      const width = Math.trunc(num(la.tiledimagewidth, 0));
      const height = Math.trunc(num(la.tiledimageheight, width));
      desc.levels.push({
        index: i,
        width,
        height,
        tilesize: Math.trunc(num(la.tilesize, tilesize)),
        single: !(width > 0),
        urls: levelUrls(el, base, ctx),
      });
    });
  } else {
    const width = Math.trunc(num(a.tiledimagewidth, 0));
    const height = Math.trunc(num(a.tiledimageheight, width));
    desc.levels.push({
      index: 0,
      width,
      height,
      tilesize: width > 0 ? tilesize : 0,
      single: !(width > 0 && tilesize > 0),
      urls: levelUrls(imageEl, base, ctx),
    });
  }
  // Largest first, whatever the document order; levels without pictures are dropped, and so are
  // levels of more tiles than any real pyramid has (their grid alone would take minutes).
  desc.levels = desc.levels.filter((l) => Object.keys(l.urls).length > 0 && !tooManyTiles(l, type));
  desc.levels.sort((x, y) => (y.width || 0) - (x.width || 0));
  desc.levels.forEach((l, i) => { l.number = desc.levels.length - i; });
  if (type === 'SPHERE' && desc.vfov === null) {
    const l = desc.levels.find((x) => x.width > 0);
    desc.vfov = desc.hfov >= 360 && (!l || l.width === 2 * l.height) ? 180 : l ? Math.min(180, (desc.hfov * l.height) / l.width) : 180;
  }
  if (type === 'CYLINDER' && desc.vfov === null) {
    const l = desc.levels.find((x) => x.width > 0);
    if (l) desc.vfov = cylinderVfov(l.width, l.height, desc.hfov);
  }
  if (type === 'FLAT' && !(desc.vfov > 0)) {
    const l = desc.levels.find((x) => x.width > 0);
    desc.vfov = l ? (desc.hfov * l.height) / l.width : null;
  }
  if (previewEl) desc.preview = describePreview(previewEl, base, ctx);
  return desc.levels.length || desc.preview ? desc : null;
}

/** Vertical field of view of a cylinder picture of w x h spanning hfov degrees. */
export function cylinderVfov(w, h, hfov) {
  const radius = (w * 360) / hfov / (2 * Math.PI);
  return (2 * Math.atan(h / 2 / radius) * 180) / Math.PI;
}

export function describePreview(el, base, ctx) {
  const a = attrsOf(el);
  if (!a.url) return null;
  const t = String(a.type || '').toUpperCase();
  const kind = t === 'CUBESTRIP' ? 'strip' : t === 'SPHERE' ? 'sphere' : t === 'FLAT' || t === 'CYLINDER' ? 'flat' : 'auto';
  return { url: resolveUrl(a.url, base, ctx), kind };
}
