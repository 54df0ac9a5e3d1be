// Where a table's parts sit, which row a height falls on, where a dragged row lands and
// where a row moved from the keyboard goes.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { dropDestination, layOut, rowAt, stepDestination } from '../../web/table-layout.js';

// Two sections: "Valid" with three 44-point rows, "Invalid" with one; 38-point headers,
// a 20-point footer on the first; a 100-point table header.
const table = {
  header: { frame: [0, 0, 390, 100] },
  footer: null,
  contentHeight: 0,
  sections: [
    { headerHeight: 38, footerHeight: 20, rowCount: 3, rowHeights: [[44, 3]] },
    { headerHeight: 38, footerHeight: 0, rowCount: 1, rowHeights: [[44, 1]] },
  ],
};

test('sections follow the table header, each header, rows and footer in turn', () => {
  const layout = layOut(table);
  assert.deepEqual(
    layout.sections.map(({ headerTop, rowsTop, rowsHeight, footerTop }) => [headerTop, rowsTop, rowsHeight, footerTop]),
    [
      [100, 138, 132, 270],
      [290, 328, 44, 372],
    ],
  );
  assert.equal(layout.height, 372);
  assert.equal(layOut({ ...table, contentHeight: 1000 }).height, 1000, 'the device may know of more content');
});

test('a height falls on the row of its run, in its upper or lower half', () => {
  const runs = {
    rowsTop: 0,
    section: {
      rowHeights: [
        [44, 2],
        [0.01, 1],
        [60, 2],
      ],
    },
  };
  const cases = [
    [0, 0, true],
    [30, 0, false],
    [44, 1, true],
    [87.9, 1, false],
    [88.001, 2, true],
    [88.5, 3, true],
    [200, 4, false],
    [500, 5, true],
  ];
  for (const [offset, row, upperHalf] of cases) {
    assert.deepEqual(rowAt(runs, offset), { row, upperHalf }, `at ${offset}`);
  }
});

test('a dropped row lands where UIKit would put it', () => {
  const layout = layOut(table);
  const cases = [
    // from, height dropped at, destination
    [{ section: 0, row: 0 }, 200, { section: 0, row: 0 }], // the upper half of the next row: no move
    [{ section: 0, row: 0 }, 220, { section: 0, row: 1 }], // its lower half: past it
    [{ section: 0, row: 2 }, 140, { section: 0, row: 0 }], // the top of the first
    [{ section: 0, row: 0 }, 265, { section: 0, row: 2 }], // past the last of its own section
    [{ section: 0, row: 1 }, 300, { section: 1, row: 0 }], // the other section's header
    [{ section: 0, row: 1 }, 360, { section: 1, row: 1 }], // below the other section's only row
    [{ section: 1, row: 0 }, 120, { section: 0, row: 0 }], // above everything
    [{ section: 1, row: 0 }, 5000, { section: 1, row: 0 }], // below everything
  ];
  for (const [from, y, destination] of cases) {
    assert.deepEqual(dropDestination(layout, from, y), destination, `${JSON.stringify(from)} at ${y}`);
  }
});

test('a row moved from the keyboard steps within its section, then across', () => {
  const sections = table.sections;
  const cases = [
    [{ section: 0, row: 1 }, -1, { section: 0, row: 0 }],
    [{ section: 0, row: 1 }, 1, { section: 0, row: 2 }],
    [{ section: 0, row: 2 }, 1, { section: 1, row: 0 }],
    [{ section: 1, row: 0 }, -1, { section: 0, row: 3 }],
    [{ section: 0, row: 0 }, -1, null],
    [{ section: 1, row: 0 }, 1, null],
  ];
  for (const [from, direction, destination] of cases) {
    assert.deepEqual(
      stepDestination(sections, from, direction),
      destination,
      `${JSON.stringify(from)} by ${direction}`,
    );
  }
});
