// Device colours as text on the page: readable ones kept, pale ones darkened on a light
// ground and dark ones lightened on a dark ground, until they reach the contrast text needs.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { contrast, parseColor, readableOn } from '../../web/colors.js';

test('colours as the description and the page write them', () => {
  assert.deepEqual(parseColor('rgba(255, 149, 0, 1)'), [255, 149, 0]);
  assert.deepEqual(parseColor('rgb(1,2,3)'), [1, 2, 3]);
  assert.deepEqual(parseColor('#6C5CE7'), [108, 92, 231]);
  assert.equal(parseColor('papayawhip'), null);
  assert.equal(parseColor(undefined), null);
});

test('a tint is kept when readable and moved just far enough when not', () => {
  const light = '#e5e5e5';
  const dark = '#2c2c2e';
  const cases = [
    ['rgba(0, 64, 221, 1)', light, true],
    ['rgba(255, 149, 0, 1)', light, false],
    ['rgba(108, 92, 231, 1)', dark, false],
    ['rgba(255, 255, 255, 1)', dark, true],
  ];
  for (const [tint, ground, kept] of cases) {
    const shown = readableOn(tint, ground);
    assert.equal(shown === tint, kept, `${tint} on ${ground}`);
    assert.ok(contrast(parseColor(shown), parseColor(ground)) >= 4.5, `${shown} on ${ground} is readable`);
  }
  // Darkening keeps the hue: an orange stays more red than blue.
  const [red, , blue] = parseColor(readableOn('rgba(255, 149, 0, 1)', light));
  assert.ok(red > blue);
  assert.equal(readableOn('not a colour', light), 'not a colour');
});
