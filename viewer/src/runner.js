// Runs action code: the built-in actions a tour needs and the document's own <action> elements.
// Unknown actions are reported on the console and skipped; nothing here throws into the viewer.
import { parseActions, substituteArgs } from './actions.js';
import { evaluate, truthy } from './expr.js';
import { num, parseVars } from './model.js';

const MAX_DEPTH = 64;
// Steps one run may take, with the actions and events it sets off: an action that calls itself
// twice would otherwise run for ever within the depth limit.
const MAX_STEPS = 100000;
// A string that doubles on each call would exhaust memory long before the step limit.
const MAX_TEXT = 1 << 20;

export class ActionRunner {
  constructor(viewer) {
    this.v = viewer;
    this.delayed = new Map();
    this.tweens = new Map();
    this.serial = 0;
    this.running = 0; // runs in progress; events fired by an action run inside it
    this.steps = 0;
  }

  /** Runs code; `scope` is the hotspot or layer whose event it is (for bare attribute names). */
  run(code, scope = null, depth = 0) {
    if (this.running === 0) {
      this.steps = 0;
      this.warned = false;
    }
    const level = Math.max(depth, this.running);
    if (level > MAX_DEPTH) {
      this.warnOnce(`spheon: actions nested more than ${MAX_DEPTH} deep (an action that calls itself?); stopped`);
      return;
    }
    this.running++;
    try {
      for (const call of parseActions(code)) {
        if (++this.steps > MAX_STEPS) {
          this.warnOnce(`spheon: actions stopped after ${MAX_STEPS} steps (an action that calls itself?): ${call.raw}`);
          return;
        }
        try {
          this.call(call, scope, level);
        } catch (err) {
          console.warn(`spheon: action "${call.raw}" failed: ${err.message}`);
        }
      }
    } finally {
      this.running--;
    }
  }

  // One warning per run: a loop would otherwise flood the console.
  warnOnce(text) {
    if (this.warned) return;
    this.warned = true;
    console.warn(text);
  }

  // Value of an argument: literals as written, get(x) and bare variable names as their value.
  value(arg, scope) {
    if (!arg) return undefined;
    if (arg.quoted) return arg.text;
    const t = arg.text;
    const m = /^get\((.*)\)$/i.exec(t);
    if (m) return this.v.getVar(m[1].trim(), scope);
    if (t === '' || !isNaN(Number(t))) return t;
    if (/^(true|false|null)$/i.test(t)) return t.toLowerCase();
    const found = this.v.lookup(t, scope);
    return found.defined ? found.value : t;
  }

  text(arg) {
    return arg ? arg.text : '';
  }

  call(call, scope, depth) {
    const { args } = call;
    const name = call.name;
    const lower = name.toLowerCase();
    const val = (i) => this.value(args[i], scope);
    // Methods of items: hotspot[a].loadstyle(s), layer[b].changeorigin(...).
    const dot = lower.lastIndexOf('.');
    if (dot > 0 && /[\]a-z0-9_]$/.test(lower.slice(0, dot))) {
      const item = this.v.itemOf(name.slice(0, dot), scope);
      const method = lower.slice(dot + 1);
      if (item && method === 'loadstyle') {
        this.v.loadStyle(item, String(val(0) ?? ''));
        return;
      }
      if (item) {
        console.warn(`spheon: "${method}" is not supported on ${item.kind} "${item.name}"; ignored`);
        return;
      }
    }
    switch (lower) {
      case 'set':
        this.v.setVar(this.text(args[0]), val(1), scope);
        return;
      case 'copy':
        this.v.setVar(this.text(args[0]), this.v.getVar(this.text(args[1]), scope), scope);
        return;
      case 'delete':
        for (const a of args) this.v.deleteVar(a.text);
        return;
      case 'get':
        return;
      case 'add': case 'sub': case 'mul': case 'div': case 'mod': case 'pow': {
        const target = this.text(args[0]);
        const a = num(args.length > 2 ? val(1) : this.v.getVar(target, scope));
        const b = num(args.length > 2 ? val(2) : val(1));
        const r = { add: a + b, sub: a - b, mul: a * b, div: a / b, mod: a % b, pow: a ** b }[lower];
        this.v.setVar(target, r, scope);
        return;
      }
      case 'inc': case 'dec': {
        const target = this.text(args[0]);
        const step = args.length > 1 ? num(val(1), 1) : 1;
        this.v.setVar(target, num(this.v.getVar(target, scope)) + (lower === 'inc' ? step : -step), scope);
        return;
      }
      case 'txtadd': {
        const parts = args.length > 2 ? args.slice(1).map((a) => this.value(a, scope)) : [this.v.getVar(this.text(args[0]), scope), val(1)];
        const text = parts.map((p) => p ?? '').join('');
        if (text.length > MAX_TEXT) throw new Error(`the text would be longer than ${MAX_TEXT} characters`);
        this.v.setVar(this.text(args[0]), text, scope);
        return;
      }
      case 'roundval': {
        const target = this.text(args[0]);
        const digits = args.length > 1 ? num(val(1)) : 0;
        this.v.setVar(target, num(this.v.getVar(target, scope)).toFixed(digits), scope);
        return;
      }
      case 'if': {
        const cond = evaluate(this.text(args[0]), (n) => this.v.lookup(n, scope));
        const branch = truthy(cond) ? args[1] : args[2];
        if (branch) this.run(branch.text, scope, depth + 1);
        return;
      }
      case 'ifnot': {
        const cond = evaluate(this.text(args[0]), (n) => this.v.lookup(n, scope));
        const branch = truthy(cond) ? args[2] : args[1];
        if (branch) this.run(branch.text, scope, depth + 1);
        return;
      }
      case 'delayedcall': {
        const withId = args.length >= 3;
        const id = withId ? this.text(args[0]).toLowerCase() : `#${++this.serial}`;
        const seconds = num(val(withId ? 1 : 0));
        const code = this.text(args[withId ? 2 : 1]);
        this.stopDelayed(id);
        this.delayed.set(id, setTimeout(() => {
          this.delayed.delete(id);
          this.run(code, scope, 0);
        }, Math.max(0, seconds * 1000)));
        return;
      }
      case 'stopdelayedcall':
        this.stopDelayed(this.text(args[0]).toLowerCase());
        return;
      case 'tween':
        this.tween(this.text(args[0]), val(1), args.length > 2 ? num(val(2), 0.5) : 0.5, args[4] ? args[4].text : '', scope);
        return;
      case 'stoptween':
        for (const a of args) this.stopTween(a.text.toLowerCase());
        return;
      case 'lookat':
        this.v.lookAt(val(0), val(1), args.length > 2 ? val(2) : undefined, false);
        return;
      case 'lookto': case 'moveto': case 'looktohotspot': case 'zoomto': {
        if (lower === 'looktohotspot') {
          const hs = this.v.hotspots.find(String(val(0) ?? ''));
          if (hs) this.v.lookAt(hs.attrs.ath, hs.attrs.atv, args.length > 1 ? val(1) : undefined, true);
          return;
        }
        if (lower === 'zoomto') this.v.lookAt(undefined, undefined, val(0), true);
        else this.v.lookAt(val(0), val(1), lower === 'lookto' && args.length > 2 ? val(2) : undefined, true);
        return;
      }
      case 'loadscene':
        this.v.loadScene(String(val(0) ?? ''), args[1] ? String(val(1) ?? '') : '', args[2] ? String(val(2) ?? '') : '', this.text(args[3]));
        return;
      case 'loadpano': case 'loadxml':
        this.v.loadPano(String(val(0) ?? ''), args[1] ? String(val(1) ?? '') : '', args[2] ? String(val(2) ?? '') : '', this.text(args[3]));
        return;
      case 'openurl': {
        const url = String(val(0) ?? '');
        const target = args[1] ? String(val(1)) : '_blank';
        if (url) window.open(this.v.resolve(url), target || '_blank');
        return;
      }
      case 'js':
        this.js(args.map((a) => a.text).join(','), scope);
        return;
      case 'showtext':
        this.v.showText(String(val(0) ?? ''), scope);
        return;
      case 'trace': case 'showlog': case 'error':
        if (lower !== 'showlog') console[lower === 'error' ? 'error' : 'log'](`spheon: ${args.map((a) => this.value(a, scope)).join('')}`);
        return;
      case 'addhotspot': case 'addplugin': case 'addlayer': case 'addlensflare':
        this.v.addItem(lower.slice(3), String(val(0) ?? ''));
        return;
      case 'removehotspot': case 'removeplugin': case 'removelayer': case 'removelensflare':
        this.v.removeItem(lower.slice(6), String(val(0) ?? ''));
        return;
      case 'switch':
        this.switchVar(args, scope);
        return;
      case 'playsound':
        this.v.sounds.play(String(val(0) ?? ''), String(val(1) ?? ''), args.length > 2 ? val(2) : 1);
        return;
      case 'pausesound': this.v.sounds.pause(val(0)); return;
      case 'resumesound': this.v.sounds.resume(val(0)); return;
      case 'pausesoundtoggle': this.v.sounds.toggle(val(0)); return;
      case 'stopsound': this.v.sounds.stop(val(0)); return;
      case 'stopallsounds': this.v.sounds.stopAll(); return;
      case 'callwith': {
        const item = this.v.itemOf(this.text(args[0]), scope);
        this.run(this.text(args[1]), item ?? scope, depth + 1);
        return;
      }
      case 'wait': case 'updateobject': case 'updatescreen': case 'invalidatescreen': case 'stopall': case 'breakall':
        return;
      default:
        break;
    }
    const action = this.v.actions.get(lower);
    if (action !== undefined) {
      const values = args.map((a) => this.value(a, scope) ?? '');
      this.run(substituteArgs(action, name, values), scope, depth + 1);
      return;
    }
    console.warn(`spheon: unknown action "${name}" ignored`);
  }

  // switch(var): true <-> false; switch(var, a, b, ...): the value after the current one in the
  // list, the first one when the current value is none of them.
  switchVar(args, scope) {
    const target = this.text(args[0]);
    if (!target) return;
    const current = this.v.getVar(target, scope);
    if (args.length < 2) {
      this.v.setVar(target, truthy(current) ? 'false' : 'true', scope);
      return;
    }
    const values = args.slice(1).map((a) => String(this.value(a, scope) ?? ''));
    const at = values.findIndex((v) => v.toLowerCase() === String(current ?? '').toLowerCase());
    this.v.setVar(target, values[(at + 1) % values.length], scope);
  }

  // js(func(a, b)): calls a global function of the page with the arguments' values.
  js(text, scope) {
    const m = /^\s*([A-Za-z_$][\w$.]*)\s*(?:\(([\s\S]*)\))?\s*$/.exec(text);
    if (!m) {
      console.warn(`spheon: js(${text}): not a function call; ignored`);
      return;
    }
    const path = m[1].split('.');
    let fn = window;
    let self = window;
    for (const p of path) {
      self = fn;
      fn = fn?.[p];
    }
    if (typeof fn !== 'function') {
      console.warn(`spheon: js(${text}): ${m[1]} is not a function of the page; ignored`);
      return;
    }
    const args = m[2] !== undefined && m[2].trim() !== '' ? parseActions(`f(${m[2]})`)[0].args.map((a) => this.value(a, scope)) : [];
    fn.apply(self, args);
  }

  stopDelayed(id) {
    const t = this.delayed.get(id);
    if (t) clearTimeout(t);
    this.delayed.delete(id);
  }

  // Linear tween of a numeric variable; view variables move the view as they go.
  tween(path, target, seconds, donecall, scope) {
    const key = path.toLowerCase();
    this.stopTween(key);
    const from = num(this.v.getVar(path, scope));
    const to = num(target, from);
    const start = performance.now();
    const ms = Math.max(0, seconds * 1000);
    const step = () => {
      const t = ms === 0 ? 1 : Math.min(1, (performance.now() - start) / ms);
      this.v.setVar(path, from + (to - from) * t, scope);
      if (t < 1) {
        this.tweens.set(key, requestAnimationFrame(step));
      } else {
        this.tweens.delete(key);
        if (donecall) this.run(donecall, scope);
      }
    };
    step();
  }

  stopTween(key) {
    const id = this.tweens.get(key);
    if (id) cancelAnimationFrame(id);
    this.tweens.delete(key);
  }

  stopAll() {
    for (const id of this.delayed.keys()) this.stopDelayed(id);
    for (const key of [...this.tweens.keys()]) this.stopTween(key);
  }

  /** Applies "a=1&b=2" variable lists of loadpano and loadscene. */
  applyVars(text) {
    for (const [k, v] of parseVars(text)) this.v.setVar(k, v, null);
  }
}
