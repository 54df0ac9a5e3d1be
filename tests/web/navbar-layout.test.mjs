// The navigation bar's title between its items: centred, moved, then cut, with the back
// button giving up its title first.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { barLayout } from '../../web/navbar-layout.js';

// A 390-point bar with 8-point gaps; a back button whose chevron ends at 30 and whose full
// and short titles are 150 and 40 wide; a right item from 330.
const bar = { width: 390, gap: 8, rightStart: 330, back: { full: 150, short: 40 } };
const withBack = (title, leftEnd = 30 + 150) => barLayout({ ...bar, leftEnd, title });

test('a title centres, moves, then the back button gives up its title, then the title is cut', () => {
  const cases = [
    // [what, title width, expected back, left, width]
    ['centred with the full back title', 100, 'full', 188, 100],
    ['moved right of the full back title', 134, 'full', 188, 134],
    ['the back title shortened to "Back"', 200, 'short', 95, 200],
    ['the chevron alone, the title moved left to fit', 270, 'chevron', 52, 270],
    ['cut where nothing more gives', 400, 'chevron', 38, 284],
  ];
  for (const [what, title, back, left, width] of cases) {
    assert.deepEqual(withBack(title), { back, left, width }, what);
  }
});

test('without a back button the title centres between its items, or moves, or is cut', () => {
  const plain = (title, leftEnd, rightStart) => barLayout({ width: 390, gap: 8, leftEnd, rightStart, title });
  assert.deepEqual(plain(120, 8, 382), { back: null, left: 135, width: 120 });
  // A wide right item pushes the title left, off the centre.
  assert.deepEqual(plain(120, 60, 200), { back: null, left: 72, width: 120 });
  assert.deepEqual(plain(300, 60, 200), { back: null, left: 68, width: 124 });
});
