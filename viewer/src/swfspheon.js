// Embedding script of the viewer for pages: embedspheon({ xml, target, html5, vars, ... }).
// It loads spheoniphone.js from its own folder (once) and creates the viewer in the target
// element. There is no Flash player: every html5 mode shows the HTML5 viewer, and the page URL's
// "html5=..." (for example "index.html?html5=always") overrides the mode the page asked for.
(function () {
  const script = document.currentScript;
  const base = script && script.src ? script.src.slice(0, script.src.lastIndexOf('/') + 1) : '';
  let loading = null;

  function loadViewer() {
    if (window.spheonviewer) return Promise.resolve(window.spheonviewer);
    if (loading) return loading;
    loading = new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = `${base}spheoniphone.js`;
      s.onload = () => (window.spheonviewer ? resolve(window.spheonviewer) : reject(new Error('spheoniphone.js did not start')));
      s.onerror = () => reject(new Error(`${s.src} could not be loaded`));
      document.head.appendChild(s);
    });
    return loading;
  }

  function html5Mode(asked) {
    const m = /[?&]html5=([^&#]*)/i.exec(location.search);
    return (m ? decodeURIComponent(m[1]) : asked || 'auto').toLowerCase();
  }

  function showProblem(el, text) {
    const box = document.createElement('div');
    box.style.cssText = 'display:flex;align-items:center;justify-content:center;width:100%;height:100%;background:#000;color:#fff;font:15px sans-serif;text-align:center;padding:2em;box-sizing:border-box';
    box.textContent = text;
    el.appendChild(box);
  }

  /**
   * Creates a viewer. Options: xml (document URL), target (element or its id), html5 (mode),
   * vars (object or "a=1&b=2"), bgcolor, scenelist (URL of the tour's scene list, whose scenes
   * the skin may show), onready(viewer), onerror(message), onloadcomplete(viewer),
   * onautorotatecomplete(viewer) (autorotation turned once all round in the current panorama).
   * Returns a handle with get(path), set(path, value), call(code) and ready (a promise of the
   * viewer); get answers undefined until the viewer runs.
   */
  function embedspheon(options) {
    const opts = options || {};
    const el = typeof opts.target === 'string' ? document.getElementById(opts.target) : opts.target;
    const handle = {
      viewer: null,
      html5: html5Mode(opts.html5),
      get: (path) => (handle.viewer ? handle.viewer.get(path) : undefined),
      set: (path, value) => (handle.viewer ? handle.viewer.set(path, value) : false),
      call: (code) => (handle.viewer ? handle.viewer.call(code) : undefined),
    };
    if (!el) {
      handle.ready = Promise.reject(new Error(`embedspheon: no target element "${opts.target}"`));
      handle.ready.catch(() => undefined);
      console.error(`embedspheon: no target element "${opts.target}"`);
      return handle;
    }
    if (opts.bgcolor) el.style.background = String(opts.bgcolor).replace(/^0x/i, '#');
    if (handle.html5 === 'never') console.info('spheon: no Flash player is available; showing the HTML5 viewer');
    handle.ready = loadViewer().then((api) => {
      handle.viewer = api.create(el, {
        xml: opts.xml,
        vars: opts.vars,
        swfpath: base ? base.slice(0, -1) : undefined,
        bgcolor: opts.bgcolor,
        scenelist: opts.scenelist,
        onready: opts.onready,
        onerror: opts.onerror,
        onloadcomplete: opts.onloadcomplete,
        onautorotatecomplete: opts.onautorotatecomplete,
      });
      return handle.viewer.ready;
    }, (err) => {
      showProblem(el, `The panorama viewer could not be started: ${err.message}`);
      throw err;
    });
    handle.ready.catch(() => undefined);
    return handle;
  }

  window.embedspheon = embedspheon;
})();
