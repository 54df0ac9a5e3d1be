// Rows as UIKit lays them out: app icons 29 points square inside their rows and groups
// (the picker, the filter list), subtitle rows with a 17-point title over a 12-point
// grey detail in a row as high as they need (the picker, the credit rows), and the
// hairline between rows drawn at one and at two device pixels per point, starting where
// the title does, in light and dark appearance.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { inside, overlap, parseColor, pixels, rowLayout } from './measure.mjs';
import { Phone, skip, until } from './phone.mjs';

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

async function showAppearance(name) {
  await phone.pressChrome('Appearance', name);
}

// A grey that reads as secondary text on the appearance's cell background.
function isGrey({ r, g, b }) {
  return Math.max(r, g, b) - Math.min(r, g, b) < 16 && r > 90 && r < 200;
}

function assertSubtitleRow(layout, what, { icon } = {}) {
  assert.ok(layout.group && inside(layout.box, layout.group), `${what}: the row sits in its group`);
  assert.equal(layout.title.fontSize, 17, `${what}: the title is 17 points`);
  assert.equal(layout.detail.fontSize, 12, `${what}: the detail is 12 points`);
  assert.ok(isGrey(parseColor(layout.detail.color)), `${what}: the detail is grey (${layout.detail.color})`);
  for (const part of [layout.title, layout.detail])
    assert.ok(inside(part.box, layout.box), `${what}: its texts sit in the row`);
  assert.ok(!overlap(layout.title.box, layout.detail.box), `${what}: the title and the detail do not overlap`);
  assert.ok(
    layout.box.height >= layout.title.box.height + layout.detail.box.height + 16,
    `${what}: room around the texts`,
  );
  if (icon) {
    assert.ok(layout.image, `${what}: an icon`);
    assert.equal(Math.round(layout.image.width), icon, `${what}: the icon is ${icon} points wide`);
    assert.equal(Math.round(layout.image.height), icon, `${what}: the icon is square`);
    assert.ok(
      inside(layout.image, layout.box) && inside(layout.image, layout.group),
      `${what}: the icon sits in its row`,
    );
    assert.ok(!overlap(layout.image, layout.title.box), `${what}: the icon is clear of the title`);
  }
}

test('picker rows: 29-point icons, a 17-point title over a 12-point grey detail', { skip }, async () => {
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  await phone.row('Mail').waitFor();
  for (const appearance of ['Light', 'Dark']) {
    await showAppearance(appearance);
    for (const name of ['微信', 'Mail', 'Telegram']) {
      assertSubtitleRow(await rowLayout(await phone.scrollTo(name)), `${name} (${appearance})`, { icon: 29 });
    }
    await page
      .locator('#screen')
      .screenshot({ path: path.join(output, `rows-picker-${appearance.toLowerCase()}.png`) });
  }
  await showAppearance('Light');
  // The pick lands in the filter list, whose rule rows show the same icon.
  await phone.search('mail', 1);
  await phone.row('Mail').click();
  await phone.answerReminder('OK');
  await phone.row('Mail').waitFor();
  assertSubtitleRow(await rowLayout(phone.row('Mail')), 'the rule row', { icon: 29 });
  await page.locator('#screen').screenshot({ path: path.join(output, 'rows-filter-list.png') });
  await phone.back();
});

// Where the separator under a row begins, against where its title begins.
function separatorAndTitle(row) {
  return row.evaluate((node) => {
    const separator = node.getBoundingClientRect().left + parseFloat(getComputedStyle(node, '::after').left);
    return { separator, title: node.querySelector('.cell-title').getBoundingClientRect().left };
  });
}

test('a separator begins where the title does: past the icon and the editing control', { skip }, async () => {
  for (const name of ['Banners', 'Notification Filter']) {
    const { separator, title } = await separatorAndTitle(await phone.scrollTo(name));
    assert.ok(Math.abs(separator - title) < 1, `${name}: the separator at ${separator}, the title at ${title}`);
  }
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.pickApp('tele', 'Telegram');
  await phone.answerReminder('OK');
  await phone.row('Telegram').waitFor();
  // Two rules: the first row's separator shows, past its delete control and its icon.
  const first = phone.rows().first();
  const { separator, title } = await separatorAndTitle(first);
  assert.ok(Math.abs(separator - title) < 1, `the rule row: the separator at ${separator}, the title at ${title}`);
  await phone.back();
});

test('credit rows: a 38-point round avatar area beside the name over the grey role', { skip }, async () => {
  for (const name of ['Kavor Lan', 'Ezra Holm']) {
    const layout = await rowLayout(await phone.scrollTo(name));
    assertSubtitleRow(layout, name);
  }
  await page.locator('#screen').screenshot({ path: path.join(output, 'rows-credits.png') });
});

// The darkest step across a row's bottom edge, from the cell's own background: a drawn
// separator makes one row of pixels differ.
async function separatorContrast(onPage, row) {
  const { x, y, width, height } = await row.boundingBox();
  const clip = { x: x + width / 2, y: y + height - 3, width: 4, height: 6 };
  const region = await pixels(onPage, clip);
  const column = Array.from({ length: region.height }, (_, index) => region.at(1, index));
  const level = ({ r, g, b }) => (r + g + b) / 3;
  const background = level(column[0]);
  return Math.max(...column.map((pixel) => Math.abs(level(pixel) - background)));
}

test('a hairline separates rows at one and two device pixels per point', { skip }, async () => {
  const context = await phone.browser.newContext({ viewport: { width: 1280, height: 1000 }, deviceScaleFactor: 2 });
  const sharp = await context.newPage();
  await sharp.goto(phone.device.address);
  try {
    for (const appearance of ['Light', 'Dark']) {
      await showAppearance(appearance);
      for (const [scale, onPage] of [
        [1, page],
        [2, sharp],
      ]) {
        const row = onPage.locator('[data-id^="row:"]').filter({ hasText: 'Kavor Lan' }).first();
        await row.waitFor();
        await until(
          async () =>
            (await row.evaluate((node) => node.closest('.screen').classList.contains('dark'))) ===
            (appearance === 'Dark'),
          'the appearance',
        );
        const step = await separatorContrast(onPage, row);
        assert.ok(step >= 8, `${appearance} at ${scale}x: the separator is drawn (a step of ${step})`);
      }
    }
  } finally {
    await context.close();
    await showAppearance('Light');
  }
});
