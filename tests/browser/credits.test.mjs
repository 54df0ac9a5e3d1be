// The credit rows at the foot of the root pane keep their own subtitles however the table
// is scrolled: a cell the table reuses for another credit shows that credit's texts.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip } from './phone.mjs';

let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

function credits() {
  const file = path.join(repository, 'prefs', 'resources', 'Root.plist');
  const reader = 'import json, plistlib, sys; print(json.dumps(plistlib.load(open(sys.argv[1], "rb"))))';
  const { items } = JSON.parse(execFileSync('python3', ['-c', reader, file], { encoding: 'utf8' }));
  return items.filter((item) => item.cellClass === 'SPCreditCell');
}

async function scrollTable(to) {
  const scroll = phone.page.locator('.table-scroll').first();
  await scroll.evaluate((node, where) => {
    node.scrollTop = where === 'top' ? 0 : node.scrollHeight;
  }, to);
  await new Promise((resolve) => setTimeout(resolve, 400));
}

test('every credit row shows its own subtitle after scrolling back and forth', { skip }, async () => {
  for (let turn = 0; turn < 3; turn++) {
    await scrollTable('bottom');
    for (const credit of credits()) {
      const row = phone.row(credit.label);
      await row.waitFor();
      assert.equal(await row.locator('.cell-detail').textContent(), credit.subtitle, `${credit.label}, turn ${turn}`);
    }
    await scrollTable('top');
    await phone.row('Banners').waitFor();
  }
});
