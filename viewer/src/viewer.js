// The viewer: loads viewer documents (with their includes), keeps the element model and the
// variable tree, shows the panorama through the renderer and our tile adapter, draws hotspots and
// layers, and runs events and actions.
import { Viewer as Renderer } from '@photo-sphere-viewer/core';
import { MarkersPlugin } from '@photo-sphere-viewer/markers-plugin';
import { SpheonAdapter } from './adapter.js';
import { Blend, blendSeconds } from './blend.js';
import { AutoRotate } from './autorotate.js';
import { ContextMenu } from './contextmenu.js';
import { Controls } from './controls.js';
import { describeImage, attrsOf } from './image.js';
import { Editor } from './editor.js';
import { Hotspots } from './hotspots.js';
import { Layers } from './layers.js';
import { LensFlares, readFlareSet } from './lensflares.js';
import { Item, NamedList, bool, cssColor } from './model.js';
import { Progress } from './progress.js';
import { ActionRunner } from './runner.js';
import { Sounds } from './sounds.js';
import { folderOf, resolveUrl } from './urls.js';
import { Music } from './music.js';
import { TourScenes } from './tourscenes.js';
import { LoadError, loadXmlDocument } from './xmlload.js';
import { TextBox } from './text.js';
import { VariableTree, ITEM_TAGS } from './variables.js';
import { ViewControl } from './view.js';

const STATIC_TAGS = new Set(['image', 'preview', 'view', 'include', 'action', 'style', 'data', 'events', 'scene']);
// Includes that loop through ever new URLs, or fan out, would load without end.
const MAX_INCLUDE_DEPTH = 16;
const MAX_INCLUDES = 256;
const VERSION = '1.16.6';
const IDLE_MS = 500;

export class SpheonViewer {
  constructor(target, options = {}) {
    this.options = options;
    this.target = target;
    this.ctx = {
      swfpath: options.swfpath ?? folderOf(location.href),
      htmlpath: folderOf(location.href),
      firstxml: null,
    };
    this.hotspots = new NamedList('hotspot');
    this.layers = new NamedList('layer');
    this.lensflares = new NamedList('lensflare');
    this.scenes = new NamedList('scene');
    this.actions = new Map();
    this.styles = new Map();
    this.data = new Map(); // data blocks by lower-case name: { name, content }
    this.events = [];
    this.elements = new Map(); // other elements by lower-case name: attributes as items
    this.vars = new VariableTree(this);
    this.loadSerial = 0;
    this.pending = 0;
    this.xml = { url: '', scene: '' };
    this.root = null;
    this.runner = new ActionRunner(this);
    this.build();
    this.view = new ViewControl(this);
    this.autorotate = new AutoRotate(this);
    this.controls = new Controls(this);
    this.menu = new ContextMenu(this);
    this.sceneMusic = new Music(this, 'scenemusic', { enabledByDefault: false });
    this.music = new Music(this, 'tourmusic', { enabledByDefault: true, held: () => this.sceneMusic.active() });
    this.progress = new Progress(this);
    this.sounds = new Sounds(this);
    this.tourScenes = new TourScenes(this);
    this.listenForInput();
  }

  // The tour's input events, onidle after half a second without input, onviewchanged after the
  // changed view was drawn, and the full-screen events.
  listenForInput() {
    const box = this.box;
    const input = () => {
      this.lastInput = performance.now();
      this.idleFired = false;
    };
    this.lastInput = performance.now();
    box.addEventListener('pointerdown', () => {
      input();
      this.fire('onmousedown');
    });
    window.addEventListener('pointerup', (e) => {
      if (!box.contains(e.target)) return;
      input();
      this.fire('onmouseup');
    });
    box.addEventListener('wheel', (e) => {
      input();
      this.vars.globals.set('wheeldelta', String(-Math.sign(e.deltaY) * 3));
      this.fire('onmousewheel');
      // The renderer stops the wheel event on its own element, so it is heard on the way down.
    }, { passive: true, capture: true });
    for (const [type, event] of [['keydown', 'onkeydown'], ['keyup', 'onkeyup']]) {
      window.addEventListener(type, (e) => {
        input();
        this.vars.globals.set('keycode', String(e.keyCode));
        this.fire(event);
      });
    }
    document.addEventListener('fullscreenchange', () => {
      this.fire(this.isFullscreen() ? 'onenterfullscreen' : 'onexitfullscreen');
    });
    this.psv.addEventListener('before-render', () => {
      if (!this.idleFired && performance.now() - this.lastInput > IDLE_MS) {
        this.idleFired = true;
        this.fire('onidle');
      }
    });
    this.psv.addEventListener('render', () => {
      if (!this.viewMoved) return;
      this.viewMoved = false;
      this.fire('onviewchanged');
    });
  }

  build() {
    const box = document.createElement('div');
    box.className = 'spheon-root';
    if (this.options.bgcolor) box.style.background = cssColor(this.options.bgcolor);
    this.target.appendChild(box);
    const pano = document.createElement('div');
    pano.className = 'spheon-pano';
    box.appendChild(pano);
    this.panoElement = pano;
    this.layerRoot = document.createElement('div');
    this.layerRoot.className = 'spheon-layers';
    box.appendChild(this.layerRoot);
    this.errorBox = document.createElement('div');
    this.errorBox.className = 'spheon-error';
    box.appendChild(this.errorBox);
    this.text = new TextBox(box);
    this.box = box;
    this.psv = new Renderer({
      container: pano,
      adapter: [SpheonAdapter, { onSharp: () => this.onSharp(), onPreview: () => this.onPreview(), onExtent: () => this.view.sizeChanged() }],
      plugins: [[MarkersPlugin, { clickEventOnMarker: false, defaultHoverScale: false }]],
      navbar: false,
      loadingTxt: ' ',
      minFov: 1,
      maxFov: 179,
      defaultZoomLvl: 50,
      moveInertia: true,
      keyboard: 'always',
      touchmoveTwoFingers: false,
      mousewheelCtrlKey: false,
      defaultTransition: null,
      // The document's bgcolor on the box behind shows around partial panoramas.
      canvasBackground: 'transparent',
    });
    this.adapter = this.psv.adapter;
    this.blend = new Blend(this.psv.renderer, box, this.layerRoot);
    this.markers = this.psv.getPlugin(MarkersPlugin);
    this.hotspotView = new Hotspots(this, this.markers);
    this.layerView = new Layers(this, this.layerRoot);
    this.flareView = new LensFlares(this);
    this.editor = new Editor(this);
    this.psv.addEventListener('click', (e) => {
      if (!e.data.rightclick) this.fire('onclick');
    });
    this.psv.addEventListener('size-updated', () => {
      this.view.sizeChanged();
      this.layerView.renderAll();
      this.fire('onresize');
    });
    this.psv.addEventListener('position-updated', () => this.view.changed());
    this.psv.addEventListener('zoom-updated', () => this.view.changed());
  }

  // ---------------------------------------------------------------- documents

  /** Resolves a URL of an action or a page against the first document's folder. */
  resolve(url, base) {
    return resolveUrl(url, base ?? this.ctx.firstxml ?? this.ctx.htmlpath, this.ctx);
  }

  /** Loads a document; options.merge keeps the tour-level content of the current one. */
  async loadDocument(url, { merge = false, flags = '', vars = '', scene = null } = {}) {
    const serial = ++this.loadSerial;
    this.pending++;
    try {
      let elements;
      let rootAttrs = {};
      let absUrl = '';
      if (scene) {
        elements = await this.expand(Array.from(scene.element.children), scene.base, [], { top: this.xml.url, count: 0 });
        absUrl = this.xml.url;
      } else {
        absUrl = new URL(url, this.ctx.firstxml ? this.ctx.firstxml + '/' : location.href).href;
        const root = await loadXmlDocument(absUrl);
        rootAttrs = attrsOf(root);
        elements = await this.expand(Array.from(root.children), folderOf(absUrl), [absUrl], { top: absUrl, count: 0 });
        if (!this.root) {
          this.root = rootAttrs;
          this.ctx.firstxml = folderOf(absUrl);
          // Seen around partial panoramas, and all over a tour that has no scene yet.
          if (rootAttrs.bgcolor) this.box.style.background = cssColor(rootAttrs.bgcolor);
        }
      }
      if (serial !== this.loadSerial) return false;
      this.hideError();
      this.apply(elements, { merge, flags: flags.toUpperCase(), origin: merge || scene ? 'pano' : 'tour' });
      this.xml.url = absUrl;
      this.xml.scene = scene ? scene.item.name : merge ? this.xml.scene : '';
      this.tourScenes.update();
      if (vars) this.runner.applyVars(vars);
      if (rootAttrs.onstart) this.runActions(rootAttrs.onstart);
      if (scene && scene.item.attrs.onstart) this.runActions(scene.item.attrs.onstart);
      this.fire('onxmlcomplete');
      if (this.image) {
        this.showImage(serial);
      } else if (!merge && !scene && this.scenes.count && !rootAttrs.onstart) {
        // A tour of scenes without a start action starts at its first scene.
        this.loadScene(this.scenes.items[0].name, '', '');
      } else {
        this.blend.reveal();
      }
      return true;
    } catch (err) {
      if (serial === this.loadSerial) {
        this.blend.drop();
        this.showError(err.message);
        this.fire('onloaderror');
      }
      console.error(`spheon: ${err.message}`);
      return false;
    } finally {
      this.pending--;
    }
  }

  // Document children with includes replaced by the children of the included documents. chain
  // holds the documents that include this one; an include of one of them is skipped.
  async expand(children, base, chain, budget) {
    const out = [];
    for (const el of children) {
      if (el.tagName.toLowerCase() !== 'include') {
        out.push({ el, base });
        continue;
      }
      const url = attrsOf(el).url;
      if (!url) continue;
      const abs = resolveUrl(url, base, this.ctx);
      if (chain.includes(abs)) continue;
      if (chain.length > MAX_INCLUDE_DEPTH) throw new LoadError(`${budget.top}: its includes are nested more than ${MAX_INCLUDE_DEPTH} deep (${abs})`);
      if (++budget.count > MAX_INCLUDES) throw new LoadError(`${budget.top}: it includes more than ${MAX_INCLUDES} documents`);
      let root;
      try {
        root = await loadXmlDocument(abs);
      } catch (err) {
        console.warn(`spheon: include skipped: ${err.message}`);
        continue;
      }
      out.push(...(await this.expand(Array.from(root.children), folderOf(abs), [...chain, abs], budget)));
    }
    return out;
  }

  // Applies loaded elements to the model. A merge keeps tour-level layers, actions, styles and
  // events; the panorama, its view and hotspots are replaced either way (keep="true" stays).
  apply(elements, { merge, flags, origin }) {
    const keepView = flags.includes('KEEPVIEW') || flags.includes('KEEPALL');
    const keepHotspots = flags.includes('KEEPHOTSPOTS') || flags.includes('KEEPALL');
    const keepLayers = merge || flags.includes('KEEPPLUGINS') || flags.includes('KEEPALL');
    if (this.image || this.hotspots.count) this.fire('onremovepano');
    this.runner.stopAll();
    for (const item of [...this.hotspots.items]) {
      if (!keepHotspots && !item.keep()) this.removeItem('hotspot', item.name, item);
    }
    for (const item of [...this.lensflares.items]) if (!keepHotspots && !item.keep()) this.lensflares.remove(item);
    for (const item of [...this.layers.items]) {
      if (item.keep()) continue;
      if (!keepLayers || item.origin === 'pano') this.removeItem('layer', item.name, item);
    }
    if (!merge) {
      this.actions.clear();
      this.styles.clear();
      this.data.clear();
      this.events = [];
      this.scenes = new NamedList('scene');
      this.elements.clear();
      this.flareView.clearSets();
    } else {
      this.events = this.events.filter((e) => e.origin !== 'pano');
      // The music of a scene is the scene's own: the next one plays its own or none.
      this.elements.delete('scenemusic');
    }
    this.image = null;
    const previews = elements.filter((e) => e.el.tagName.toLowerCase() === 'preview');
    let viewAttrs = null;
    for (const { el, base } of elements) {
      const t = el.tagName.toLowerCase();
      const a = attrsOf(el);
      if (ITEM_TAGS[t]) {
        this.addElementItem(ITEM_TAGS[t], el, a, base, origin, null);
      } else if (t === 'image') {
        const pv = previews.length ? previews[previews.length - 1] : null;
        this.image = describeImage(el, pv?.el, base, this.ctx);
      } else if (t === 'view') {
        viewAttrs = { ...(viewAttrs ?? {}), ...a };
      } else if (t === 'action') {
        if (a.name) this.actions.set(a.name.toLowerCase(), el.textContent ?? '');
      } else if (t === 'style') {
        if (a.name) this.styles.set(a.name.toLowerCase(), a);
      } else if (t === 'lensflareset') {
        if (a.name) this.flareView.addSet(readFlareSet(el, a, base, (u, b) => this.resolve(u, b)));
      } else if (t === 'data') {
        if (a.name) this.data.set(a.name.toLowerCase(), { name: a.name, content: el.textContent ?? '' });
      } else if (t === 'events') {
        this.events.push({ attrs: a, origin: a.keep === 'true' ? 'tour' : origin });
      } else if (t === 'scene') {
        const item = new Item('scene', a, origin);
        this.scenes.add(item);
        item.element = el;
        item.base = base;
      } else if (!STATIC_TAGS.has(t)) {
        const old = this.elements.get(t);
        const item = old ?? new Item(t, {}, origin);
        Object.assign(item.attrs, a);
        item.base = item.base ?? base;
        this.elements.set(t, item);
        if (t === 'contextmenu') {
          const items = Array.from(el.children).filter((c) => c.tagName.toLowerCase() === 'item').map(attrsOf);
          if (items.length || !item.menuItems) item.menuItems = items;
        }
      }
    }
    if (!this.image && previews.length) {
      const pv = previews[previews.length - 1];
      this.image = describeImage(pv.el.ownerDocument.createElement('image'), pv.el, pv.base, this.ctx);
    }
    if (!keepView) this.view.reset(viewAttrs ?? {}, this.image);
    for (const item of this.hotspots.items) this.hotspotView.render(item);
    this.layerView.renderAll();
    this.controls.apply();
    this.flareView.invalidate();
    this.musicChanged();
    this.editor.update();
  }

  addElementItem(kind, el, a, base, origin, parentName) {
    const list = this.listOf(kind);
    const item = new Item(kind, a, origin);
    item.base = base;
    if (!item.attrs.name) item.attrs.name = `${kind}_${list.count}`;
    if (parentName && !item.attrs.parent) item.attrs.parent = parentName;
    for (const c of Array.from(el.children)) {
      const t = c.tagName.toLowerCase();
      if (t === 'point') {
        const p = attrsOf(c);
        item.points.push({ ath: p.ath ?? '0', atv: p.atv ?? '0' });
      }
    }
    const replaced = list.add(item);
    if (replaced) this.unrender(kind, replaced);
    // Layers written inside a layer are its children.
    if (kind === 'layer') {
      for (const c of Array.from(el.children)) {
        const t = c.tagName.toLowerCase();
        if (t === 'layer' || t === 'plugin') this.addElementItem('layer', c, attrsOf(c), base, origin, item.name);
      }
    }
    return item;
  }

  listOf(kind) {
    if (kind === 'hotspot') return this.hotspots;
    if (kind === 'lensflare') return this.lensflares;
    if (kind === 'scene') return this.scenes;
    return this.layers;
  }

  unrender(kind, item) {
    if (kind === 'hotspot') this.hotspotView.remove(item);
    else if (kind === 'layer') this.layerView.remove(item);
    else if (kind === 'lensflare') this.flareView.invalidate();
  }

  // Attribute of an item's style ("style1|style2", later ones win); read at render time, so a
  // style changed later shows too.
  styleAttr(styleNames, key) {
    if (!styleNames) return undefined;
    for (const s of String(styleNames).split('|').reverse()) {
      const st = this.styles.get(s.trim().toLowerCase());
      if (st && st[key] !== undefined) return st[key];
    }
    return undefined;
  }

  loadStyle(item, names) {
    for (const s of String(names).split('|')) {
      const st = this.styles.get(s.trim().toLowerCase());
      if (!st) continue;
      for (const [k, v] of Object.entries(st)) if (k !== 'name') item.attrs[k] = v;
    }
    this.itemChanged(item);
  }

  addItem(kind, name) {
    const k = kind === 'plugin' ? 'layer' : kind;
    const list = this.listOf(k);
    if (!name || list.find(name)) return list.find(name);
    const item = new Item(k, { name }, 'pano');
    list.add(item);
    this.itemChanged(item);
    return item;
  }

  removeItem(kind, name, known) {
    const k = kind === 'plugin' ? 'layer' : kind;
    const list = this.listOf(k);
    const item = known ?? list.find(name);
    if (!item) return;
    list.remove(item);
    this.unrender(k, item);
  }

  itemChanged(item) {
    if (item.kind === 'hotspot') this.hotspotView.render(item);
    else if (item.kind === 'lensflare') this.flareView.invalidate();
    else if (item.kind === 'layer') {
      this.layerView.render(item);
      for (const child of this.layers.items) {
        if ((child.attrs.parent ?? '').toLowerCase() === item.name.toLowerCase()) this.layerView.render(child);
      }
    }
  }

  // ---------------------------------------------------------------- panorama

  showImage(serial) {
    const image = this.image;
    image.key = `pano${serial}`;
    this.loadStart = performance.now();
    this.sharpAt = null;
    this.autorotate.reset();
    this.progress.start();
    this.psv.setPanorama(image, { transition: false, showLoader: false })
      .then(() => {
        this.view.apply();
        if (serial === this.loadSerial) this.blend.reveal();
      })
      .catch((err) => {
        if (serial !== this.loadSerial) return;
        this.progress.finish();
        this.blend.drop();
        this.showError(`the panorama could not be shown: ${err.message}`);
        this.fire('onloaderror');
      });
  }

  onPreview() {
    this.progress.preview();
    this.view.apply();
    this.fire('onnewpano');
    if (this.image?.preview) this.fire('onpreviewcomplete');
  }

  onSharp() {
    this.sharpAt = performance.now();
    this.progress.finish();
    const state = this.adapter.state;
    if (state?.failedAll) {
      this.showError('the panorama images could not be loaded');
      this.fire('onloaderror');
    }
    this.fire('onloadcomplete');
  }

  loadScene(name, vars, flags, blend) {
    const item = this.scenes.find(name);
    if (!item) {
      console.warn(`spheon: loadscene: no scene "${name}"`);
      return;
    }
    this.freezeForBlend(blend);
    this.loadDocument(null, { merge: true, flags, vars, scene: { item, element: item.element, base: item.base } });
  }

  loadPano(url, vars, flags, blend) {
    if (!url || /^null$/i.test(url)) return;
    const merge = /MERGE/i.test(flags);
    this.freezeForBlend(blend);
    this.loadDocument(this.resolve(url), { merge, flags, vars });
  }

  freezeForBlend(blend) {
    const seconds = blendSeconds(blend);
    if (seconds > 0 && this.image && this.psv.state.ready) this.blend.freeze(seconds);
  }

  /** The scene's and the tour's music follow their elements (the tour's waits for the scene's). */
  musicChanged() {
    this.sceneMusic.update();
    this.music.update();
  }

  // ---------------------------------------------------------------- events and text

  fire(name) {
    for (const e of [...this.events]) {
      const code = e.attrs[name];
      if (code) this.runActions(code);
    }
    if (name === 'onloadcomplete') this.options.onloadcomplete?.(this);
  }

  /** Autorotation turned once all round in this panorama (a tour page may go on then). */
  autorotateDone() {
    this.options.onautorotatecomplete?.(this);
  }

  version() {
    return VERSION;
  }

  fullscreenSupported() {
    return !!(document.fullscreenEnabled && this.box.requestFullscreen);
  }

  isFullscreen() {
    return !!document.fullscreenElement && (document.fullscreenElement === this.box || document.fullscreenElement.contains(this.box));
  }

  setFullscreen(on) {
    const want = bool(on, false);
    if (want === this.isFullscreen() || !this.fullscreenSupported()) return;
    // The host's element goes full screen, so what the page put over the viewer stays in view.
    const done = want ? (this.target.requestFullscreen ? this.target : this.box).requestFullscreen() : document.exitFullscreen();
    done?.catch?.((err) => console.warn(`spheon: full screen: ${err.message}`));
  }

  runActions(code, scope = null) {
    try {
      this.runner.run(code, scope);
    } catch (err) {
      console.warn(`spheon: actions failed: ${err.message}`);
    }
  }

  showText(text, scope = null) {
    this.text.show(text, scope, !!scope && scope === this.hotspotView.hover);
  }

  hideText(owner) {
    this.text.hide(owner);
  }

  showError(message) {
    this.errorBox.textContent = message;
    this.errorBox.style.display = 'flex';
    this.options.onerror?.(message);
  }

  hideError() {
    this.errorBox.style.display = 'none';
    this.errorBox.textContent = '';
  }

  // ---------------------------------------------------------------- variables

  itemOf(path, scope) {
    return this.vars.itemOf(path, scope);
  }

  lookup(path, scope = null) {
    return this.vars.lookup(path, scope);
  }

  getVar(path, scope = null) {
    return this.vars.get(path, scope);
  }

  setVar(path, value, scope = null) {
    return this.vars.set(path, value, scope);
  }

  deleteVar(path) {
    this.vars.delete(path);
  }

  // ---------------------------------------------------------------- public API

  get(path) {
    return this.getVar(path);
  }

  set(path, value) {
    return this.setVar(path, value);
  }

  call(code) {
    this.runActions(code);
  }

  lookAt(h, v, fov, animated) {
    this.view.lookAt(h, v, fov, animated);
  }

  /** Tiles in memory and load figures of the current panorama. */
  stats() {
    return { ...this.adapter.info(), sharpMs: this.sharpAt && this.loadStart ? this.sharpAt - this.loadStart : null };
  }
}
