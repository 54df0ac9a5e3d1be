// The navigation bar on the page. A pane whose specifier file gives the bar no colours (as
// third-party files do) keeps the platform's translucent bar with its hairline and tinted
// items, and the status bar that goes with it, in light and in dark appearance. A title
// is drawn in the label colour, the bar's buttons in the tint. A long title makes room for
// itself: the back button shortens its title to "Back" or shows its chevron alone, and
// nothing in the bar overlaps.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { contrast, parseColor } from './measure.mjs';
import { Phone, skip, until } from './phone.mjs';

const output = path.join(repository, 'test-output');
const bundle = 'Library/PreferenceBundles/VelmoPrefs.bundle';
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

const computed = (locator, property) => locator.evaluate((node, name) => getComputedStyle(node)[name], property);

async function showAppearance(name) {
  await phone.pressChrome('Appearance', name);
}

// The installed Time pane's file without its colours and header, as a third party writes one.
function stripTheTimePane() {
  const file = path.join(phone.device.root, bundle, 'Time.plist');
  const script = `import plistlib, sys
path = sys.argv[1]
pane = plistlib.load(open(path, "rb"))
for key in ("tintColor", "headerColor", "darkHeaderColor", "textColor", "darkTextColor"):
    pane.pop(key, None)
pane["items"] = [item for item in pane["items"] if "headerCellClass" not in item]
plistlib.dump(pane, open(path, "wb"))`;
  execFileSync('python3', ['-c', script, file]);
}

test('a pane without bar colours keeps the platform bar, its hairline and tinted items', { skip }, async () => {
  stripTheTimePane();
  await phone.tapRow('Time');
  await phone.shows('');
  await page.getByRole('switch', { name: 'Show Time' }).waitFor();
  const bar = page.locator('nav.navbar');
  const back = page.locator('.back-button');
  for (const [appearance, clock] of [
    ['Light', 'rgb(0, 0, 0)'],
    ['Dark', 'rgb(255, 255, 255)'],
  ]) {
    await showAppearance(appearance);
    await until(
      async () => (await computed(page.locator('.status-bar'), 'color')) === clock,
      `the ${appearance} clock`,
    );
    assert.notEqual(await computed(bar, 'backdropFilter'), 'none', 'the bar is translucent');
    assert.notEqual(await computed(bar, 'boxShadow'), 'none', 'the bar keeps its hairline');
    const background = parseColor(await computed(bar, 'backgroundColor'));
    const items = parseColor(await computed(back, 'color'));
    assert.ok(contrast(items, background) >= 3, `the back button stands out (${contrast(items, background)}:1)`);
    assert.ok(contrast(parseColor(clock), background) >= 4.5, 'the clock stands out');
    await page
      .locator('#screen')
      .screenshot({ path: path.join(output, `unthemed-pane-${appearance.toLowerCase()}.png`) });
  }
  await showAppearance('Light');
  await phone.back();
});

test('an unthemed bar draws its title in the label colour and its buttons in the tint', { skip }, async () => {
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.shows('Notification Filter');
  const title = page.locator('.navbar-title');
  const button = page.locator('nav').getByRole('button', { name: 'New', exact: true });
  const tint = await computed(page.locator('.back-button'), 'color');
  for (const [appearance, label] of [
    ['Light', 'rgb(0, 0, 0)'],
    ['Dark', 'rgb(255, 255, 255)'],
  ]) {
    await showAppearance(appearance);
    await until(async () => (await computed(title, 'color')) === label, `the ${appearance} title colour`);
    assert.equal(await computed(button, 'color'), tint, 'the bar button takes the tint');
    assert.notEqual(tint, label);
  }
  await showAppearance('Light');
  await phone.back();
});

// The drawn text of each of the bar's items: [text, left, right], and whether the title is cut.
function barTexts() {
  return page
    .locator('.navbar-row')
    .first()
    .evaluate((row) => {
      const items = [...row.querySelectorAll(':scope > .back-button, :scope > .navbar-title, :scope > .bar-button')];
      const texts = items
        .filter((item) => item.textContent.trim() && !item.querySelector('[hidden]:only-child'))
        .map((item) => {
          const range = document.createRange();
          range.selectNodeContents(item);
          const { left, right } = range.getBoundingClientRect();
          return [item.textContent.trim(), left, right];
        });
      const title = row.querySelector('.navbar-title');
      return {
        texts,
        titleCut: title.scrollWidth > title.clientWidth + 1,
        back: row.querySelector('.back-title')?.hidden ? '' : row.querySelector('.back-title')?.textContent,
      };
    });
}

function assertSideBySide({ texts }, what) {
  const sorted = [...texts].sort((a, b) => a[1] - b[1]);
  for (let index = 1; index < sorted.length; index++) {
    assert.ok(
      sorted[index - 1][2] <= sorted[index][1],
      `${what}: "${sorted[index - 1][0]}" runs into "${sorted[index][0]}"`,
    );
  }
}

test('a long title makes the back button give up its title before anything overlaps', { skip }, async () => {
  await phone.tapRow('Notification Replacement');
  await phone.shows('Notification Replacement');
  let bar = await barTexts();
  assertSideBySide(bar, 'Notification Replacement');
  assert.equal(bar.titleCut, false, 'the title shows whole');
  assert.ok(['', 'Back'].includes(bar.back), `the back button gave way (${bar.back})`);

  await phone.tapBarButton('New');
  await phone.shows('Applications');
  bar = await barTexts();
  assertSideBySide(bar, 'Applications');
  assert.equal(bar.titleCut, false);
  await phone.back();
  await phone.back();
});
