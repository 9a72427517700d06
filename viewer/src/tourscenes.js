// The tour's scene list (a project's scene/SceneList_Scene.json), read when the page names it:
// skins read the current scene and the list through "tourscene" variables, and make their own
// scene thumbnails in the system action ORB_SetThumbs, which is called once per scene.
import { decodeText, loadBytes } from './xmlload.js';

// Group and scene folder names as the authoring tool makes them (G.../S..., "_2" when two share a
// second). Any other name could not travel through an action argument, nor through ORB_LoadScene.
const PLAIN = /^[A-Za-z0-9_-]+$/;

export class TourScenes {
  constructor(viewer) {
    this.v = viewer;
    this.list = []; // { group, name, title, url, thumb }
    this.current = -1;
    this.thumbs = false;
  }

  /** Reads the list at url (relative to the page); a missing or broken list is an empty one. */
  async load(url) {
    const abs = new URL(url, location.href).href;
    this.list = [];
    let bytes = null;
    try {
      bytes = await loadBytes(abs);
    } catch {
      // A tour without scenes has no list yet.
    }
    try {
      if (bytes) this.list = this.entries(JSON.parse(decodeText(bytes).replace(/^\uFEFF/, '')), abs);
    } catch (err) {
      console.warn(`spheon: the scene list ${abs} is not a list of scenes: ${err.message}`);
    }
    this.update();
    this.setThumbs();
  }

  entries(json, abs) {
    return (Array.isArray(json) ? json : [])
      .filter((e) => e && PLAIN.test(String(e.group ?? '')) && PLAIN.test(String(e.name ?? '')))
      .map((e) => ({
        group: String(e.group),
        name: String(e.name),
        // The caption the page's bar shows too: the title, else the folder name.
        title: String(e.title ?? '').trim() || String(e.name),
        url: new URL(`${e.group}/${e.name}/scene.xml`, abs).href,
        thumb: new URL(`${e.group}/${e.name}/ThumbImage.jpg`, abs).href,
      }));
  }

  // ORB_SetThumbs(index, group, name, thumbnail URL) once per scene, when the document gives that
  // system action a body (the shared resources leave it empty).
  setThumbs() {
    const code = this.v.actions.get('orb_setthumbs');
    this.thumbs = this.list.length > 0 && !!code && code.trim() !== '';
    if (!this.thumbs) return;
    this.list.forEach((s, i) => this.v.runActions(`ORB_SetThumbs(${i},"${s.group}","${s.name}","${s.thumb}");`));
  }

  /** The current scene: the list entry whose document was loaded last. */
  update() {
    this.current = this.list.findIndex((s) => s.url === this.v.xml.url);
  }

  // tourscene.count, .index (-1 for none), .group, .name, .title, .thumb (of the current scene),
  // .thumbs ("true" when ORB_SetThumbs made the thumbnails) and tourscene[i].group ... .thumb.
  value(rest) {
    const fields = ['group', 'name', 'title', 'thumb'];
    if (rest.length === 1 && rest[0].name) {
      const key = rest[0].name.toLowerCase();
      if (key === 'count') return this.list.length;
      if (key === 'index') return this.current;
      if (key === 'thumbs') return this.thumbs ? 'true' : 'false';
      if (fields.includes(key)) return this.list[this.current]?.[key] ?? '';
      return undefined;
    }
    if (rest.length === 2 && rest[0].index !== undefined && rest[1].name) {
      const entry = /^\d+$/.test(rest[0].index) ? this.list[Number(rest[0].index)] : this.list.find((s) => s.name.toLowerCase() === rest[0].index.toLowerCase());
      const key = rest[1].name.toLowerCase();
      return entry && fields.includes(key) ? entry[key] : undefined;
    }
    return undefined;
  }
}
