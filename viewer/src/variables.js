// The viewer's variable tree: paths such as "view.hlookat", "hotspot[hs1].point[0].ath",
// "layer[bar].visible", an element's attribute ("control.mousetype") and free global names, as
// actions and the bridge read and write them. The items and elements stay the viewer's; the tree
// finds them and changes them through it, so that what changes shows at once.
import { splitPath } from './actions.js';
import { Item, num } from './model.js';

export const ITEM_TAGS = { hotspot: 'hotspot', plugin: 'layer', layer: 'layer', lensflare: 'lensflare' };
// Points a polygon may be given by actions: a count of billions would never finish.
const MAX_POINTS = 10000;
// Elements whose attributes the bridge and actions may set before a document wrote them.
const SETTING_TAGS = /^(ide|events|autorotate|control|display|area|contextmenu|tourmusic|scenemusic|progress)$/;

export class VariableTree {
  constructor(viewer) {
    this.v = viewer;
    this.globals = new Map(); // names no element owns, lower case
  }


  /** Item named by a path such as "hotspot[hs1]" or, in an item's event, "this". */
  itemOf(path, scope) {
    const parts = splitPath(path);
    if (!parts.length) return null;
    const head = (parts[0].name ?? '').toLowerCase();
    if ((head === 'this' || head === 'self') && parts.length === 1) return scope;
    const kind = { hotspot: 'hotspot', plugin: 'layer', layer: 'layer', lensflare: 'lensflare', scene: 'scene' }[head];
    if (!kind || parts.length !== 2 || parts[1].index === undefined) return null;
    return this.v.listOf(kind).find(parts[1].index);
  }

  /** { defined, value } of a variable path. */
  lookup(path, scope = null) {
    const parts = splitPath(path);
    if (!parts.length) return { defined: false };
    const head = (parts[0].name ?? '').toLowerCase();
    const rest = parts.slice(1);
    const found = (value) => ({ defined: value !== undefined, value });
    if (scope && parts.length === 1 && scope.attrs[head] !== undefined) return found(scope.attrs[head]);
    switch (head) {
      case 'view':
        return found(this.v.view.get(rest[0]?.name ?? ''));
      case 'hotspot': case 'plugin': case 'layer': case 'lensflare': case 'scene':
        return found(this.itemValue(this.v.listOf(ITEM_TAGS[head] ?? head), rest));
      case 'data':
        return found(this.dataValue(rest));
      case 'tourscene':
        return found(this.v.tourScenes.value(rest));
      case 'xml':
        if (rest[0]?.name?.toLowerCase() === 'url') return found(this.v.xml.url);
        if (rest[0]?.name?.toLowerCase() === 'scene') return found(this.v.xml.scene);
        break;
      case 'stagewidth': return found(this.v.box.clientWidth);
      case 'stageheight': return found(this.v.box.clientHeight);
      case 'multireslevel': return found(this.v.adapter.info().level);
      case 'random': return found(Math.random());
      case 'timertick': return found(Math.round(performance.now()));
      case 'device':
        return found(this.device(rest[0]?.name ?? ''));
      case 'version': return found(this.v.version());
      case 'fullscreen': return found(this.v.isFullscreen() ? 'true' : 'false');
      default:
        break;
    }
    const el = this.v.elements.get(head);
    if (el && rest.length === 1 && rest[0].name) return found(el.attrs[rest[0].name.toLowerCase()]);
    return found(this.globals.get(String(path).trim().toLowerCase()));
  }

  device(name) {
    const n = name.toLowerCase();
    const ua = navigator.userAgent;
    const values = {
      html5: true, flash: false, webgl: true, css3d: true, desktop: !/Mobi|Android|iPad|iPhone/.test(ua),
      mobile: /Mobi|iPhone/.test(ua), tablet: /iPad|Tablet/.test(ua), android: /Android/.test(ua),
      ios: /iPhone|iPad|iPod/.test(ua), chrome: /Chrome/.test(ua), firefox: /Firefox/.test(ua),
      pixelratio: window.devicePixelRatio || 1, fullscreensupport: !!document.fullscreenEnabled,
    };
    return values[n];
  }

  itemValue(list, rest) {
    if (!rest.length) return undefined;
    if (rest[0].name && rest[0].name.toLowerCase() === 'count') return list.count;
    if (rest[0].index === undefined) return undefined;
    const item = list.find(rest[0].index);
    if (!item) return undefined;
    if (rest.length === 1) return item.name;
    const key = (rest[1].name ?? '').toLowerCase();
    if (key === 'point') {
      if (rest[2]?.name?.toLowerCase() === 'count') return item.points.length;
      const p = rest[2]?.index !== undefined ? item.points[Number(rest[2].index)] : undefined;
      const k = rest[3]?.name?.toLowerCase();
      return p && (k === 'ath' || k === 'atv') ? p[k] : undefined;
    }
    if (key === 'index') return list.items.indexOf(item);
    const v = item.attrs[key];
    const styled = v !== undefined ? v : this.v.styleAttr(item.attrs.style, key);
    // Shown and clickable unless told otherwise, so that switch() hides at the first call.
    if (styled === undefined && (key === 'visible' || key === 'enabled')) return 'true';
    return styled;
  }

  // data[name].content (also .name), data.count.
  dataValue(rest) {
    if (rest[0]?.name?.toLowerCase() === 'count' && rest.length === 1) return this.v.data.size;
    if (rest[0]?.index === undefined || rest.length !== 2) return undefined;
    const d = this.v.data.get(rest[0].index.toLowerCase());
    const key = rest[1].name?.toLowerCase();
    return d && (key === 'content' || key === 'name') ? d[key] : undefined;
  }

  get(path, scope = null) {
    return this.lookup(path, scope).value;
  }

  /** Sets a variable; items and elements change on screen at once. Returns false when refused. */
  set(path, value, scope = null) {
    const parts = splitPath(path);
    if (!parts.length) return false;
    const head = (parts[0].name ?? '').toLowerCase();
    const rest = parts.slice(1);
    const text = value === undefined || value === null ? '' : String(value);
    if (scope && parts.length === 1 && (scope.attrs[head] !== undefined || /^(visible|alpha|scale|rotate|url|ath|atv|x|y|enabled|onclick)$/.test(head))) {
      scope.set(head, text);
      this.v.itemChanged(scope);
      return true;
    }
    switch (head) {
      case 'view':
        if (rest.length === 1 && rest[0].name) return this.v.view.set(rest[0].name, text);
        return false;
      case 'hotspot': case 'plugin': case 'layer': case 'lensflare': case 'scene':
        return this.setItemValue(ITEM_TAGS[head] ?? head, rest, text);
      case 'fullscreen':
        if (rest.length) break;
        this.v.setFullscreen(text);
        return true;
      case 'data': {
        // Writing a block's content makes the block when it is missing.
        if (rest.length !== 2 || rest[0].index === undefined || rest[1].name?.toLowerCase() !== 'content') return false;
        const key = rest[0].index.toLowerCase();
        this.v.data.set(key, { name: this.v.data.get(key)?.name ?? rest[0].index, content: text });
        return true;
      }
      case 'tourscene':
        // Read only: the tour page's scene list says what it holds.
        return false;
      default:
        break;
    }
    if (rest.length === 1 && rest[0].name && (this.v.elements.has(head) || SETTING_TAGS.test(head))) {
      const known = this.v.elements.get(head);
      const el = known ?? new Item(head, {}, 'tour');
      this.v.elements.set(head, el);
      el.set(rest[0].name, text);
      if (head === 'events' && !known) this.v.events.push({ attrs: el.attrs, origin: 'tour' });
      if (head === 'control') this.v.controls.apply();
      if (head === 'tourmusic' || head === 'scenemusic') this.v.musicChanged();
      return true;
    }
    this.globals.set(String(path).trim().toLowerCase(), text);
    return true;
  }

  setItemValue(kind, rest, text) {
    if (rest.length < 2 || rest[0].index === undefined) return false;
    const list = this.v.listOf(kind);
    let item = list.find(rest[0].index);
    if (!item) item = this.v.addItem(kind, rest[0].index);
    const key = (rest[1].name ?? '').toLowerCase();
    if (key === 'point') {
      if (rest[2]?.name?.toLowerCase() === 'count') {
        const n = Math.max(0, Math.trunc(num(text)));
        if (n > MAX_POINTS) return false;
        while (item.points.length < n) item.points.push({ ath: '0', atv: '0' });
        item.points.length = n;
      } else if (rest[2]?.index !== undefined) {
        const i = Math.trunc(num(rest[2].index, -1));
        const k = rest[3]?.name?.toLowerCase();
        if (i < 0 || i >= MAX_POINTS || (k !== 'ath' && k !== 'atv')) return false;
        while (item.points.length <= i) item.points.push({ ath: '0', atv: '0' });
        item.points[i][k] = text;
      } else return false;
    } else if (key === 'name') {
      item.set('name', text);
    } else {
      item.set(key, text);
    }
    this.v.itemChanged(item);
    return true;
  }

  delete(path) {
    this.globals.delete(String(path).trim().toLowerCase());
  }
}
