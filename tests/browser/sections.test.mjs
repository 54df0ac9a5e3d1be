// Section footers as high as their text: on the root pane no footer runs into the header
// or the group after it, on a phone and on a tablet in both orientations.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip } from './phone.mjs';

const output = path.join(repository, 'test-output');
let phone;
let page;

before(async () => {
  if (skip) return;
  mkdirSync(output, { recursive: true });
  phone = await Phone.boot();
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

const choose = (group, name) => phone.pressChrome(group, name);

// Every footer's text against what follows it in the table: [footer, its bottom, the top of the next header or group].
function footerClearances() {
  return page
    .locator('.table-content')
    .first()
    .evaluate((content) => {
      const parts = [...content.children].filter((node) =>
        node.matches('.section-title, .section-footer, .section-group'),
      );
      const top = (node) => node.getBoundingClientRect().top;
      return parts
        .filter((node) => node.matches('.section-footer'))
        .map((footer) => {
          const text = document.createRange();
          text.selectNodeContents(footer);
          const bottom = text.getBoundingClientRect().bottom;
          const next =
            parts
              .map(top)
              .filter((y) => y > top(footer))
              .sort((a, b) => a - b)[0] ?? Infinity;
          return [footer.textContent.slice(0, 40), bottom, next];
        });
    });
}

test('root pane footers end before the next section starts', { skip }, async () => {
  for (const [device, orientation] of [
    ['Phone', 'Portrait'],
    ['Tablet', 'Portrait'],
    ['Tablet', 'Landscape'],
  ]) {
    await choose('Device', device);
    await choose('Orientation', orientation);
    for (const scroll of [0, 600]) {
      await page
        .locator('.table-scroll')
        .first()
        .evaluate((node, y) => {
          node.scrollTop = y;
        }, scroll);
      await new Promise((resolve) => setTimeout(resolve, 400));
      const clearances = await footerClearances();
      assert.ok(clearances.length > 0);
      for (const [footer, bottom, next] of clearances) {
        assert.ok(
          bottom <= next,
          `${device} ${orientation}: "${footer}…" ends at ${bottom}, the next section starts at ${next}`,
        );
      }
    }
    await page
      .locator('#screen')
      .screenshot({ path: path.join(output, `sections-${device}-${orientation}.png`.toLowerCase()) });
  }
  await choose('Orientation', 'Portrait');
  await choose('Device', 'Phone');
});
