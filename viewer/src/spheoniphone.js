// The HTML5 viewer as one script: window.spheonviewer.create(element, options) -> viewer.
import coreCss from '@photo-sphere-viewer/core/index.css';
import markersCss from '@photo-sphere-viewer/markers-plugin/index.css';
import ownCss from './viewer.css';
import { SpheonViewer } from './viewer.js';

function injectStyles() {
  if (document.getElementById('spheon-styles')) return;
  const style = document.createElement('style');
  style.id = 'spheon-styles';
  style.textContent = `${coreCss}\n${markersCss}\n${ownCss}`;
  document.head.appendChild(style);
}

const scriptUrl = document.currentScript ? document.currentScript.src : '';

window.spheonviewer = {
  version: '1.16.6',
  scriptUrl,
  /**
   * Creates a viewer in `element` and loads options.xml.
   * options: xml, vars ("a=1&b=2" or an object), swfpath, bgcolor, scenelist (URL of the tour's
   * scene list, read after the document and before onready), onready(viewer) (may return a
   * promise), onerror(message), onloadcomplete(viewer), onautorotatecomplete(viewer).
   */
  create(element, options = {}) {
    injectStyles();
    const swfpath = options.swfpath ?? (scriptUrl ? scriptUrl.slice(0, scriptUrl.lastIndexOf('/')) : undefined);
    const viewer = new SpheonViewer(element, { ...options, swfpath });
    if (options.vars && typeof options.vars === 'object') {
      for (const [k, v] of Object.entries(options.vars)) viewer.set(k, v);
    }
    viewer.ready = (async () => {
      if (options.xml) await viewer.loadDocument(options.xml, { vars: typeof options.vars === 'string' ? options.vars : '' });
      if (options.scenelist) await viewer.tourScenes.load(options.scenelist);
      if (options.onready) await options.onready(viewer);
      // A document without a panorama of its own, that started no load, is complete now.
      if (!viewer.image && viewer.pending === 0) viewer.fire('onloadcomplete');
      return viewer;
    })();
    return viewer;
  },
};
