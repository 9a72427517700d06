import test from 'node:test';
import assert from 'node:assert/strict';
import { parseActions, splitPath, substituteArgs } from '../../src/actions.js';
import { evaluate } from '../../src/expr.js';

const brief = (code) => parseActions(code).map((c) => [c.name, c.args.map((a) => (a.quoted ? `"${a.text}"` : a.text))]);

test('calls split at semicolons with quoted and nested arguments kept whole', () => {
  assert.deepEqual(brief(`set(ide.loadstate,"Loading");`), [['set', ['ide.loadstate', '"Loading"']]]);
  assert.deepEqual(brief(`set(ide.loadstate,'OK');`), [['set', ['ide.loadstate', '"OK"']]]);
  assert.deepEqual(brief(`set(a, "x, y; (z)" ); tween(view.fov , 60,2)`), [['set', ['a', '"x, y; (z)"']], ['tween', ['view.fov', '60', '2']]]);
  assert.deepEqual(brief(`if(a == 1, set(b,"x,y"); set(c,3), trace(no));`), [['if', ['a == 1', 'set(b,"x,y"); set(c,3)', 'trace(no)']]]);
  assert.deepEqual(brief(`hotspot[my spot].loadstyle(s1); js(f(1, 'a'));`), [['hotspot[my spot].loadstyle', ['s1']], ['js', ["f(1, 'a')"]]]);
  assert.deepEqual(brief(`lookto(0,0) loadscene(scene1,null,MERGE)`), [['lookto', ['0', '0']], ['loadscene', ['scene1', 'null', 'MERGE']]]);
  assert.deepEqual(brief(`showlog; ORB_OnTourStart();`), [['showlog', []], ['ORB_OnTourStart', []]]);
  assert.deepEqual(brief(`set(a,"")`), [['set', ['a', '""']]]);
});

test('comments are skipped and broken code never throws', () => {
  assert.deepEqual(brief(`<!-- ActionName:go --> // note; set(a,1);`), [['set', ['a', '1']]]);
  assert.deepEqual(brief(`set(a,"unclosed`), [['set', ['a', '"unclosed"']]]);
  assert.deepEqual(brief(`set(a,(1`), [['set', ['a', '(1']]]);
  assert.deepEqual(brief(`;;  ;`), []);
  assert.deepEqual(brief(undefined), []);
});

test('%1..%9 and %0 are replaced as text before parsing', () => {
  assert.equal(substituteArgs('loadpano(scene/%1/%2/scene.xml,null,MERGE); trace(%0 %3);', 'go', ['G1', 'S2']), 'loadpano(scene/G1/S2/scene.xml,null,MERGE); trace(go %3);');
});

test('variable paths split into names and bracketed keys', () => {
  assert.deepEqual(splitPath('hotspot[hs 1].point[0].ath'), [{ name: 'hotspot' }, { index: 'hs 1' }, { name: 'point' }, { index: '0' }, { name: 'ath' }]);
  assert.deepEqual(splitPath('view.fov'), [{ name: 'view' }, { name: 'fov' }]);
});

test('conditions compare numbers, texts and variables', () => {
  const vars = { a: 1, 'xml.scene': 'scene1', flag: 'true' };
  const lookup = (n) => (n.toLowerCase() in vars ? { defined: true, value: vars[n.toLowerCase()] } : { defined: false });
  const cases = [
    ['a == 1', true], ['a == 2', false], ['a != 2', true], ['a GT 0 AND a LT 2', true], ['a >= 2 OR a < 0', false],
    ['xml.scene == scene1', true], ["xml.scene == 'scene2'", false], ['flag', 'true'], ['unset', undefined], ['!unset', true],
    ['a + 2 == 3', true], ['-1 < a', true], ['(a == 1) && !(a == 2)', true], ['10 > 9', true], ["'10' > '9'", true],
  ];
  for (const [text, expected] of cases) assert.equal(evaluate(text, lookup), expected, text);
});

test('blend arguments of loadpano and loadscene give seconds', async () => {
  const { blendSeconds } = await import('../../src/blend.js');
  const cases = [['BLEND(1)', 1], ['blend(0.5, easeInCubic)', 0.5], ['2', 2], ['', 0], ['NOBLEND', 0], ['BLEND(-1)', 0], ['BLEND(99)', 30]];
  for (const [text, seconds] of cases) assert.equal(blendSeconds(text), seconds, text);
});
