// Tile adapter for the renderer: shows our pyramids (any level size, smaller edge tiles, cube,
// sphere and cylinder) as one mesh per tile at its exact extent. The preview is drawn first and
// stays underneath; only tiles in view are loaded, nearest the view centre first; tiles of the
// level in use replace coarser ones, and tiles out of view are released beyond a small budget.
import { AbstractAdapter } from '@photo-sphere-viewer/core';
import { Box3, BufferGeometry, DoubleSide, Float32BufferAttribute, Frustum, Group, LinearFilter, LinearMipmapLinearFilter, Matrix4, Mesh, MeshBasicMaterial, Plane, Texture, Vector3 } from 'three';
import { boxSpan, clipTriangles } from './clip.js';
import { chooseLevel, levelDensity, screenDensity, tileGrid } from './levels.js';
import { expandTileUrl } from './urls.js';
import { CUBE_SIDES, cubeTile, cylinderTile, flatTile, sphereTile } from './geometry.js';
import { cylinderVfov } from './image.js';
import { loadImage } from './loadimage.js';

const DEG = Math.PI / 180;
const MAX_PARALLEL = 6;
const PREVIEW_ORDER = 1;

function makeTexture(source, maxSize) {
  let src = source;
  const w = source.naturalWidth || source.width;
  const h = source.naturalHeight || source.height;
  if (w > maxSize || h > maxSize) {
    const k = maxSize / Math.max(w, h);
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.floor(w * k));
    canvas.height = Math.max(1, Math.floor(h * k));
    canvas.getContext('2d').drawImage(source, 0, 0, canvas.width, canvas.height);
    src = canvas;
  }
  const t = new Texture(src);
  t.generateMipmaps = true;
  t.minFilter = LinearMipmapLinearFilter;
  t.magFilter = LinearFilter;
  t.anisotropy = 4;
  t.needsUpdate = true;
  return t;
}

function tileMesh(geometry, texture, order) {
  const material = new MeshBasicMaterial({ map: texture, side: DoubleSide, depthTest: false, depthWrite: false });
  const mesh = new Mesh(geometry, material);
  mesh.renderOrder = order;
  mesh.frustumCulled = false;
  return mesh;
}

function disposeMesh(mesh) {
  if (mesh.userData.full && mesh.userData.full !== mesh.geometry) mesh.userData.full.dispose();
  mesh.geometry.dispose();
  mesh.material.map?.dispose();
  mesh.material.dispose();
}

// Shows only the part of a mesh beyond the plane (in the mesh's coordinates; see clip.js): the
// whole geometry, none of it, or a cut copy made again whenever the plane moves.
function keepInFront(mesh, plane) {
  const full = mesh.userData.full ?? mesh.geometry;
  mesh.userData.full = full;
  const n = plane.normal.toArray();
  const c = plane.constant;
  const { lo, hi } = boxSpan({ min: full.boundingBox.min.toArray(), max: full.boundingBox.max.toArray() }, n, c);
  let next = full;
  if (lo < 0 && hi > 0) {
    const cut = mesh.userData.cut;
    if (cut && cut.n.every((x, k) => x === n[k]) && cut.c === c) return;
    const g = new BufferGeometry();
    const part = clipTriangles(full.attributes.position.array, full.attributes.uv.array, full.index?.array, n, c);
    g.setAttribute('position', new Float32BufferAttribute(part.positions, 3));
    g.setAttribute('uv', new Float32BufferAttribute(part.uvs, 2));
    mesh.userData.cut = { n, c };
    next = g;
  } else {
    mesh.userData.cut = null;
  }
  if (mesh.geometry !== full && mesh.geometry !== next) mesh.geometry.dispose();
  mesh.geometry = next;
  mesh.visible = hi > 0;
}

/** One panorama on screen: its levels, the preview, the tiles in memory and the load queue. */
class PanoState {
  constructor(adapter, pano) {
    this.adapter = adapter;
    this.pano = pano;
    this.group = null;
    this.tiles = new Map();
    this.loading = 0;
    this.disposed = false;
    this.abort = new AbortController();
    this.levelIndex = -1;
    this.firstSharp = false;
    this.stats = { requested: 0, loaded: 0, failed: 0, released: 0 };
    this.previewMeshes = [];
    this.levels = pano.levels.map((l) => ({ ...l, density: levelDensity(pano.type, l, pano.hfov) }));
    this.failedAll = false;
  }

  // Angular extent of the panorama for spheres and cylinders (radians); for flat pictures their
  // extent in units of their width.
  extent(level) {
    const p = this.pano;
    if (p.type === 'FLAT') {
      const hfov = p.hfov || 1;
      const vfov = p.vfov > 0 ? p.vfov : level && level.width > 0 ? (hfov * level.height) / level.width : hfov;
      return { hfov, vfov, voffset: p.voffset || 0 };
    }
    const hfov = (p.hfov || 360) * DEG;
    let vfov = p.vfov;
    if ((vfov === null || vfov === undefined) && level && level.width > 0) {
      vfov = p.type === 'CYLINDER' ? cylinderVfov(level.width, level.height, p.hfov) : Math.min(180, (p.hfov * level.height) / level.width);
    }
    if (vfov === null || vfov === undefined) vfov = p.type === 'CYLINDER' ? 90 : 180;
    return { hfov, vfov: vfov * DEG, voffset: (p.voffset || 0) * DEG };
  }

  // Geometry of a tile rectangle given in fractions of the level (x right, y down).
  geometry(side, fx0, fy0, fx1, fy1, level, kind = this.pano.type) {
    if (kind === 'CUBE') return cubeTile(side, fx0, fy0, fx1, fy1);
    const e = this.extent(level);
    if (kind === 'FLAT') {
      const top = e.voffset - e.vfov / 2;
      return flatTile(-e.hfov / 2 + e.hfov * fx0, top + e.vfov * fy0, -e.hfov / 2 + e.hfov * fx1, top + e.vfov * fy1);
    }
    if (kind === 'SPHERE') {
      const top = e.vfov / 2 - e.voffset;
      return sphereTile(-e.hfov / 2 + e.hfov * fx0, -e.hfov / 2 + e.hfov * fx1, top - e.vfov * fy0, top - e.vfov * fy1);
    }
    // Cylinder: heights on a unit-radius wall; voffset moves the horizon within the picture.
    const half = Math.tan(Math.min(e.vfov, 179 * DEG) / 2);
    const shift = Math.tan(e.voffset);
    const h0 = half - 2 * half * fy0 - shift;
    const h1 = half - 2 * half * fy1 - shift;
    const far = Math.sqrt(1 + Math.max(Math.abs(half - shift), Math.abs(half + shift)) ** 2);
    return cylinderTile(-e.hfov / 2 + e.hfov * fx0, -e.hfov / 2 + e.hfov * fx1, h0, h1, Math.min(8, 15 / far));
  }

  sides() {
    return this.pano.type === 'CUBE' ? CUBE_SIDES : [''];
  }

  urlOf(level, side, col, row) {
    const pattern = level.urls[side] ?? level.urls.cube ?? level.urls[''];
    if (!pattern) return null;
    return expandTileUrl(pattern, { side, level: level.number, frame: this.pano.frame, col, row, baseindex: this.pano.baseindex });
  }

  // Every tile of a level with its key, URL and bounding box (built once per level).
  tilesOf(li) {
    const level = this.levels[li];
    if (level.grid) return level.grid;
    const list = [];
    for (const side of this.sides()) {
      const rects = level.single ? [{ col: 0, row: 0, x0: 0, y0: 0, x1: 1, y1: 1 }] : tileGrid(level.width, level.height, level.tilesize).tiles;
      const w = level.single ? 1 : level.width;
      const h = level.single ? 1 : level.height;
      for (const r of rects) {
        const fr = [r.x0 / w, r.y0 / h, r.x1 / w, r.y1 / h];
        const box = this.boxOf(side, fr, level);
        list.push({ key: `${li}/${side}/${r.col}/${r.row}`, li, side, col: r.col, row: r.row, fr, box, url: this.urlOf(level, side, r.col, r.row) });
      }
    }
    level.grid = list;
    return list;
  }

  boxOf(side, fr, level) {
    // Single pictures of unknown size get their real extent once loaded; a box of the whole
    // panorama keeps them "in view" meanwhile.
    const g = this.geometry(side, fr[0], fr[1], fr[2], fr[3], level);
    const box = g.boundingBox.clone();
    const centre = new Vector3();
    box.getCenter(centre);
    g.dispose();
    return { box, centre: centre.normalize() };
  }

  // Called before each frame is drawn: nothing of the panorama may reach behind the near plane.
  clipTo(camera) {
    if (!this.group) return;
    const forward = camera.getWorldDirection(new Vector3());
    const point = new Vector3().setFromMatrixPosition(camera.matrixWorld).addScaledVector(forward, camera.near);
    const plane = new Plane().setFromNormalAndCoplanarPoint(forward, point);
    plane.applyMatrix4(new Matrix4().copy(this.group.matrixWorld).invert());
    for (const mesh of this.group.children) if (mesh.isMesh) keepInFront(mesh, plane);
  }

  attach(group) {
    this.group = group;
    for (const m of this.previewMeshes) group.add(m);
  }

  // Preview: a cube strip (one face wide, six high: l f r b u d), a small sphere or a flat picture.
  async loadPreview() {
    const pv = this.pano.preview;
    if (!pv) return;
    let img;
    try {
      img = await loadImage(pv.url, this.abort.signal);
    } catch (err) {
      console.warn(`spheon: preview not loaded: ${err.message}`);
      return;
    }
    const w = img.naturalWidth;
    const h = img.naturalHeight;
    let kind = pv.kind;
    if (kind === 'auto') kind = h === 6 * w ? 'strip' : this.pano.type === 'CYLINDER' || this.pano.type === 'FLAT' ? 'flat' : 'sphere';
    const max = this.adapter.maxTextureSize();
    if (kind === 'strip') {
      CUBE_SIDES.forEach((side, i) => {
        const canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = w;
        canvas.getContext('2d').drawImage(img, 0, i * w, w, w, 0, 0, w, w);
        this.previewMeshes.push(tileMesh(cubeTile(side, 0, 0, 1, 1), makeTexture(canvas, max), PREVIEW_ORDER));
      });
    } else if (kind === 'sphere') {
      const g = this.pano.type === 'SPHERE' ? this.geometry('', 0, 0, 1, 1, this.levels[0]) : sphereTile(-Math.PI, Math.PI, Math.PI / 2, -Math.PI / 2);
      this.previewMeshes.push(tileMesh(g, makeTexture(img, max), PREVIEW_ORDER));
    } else {
      const g = this.geometry('', 0, 0, 1, 1, this.levels[0] ?? { width: w, height: h });
      this.previewMeshes.push(tileMesh(g, makeTexture(img, max), PREVIEW_ORDER));
    }
  }

  // Decides the level, requests visible tiles nearest the centre first and releases old ones.
  update() {
    if (this.disposed || !this.group || !this.levels.length) return;
    const v = this.adapter.viewer;
    const camera = v.renderer.camera;
    camera.updateMatrixWorld();
    const frustum = new Frustum().setFromProjectionMatrix(new Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse));
    const need = screenDensity(v.state.size.width || 1, v.state.hFov || 90, window.devicePixelRatio || 1);
    const li = chooseLevel(this.levels, need);
    this.levelIndex = li;
    const world = this.group.matrixWorld;
    const look = new Vector3().copy(v.state.direction).normalize();
    const box = new Box3();
    const visible = [];
    for (const t of this.tilesOf(li)) {
      box.copy(t.box.box).applyMatrix4(world);
      if (frustum.intersectsBox(box)) visible.push(t);
    }
    const now = performance.now();
    const visibleKeys = new Set(visible.map((t) => t.key));
    for (const t of visible) {
      const have = this.tiles.get(t.key);
      if (have) have.seen = now;
    }
    // Keep other levels' tiles that are in view while the current level is incomplete.
    for (const tile of this.tiles.values()) {
      if (tile.li !== li && tile.state === 'ready') {
        box.copy(tile.box.box).applyMatrix4(world);
        if (frustum.intersectsBox(box)) tile.seen = now;
      }
    }
    const missing = visible.filter((t) => !this.tiles.has(t.key));
    const centre = new Vector3();
    missing.sort((a, b) => centre.copy(b.box.centre).dot(look) - centre.copy(a.box.centre).dot(look));
    // Queued tiles that left the view are dropped before they start.
    for (const [key, tile] of this.tiles) {
      if (tile.state === 'queued' && !visibleKeys.has(key)) this.tiles.delete(key);
    }
    for (const t of missing) this.tiles.set(t.key, { ...t, state: 'queued', seen: now, mesh: null });
    this.queue = [...this.tiles.values()].filter((t) => t.state === 'queued');
    this.queue.sort((a, b) => b.box.centre.dot(look) - a.box.centre.dot(look));
    this.pump();
    const complete = visible.every((t) => {
      const s = this.tiles.get(t.key)?.state;
      return s === 'ready' || s === 'failed';
    });
    if (complete && visible.every((t) => this.tiles.get(t.key)?.state === 'ready')) this.releaseCovered(li);
    this.releaseOld(visibleKeys, li);
    if (complete && !this.firstSharp && visible.length) {
      this.firstSharp = true;
      this.failedAll = visible.every((t) => this.tiles.get(t.key)?.state === 'failed') && !this.previewMeshes.length;
      this.adapter.onSharp(this);
    }
  }

  pump() {
    while (this.loading < MAX_PARALLEL && this.queue.length) {
      const t = this.queue.shift();
      if (t.state !== 'queued') continue;
      this.loadTile(t);
    }
  }

  async loadTile(t) {
    t.state = 'loading';
    this.loading++;
    this.stats.requested++;
    try {
      const img = await loadImage(t.url, this.abort.signal);
      if (this.disposed || this.tiles.get(t.key) !== t) return;
      const level = this.levels[t.li];
      if (level.single && !level.width) {
        level.width = img.naturalWidth;
        level.height = img.naturalHeight;
        // A flat picture of unknown height has its shape now; the view's limits follow it.
        if (this.pano.type === 'FLAT' && !(this.pano.vfov > 0)) {
          this.pano.vfov = (this.pano.hfov * level.height) / level.width;
          this.adapter.config.onExtent?.();
        }
      }
      const g = this.geometry(t.side, t.fr[0], t.fr[1], t.fr[2], t.fr[3], level);
      t.mesh = tileMesh(g, makeTexture(img, this.adapter.maxTextureSize()), 10 + (this.levels.length - t.li));
      this.group.add(t.mesh);
      t.state = 'ready';
      this.stats.loaded++;
    } catch (err) {
      if (this.disposed) return;
      t.state = 'failed';
      this.stats.failed++;
      if (err.message !== 'aborted') console.warn(`spheon: tile not loaded: ${t.url}`);
    } finally {
      this.loading--;
      if (!this.disposed) {
        this.adapter.viewer.needsUpdate();
        this.pump();
        this.adapter.scheduleUpdate();
      }
    }
  }

  // Once the level in use covers the view, coarser and sharper tiles under or over it go.
  releaseCovered(li) {
    for (const [key, tile] of this.tiles) {
      if (tile.li !== li && tile.state === 'ready') this.release(key, tile);
    }
  }

  // Tiles out of view beyond the budget go, oldest first; failed ones are forgotten for a retry.
  releaseOld(visibleKeys) {
    const budget = Math.max(48, visibleKeys.size * 2);
    const ready = [...this.tiles.entries()].filter(([k, t]) => (t.state === 'ready' || t.state === 'failed') && !visibleKeys.has(k));
    const count = [...this.tiles.values()].filter((t) => t.state === 'ready').length;
    if (count <= budget) return;
    ready.sort((a, b) => a[1].seen - b[1].seen);
    let excess = count - budget;
    for (const [key, tile] of ready) {
      if (excess <= 0) break;
      if (tile.state === 'ready') excess--;
      this.release(key, tile);
    }
  }

  release(key, tile) {
    if (tile.mesh) {
      this.group?.remove(tile.mesh);
      disposeMesh(tile.mesh);
      tile.mesh = null;
    }
    this.tiles.delete(key);
    this.stats.released++;
  }

  info() {
    let ready = 0;
    let loading = 0;
    let queued = 0;
    for (const t of this.tiles.values()) {
      if (t.state === 'ready') ready++;
      else if (t.state === 'loading') loading++;
      else if (t.state === 'queued') queued++;
    }
    const level = this.levels[this.levelIndex];
    return { tiles: ready, loading, queued, level: level ? level.number : 0, levelWidth: level ? level.width : 0, ...this.stats };
  }

  dispose() {
    this.disposed = true;
    this.abort.abort();
    for (const [key, tile] of this.tiles) this.release(key, tile);
    for (const m of this.previewMeshes) {
      this.group?.remove(m);
      disposeMesh(m);
    }
    this.previewMeshes = [];
  }
}

export class SpheonAdapter extends AbstractAdapter {
  constructor(viewer, config) {
    super(viewer);
    this.config = config || {};
    this.state = null;
    this.pending = false;
  }

  init() {
    this.listener = () => this.scheduleUpdate();
    for (const e of ['position-updated', 'zoom-updated', 'size-updated']) this.viewer.addEventListener(e, this.listener);
    // The scene's hook runs after the camera is placed for the frame and before anything is drawn.
    const scene = this.viewer.renderer.scene;
    const before = scene.onBeforeRender;
    scene.onBeforeRender = (renderer, sc, camera, target) => {
      before.call(scene, renderer, sc, camera, target);
      this.state?.clipTo(camera);
    };
  }

  destroy() {
    for (const e of ['position-updated', 'zoom-updated', 'size-updated']) this.viewer.removeEventListener(e, this.listener);
    this.state?.dispose();
  }

  maxTextureSize() {
    return Math.min(8192, this.viewer.renderer.renderer.capabilities.maxTextureSize || 4096);
  }

  supportsTransition() {
    return false;
  }

  supportsPreload() {
    return false;
  }

  async loadTexture(pano) {
    const state = new PanoState(this, pano);
    await state.loadPreview();
    return { panorama: pano, texture: state, panoData: { isEquirectangular: false }, cacheKey: pano.key };
  }

  createMesh() {
    return new Group();
  }

  setTexture(group, textureData) {
    this.state = textureData.texture;
    this.state.attach(group);
    this.config.onPreview?.(this.state);
    this.scheduleUpdate();
  }

  setTextureOpacity() {}

  disposeTexture(textureData) {
    textureData.texture.dispose();
    if (this.state === textureData.texture) this.state = null;
  }

  disposeMesh(group) {
    for (const child of [...group.children]) group.remove(child);
  }

  scheduleUpdate() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.state?.update();
    });
  }

  onSharp(state) {
    if (state === this.state) this.config.onSharp?.(state);
  }

  info() {
    return this.state ? this.state.info() : { tiles: 0, loading: 0, level: 0 };
  }
}
SpheonAdapter.id = 'spheon-tiles';
SpheonAdapter.VERSION = '5.15.1';
SpheonAdapter.supportsDownload = false;
