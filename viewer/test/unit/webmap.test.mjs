import test from 'node:test';
import assert from 'node:assert/strict';
import { coordText, mapOptions, readQuery, usableTemplate } from '../../src/webmap/query.js';
import { degreeLabel, gridStep, linesBetween, stepDecimals } from '../../src/webmap/graticule.js';

test('the web map query is read with doubled ampersands, encoded values and stray percent signs', () => {
  const q = readQuery('?key=a%20b&&lon=120.15&&&lat=30.28&&tiles=https%3A%2F%2F%7Bs%7D.t%2F%7Bz%7D%2F%7Bx%7D%2F%7By%7D.png&&provider=%E7%99%BE%E5%BA%A6&&x=%zz&&lon=1');
  assert.equal(q.get('key'), 'a b');
  assert.equal(q.get('lon'), '120.15', 'the first of a repeated name wins');
  assert.equal(q.get('lat'), '30.28');
  assert.equal(q.get('tiles'), 'https://{s}.t/{z}/{x}/{y}.png');
  assert.equal(q.get('provider'), '百度');
  assert.equal(q.get('x'), '%zz');
});

test('a position is used only when both coordinates are plain numbers in range', () => {
  const cases = [
    ['?key=&&lon=120.15&&lat=30.28', 120.15, 30.28, true],
    ['?lat=-33.9&&lon=-70.5', -70.5, -33.9, true],
    ['?lon= 7 &&lat=-0.5', 7, -0.5, true],
    ['?lng=10&&lat=20', 10, 20, true],
    ['?lon=0&&lat=0', 0, 0, false],
    ['?lon=abc&&lat=30', 0, 0, false],
    ['?lon=12abc&&lat=30', 0, 0, false],
    ['?lon=181&&lat=30', 0, 0, false],
    ['?lon=10&&lat=-90.5', 0, 0, false],
    ['?lon=Infinity&&lat=1', 0, 0, false],
    ['?lon=120', 0, 0, false],
    ['', 0, 0, false],
  ];
  for (const [search, lon, lat, given] of cases) {
    const o = mapOptions(search);
    assert.deepEqual([o.lon, o.lat, o.given], [lon, lat, given], search);
  }
});

test('tile templates must place z, x and y and may only use the placeholders the map fills', () => {
  const cases = [
    ['https://{s}.tile.example/{z}/{x}/{y}.png', true],
    ['//tiles.example/{z}/{x}/{-y}.png?key={key}', true],
    ['tiles/{z}/{x}/{y}{r}.png', true],
    ['file:///srv/tiles/{z}/{x}/{y}.png', true],
    ['https://tiles.example/{z}/{y}.png', false],
    ['https://tiles.example/{z}/{x}/{y}.png?style={style}', false],
    ['javascript:alert({z}{x}{y})', false],
    ['', false],
  ];
  for (const [t, ok] of cases) assert.equal(usableTemplate(t), ok ? t : '', t);
});

test('graticule spacing, labels and answers', () => {
  assert.equal(gridStep(2), 45);
  assert.equal(gridStep(15), 0.005);
  assert.equal(gridStep(0), 90);
  assert.equal(stepDecimals(0.005), 3);
  assert.equal(stepDecimals(45), 0);
  assert.equal(degreeLabel(120.15, 'lon', 3), '120.150°E');
  assert.equal(degreeLabel(-33.5, 'lat', 1), '33.5°S');
  assert.equal(degreeLabel(-1e-12, 'lat', 2), '0.00°');
  assert.deepEqual(linesBetween(-0.01, 0.011, 0.005).map((v) => Math.round(v * 1000)), [-10, -5, 0, 5, 10]);
  assert.equal(coordText(120.15), '120.15');
  assert.equal(coordText(120.1534567891), '120.153457');
  assert.equal(coordText(-0.0000001), '0');
});
