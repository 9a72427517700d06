// Broken and hostile viewer documents made from a good tour and a good scene: cut short, in every
// encoding and in wrong ones, with huge attribute values, deep nesting, garbage bytes, unknown
// and malformed actions, actions that call themselves, and includes that include themselves or
// fan out. Deterministic for a seed.

export const BASE_SCENE = `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<this scenename="S1" title="大堂" />
	<view fov="90" fovmin="1" fovmax="179" hlookat="0" vlookat="0" />
	<preview url="preview.jpg" />
	<image type="CUBE" multires="true" tilesize="64">
		<level tiledimagewidth="128" tiledimageheight="128">
			<cube url="tiles/l1_%s_%0v_%0h.jpg" />
		</level>
	</image>
	<hotspot name="spot1" url="spot.png" ath="30" atv="-10" scale="0.5" onclick="looktohotspot(spot1);go(S2);" />
	<hotspot name="door" fillcolor="0xFF0000" fillalpha="0.3" onover="set(hotspot[door].fillalpha,0.6);">
		<point ath="10" atv="5" /><point ath="20" atv="5" /><point ath="20" atv="15" />
	</hotspot>
	<plugin name="logo" url="spot.png" align="lefttop" x="10" y="10">
		<layer name="caption" html="大堂 &amp; 前台" align="bottom" />
	</plugin>
	<lensflares><lensflare name="sun" set="DEFAULT" ath="45" atv="-30" /></lensflares>
	<style name="big" scale="2" />
	<action name="go">loadscene(%1);</action>
	<events onxmlcomplete="set(ide.loadstate,Loading);" onloadcomplete="set(ide.loadstate,OK);" />
	<scene name="S2" title="客房"><view hlookat="90" /><preview url="preview.jpg" /></scene>
</spheon>
`;

export const BASE_TOUR = `<?xml version="1.0" encoding="utf-8"?>
<spheon DefaultGroup="G1" DefaultScene="S1" bgcolor="0x000000" onstart="ORB_Start();">
	<ide loadstate="" />
	<include url="shared.xml" />
	<contextmenu fullscreen="true" enterfs="全屏" exitfs="退出全屏" />
	<action name="ORB_Start">loadpano(scene.xml,null,MERGE);</action>
</spheon>
`;

export const SHARED = `<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<action name="ORB_LoadScene">loadpano(%FIRSTXML%/scene/%1/%2/scene.xml,null,MERGE);</action>
	<textstyle name="DEFAULT" font="sans" fontsize="12" />
	<layer name="bar" type="container" align="right" width="48" height="100" />
</spheon>
`;

/** A small generator of pseudo-random numbers (mulberry32). */
export function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.int = (n) => Math.floor(next() * n);
  next.pick = (list) => list[next.int(list.length)];
  return next;
}

const encoder = new TextEncoder();

function utf16(text, bigEndian, bom) {
  const body = (bom ? '\uFEFF' : '') + text;
  const out = Buffer.alloc(body.length * 2);
  for (let i = 0; i < body.length; i++) {
    const c = body.charCodeAt(i);
    if (bigEndian) out.writeUInt16BE(c, i * 2);
    else out.writeUInt16LE(c, i * 2);
  }
  return out;
}

// Text mutations: each takes the document text and the random source and returns new text.
// Extra documents it needs are added to `files` (name -> text or bytes).
const TEXT_MUTATIONS = {
  hugeValue(text, r) {
    const values = ['x'.repeat(1 << 20), '9'.repeat(400), '1e309', '-1e309', 'NaN', '', '-1', '0', '0x', '%', '%FIRSTXML%/'.repeat(5000)];
    const attrs = [...text.matchAll(/ ([a-z_]+)="[^"]*"/gi)];
    if (!attrs.length) return text;
    const m = r.pick(attrs);
    return text.slice(0, m.index) + ` ${m[1]}="${r.pick(values)}"` + text.slice(m.index + m[0].length);
  },
  deepNesting(text, r) {
    const depth = r.pick([40, 300, 5000]);
    const tag = r.pick(['layer', 'plugin', 'hotspot', 'foo', 'scene']);
    const inner = `<${tag} name="n0" />`;
    const nested = `<${tag} name="n">`.repeat(depth) + inner + `</${tag}>`.repeat(depth);
    return text.replace('</spheon>', `${nested}\n</spheon>`);
  },
  unknownActions(text, r) {
    const code = r.pick([
      'frobnicate(1,2);nosuch();',
      'set(a,"unterminated',
      '))))((((;;;',
      'if(,,,);ifnot();callwith();loadpano();loadscene();tween();delayedcall();',
      'set(view.fov,NaN);set(view.hlookat,1e309);lookto(,,);zoomto(-5);',
      'js(nosuchfunction(1));js(Math.max(1,2));js(1+);openurl();',
      'roundval(x,1000);txtadd();inc();div(a,0,0);pow(a,1e309,1e309);',
      'hotspot[spot1].loadstyle(big);hotspot[nosuch].loadstyle();layer[x].nosuchmethod();',
    ]);
    const attr = code.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
    const body = code.replace(/&/g, '&amp;').replace(/</g, '&lt;');
    return text
      .replace('</spheon>', `<events name="u" onxmlcomplete="${attr}" onloadcomplete="${attr}" />\n<action name="bad">${body}</action>\n</spheon>`)
      .replace(/onclick="[^"]*"/, `onclick="bad();${attr}"`);
  },
  recursiveActions(text, r) {
    const actions = r.pick([
      '<action name="r">r();</action>',
      '<action name="r">r();r();</action>',
      '<action name="r">s();</action><action name="s">r();r();</action>',
      '<action name="r">if(true, r(); r(););</action>',
      '<action name="r">callwith(hotspot[spot1], r(); r(););</action>',
      '<action name="r">txtadd(big,get(big),get(big),get(big));r();</action>',
      '<action name="r">set(hotspot[spot1].point.count,2000000000);set(hotspot[door].point[1999999999].ath,1);</action>',
      '<action name="r">set(view.fov,get(view.fov));r();</action><events onviewchange="r();" />',
      '<action name="r">loadpano(self.xml);</action>',
    ]);
    return text.replace('</spheon>', `${actions}\n<events name="rec" onxmlcomplete="r();" />\n</spheon>`);
  },
  recursiveInclude(text, r, files, name) {
    const kind = r.pick(['self', 'mutual', 'fanout', 'endless', 'missing', 'broken', 'foreign']);
    let url;
    if (kind === 'self') url = name;
    else if (kind === 'mutual') {
      url = `${name}.a.xml`;
      files[url] = `<spheon><include url="${name}.b.xml" /></spheon>`;
      files[`${name}.b.xml`] = `<spheon><include url="${name}.a.xml" /><include url="${name}" /></spheon>`;
    } else if (kind === 'fanout') {
      // Each level includes the next twice: 2^12 includes unless something stops it.
      for (let i = 0; i < 12; i++) {
        files[`${name}.f${i}.xml`] = `<spheon><include url="${name}.f${i + 1}.xml" /><include url="${name}.f${i + 1}.xml?again" /><style name="s${i}" /></spheon>`;
      }
      files[`${name}.f12.xml`] = '<spheon><style name="last" /></spheon>';
      url = `${name}.f0.xml`;
    } else if (kind === 'endless') url = 'deeper/endless.xml'; // the server answers every .../endless.xml
    else if (kind === 'missing') url = 'nosuch.xml';
    else if (kind === 'broken') {
      url = `${name}.broken.xml`;
      files[url] = '<spheon><include url="x"';
    } else {
      url = `${name}.foreign.xml`;
      files[url] = '<html><body>not a viewer document</body></html>';
    }
    return text.replace('</spheon>', `<include url="${url}" />\n</spheon>`);
  },
  garbageBytes(text, r) {
    const chars = ['<', '>', '&', '"', "'", '=', '/', ' ', '\u0000', '\uFFFF', '\uD800', ']]>', '<!--', '<![CDATA[', '&#0;', '&#xD800;', '&nosuch;', '\u202E'];
    let t = text;
    for (let i = 0, n = 1 + r.int(8); i < n; i++) {
      const at = r.int(t.length);
      t = t.slice(0, at) + r.pick(chars) + t.slice(at + (r() < 0.5 ? 1 : 0));
    }
    return t;
  },
  badValues(text, r) {
    const swaps = [
      ['tiledimagewidth="128"', 'tiledimagewidth="2000000000"'],
      ['tilesize="64"', r.pick(['tilesize="0"', 'tilesize="-64"', 'tilesize="1"', 'tilesize="abc"'])],
      ['type="CUBE"', `type="${r.pick(['FOO', 'SPHERE', 'CYLINDER', 'FLAT', ''])}"`],
      ['<cube url="tiles/l1_%s_%0v_%0h.jpg" />', r.pick(['', '<cube />', '<cube url="%" />', '<sphere url="tiles/%%%%%%%%%%.jpg" />', '<left url="" />'])],
      ['<point ath="10" atv="5" />', '<point ath="NaN" atv="1e309" />'.repeat(r.pick([1, 5000]))],
      ['fov="90"', `fov="${r.pick(['0', '-90', '1e309', '180', 'x'])}" fovtype="${r.pick(['DFOV', 'X', ''])}"`],
      ['bgcolor="0x000000"', 'bgcolor="0xZZZZZZ&quot;;background:url(javascript:alert(1))"'],
      ['align="lefttop"', `align="${r.pick(['', 'nowhere', 'center'])}" width="${r.pick(['-1', '1e9', 'prop', '%'])}" crop="${r.pick(['a|b', '0|0|-5|1e9', ''])}"`],
    ];
    let t = text;
    for (let i = 0, n = 1 + r.int(3); i < n; i++) {
      const [from, to] = r.pick(swaps);
      t = t.replace(from, to);
    }
    return t;
  },
};

// Byte mutations, applied last: encodings (right and wrong) and truncation.
function encode(text, r) {
  switch (r.int(10)) {
    case 0: return utf16(text.replace('encoding="utf-8"', 'encoding="utf-16"'), false, true);
    case 1: return utf16(text, false, false);
    case 2: return utf16(text, true, true);
    case 3: return utf16(text, true, false);
    case 4: return Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), encoder.encode(text)]);
    case 5: return Buffer.from(encoder.encode(text.replace('encoding="utf-8"', 'encoding="utf-16"')));
    case 6: return Buffer.from(text.replace('encoding="utf-8"', 'encoding="iso-8859-1"'), 'latin1');
    case 7: return Buffer.from(encoder.encode(text.replace('encoding="utf-8"', 'encoding="x-nosuch"')));
    case 8: { // invalid UTF-8 sequences
      const b = Buffer.from(encoder.encode(text));
      for (let i = 0; i < 4; i++) b[r.int(b.length)] = r.pick([0xff, 0xc0, 0x80, 0xed, 0xf8]);
      return b;
    }
    default: return Buffer.from(encoder.encode(text));
  }
}

/**
 * count documents: { name, bytes, kind, mutations } plus the extra files they include. Half start
 * from the tour, half from the scene.
 */
export function mutatedDocuments(count, seed = 20241215) {
  const r = random(seed);
  const docs = [];
  const files = {};
  const names = Object.keys(TEXT_MUTATIONS);
  for (let i = 0; i < count; i++) {
    const kind = i % 2 ? 'scene' : 'tour';
    const name = `m${i}.xml`;
    let text = kind === 'scene' ? BASE_SCENE : BASE_TOUR;
    const applied = [];
    // Every mutation gets its share of documents alone; others get two or three at once.
    const chosen = i < names.length * 4 ? [names[i % names.length]] : Array.from({ length: 2 + r.int(2) }, () => r.pick(names));
    for (const m of chosen) {
      text = TEXT_MUTATIONS[m](text, r, files, name);
      applied.push(m);
    }
    let bytes = encode(text, r);
    if (r() < 0.2) {
      bytes = bytes.subarray(0, r.int(bytes.length));
      applied.push('truncated');
    }
    docs.push({ name, bytes, kind, mutations: applied });
  }
  return { docs, files };
}
