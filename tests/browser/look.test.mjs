// The look on the web display: the themed root pane in light and dark (screenshots in
// test-output/, the bar in the colours its specifier file gives, the status bar's light
// content, the header in the font the bundle registers), and a press on an appearance
// option that dims it while held and stores the option in its domain file.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;
let page;
const output = path.join(repository, 'test-output');

// A specifier file of the bundle as plain values.
function specifierFile(name) {
  const file = path.join(repository, 'prefs', 'resources', name);
  const reader = 'import json, plistlib, sys; print(json.dumps(plistlib.load(open(sys.argv[1], "rb"))))';
  return JSON.parse(execFileSync('python3', ['-c', reader, file], { encoding: 'utf8' }));
}

// "#6C5CE7" as the browser computes it.
function rgb(hex) {
  const [red, green, blue] = [1, 3, 5].map((start) => parseInt(hex.slice(start, start + 2), 16));
  return `rgb(${red}, ${green}, ${blue})`;
}

const computed = (locator, property) => locator.evaluate((node, name) => getComputedStyle(node)[name], property);
const navigationBar = () => page.locator('nav.navbar');
const chromeAppearance = (name) =>
  page.getByRole('group', { name: 'Appearance' }).getByRole('button', { name, exact: true });

async function showAppearance(name) {
  await chromeAppearance(name).click();
  await until(
    async () => (await chromeAppearance(name).getAttribute('aria-pressed')) === 'true',
    `the ${name} appearance`,
  );
}

before(async () => {
  if (skip) return;
  mkdirSync(output, { recursive: true });
  phone = await Phone.boot();
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

test('the root pane is themed in light and dark as its specifier file says', { skip }, async () => {
  const root = specifierFile('Root.plist');
  const bar = navigationBar();
  for (const [appearance, color, file] of [
    ['Light', root.headerColor, 'look-light.png'],
    ['Dark', root.darkHeaderColor, 'look-dark.png'],
  ]) {
    await showAppearance(appearance);
    await until(async () => (await computed(bar, 'backgroundColor')) === rgb(color), `the ${appearance} bar colour`);
    // The themed bar is opaque and has no hairline; the status bar shows light content.
    assert.equal(await computed(bar, 'backdropFilter'), 'none');
    assert.equal(await computed(bar, 'boxShadow'), 'none');
    assert.equal(await computed(page.locator('.status-bar'), 'color'), 'rgb(255, 255, 255)');
    await page.locator('#screen').screenshot({ path: path.join(output, file) });
  }
  assert.notEqual(rgb(root.headerColor), rgb(root.darkHeaderColor));

  // The header's name is drawn in the font the bundle ships, loaded from the display.
  const name = page.locator('#screen .label').filter({ hasText: root.name }).first();
  assert.match(await computed(name, 'fontFamily'), /^"?DejaVuSerif-Bold"?,/);
  await until(
    () =>
      page.evaluate(() =>
        [...document.fonts].some(
          (font) => font.family.replace(/"/g, '') === 'DejaVuSerif-Bold' && font.status === 'loaded',
        ),
      ),
    'the header font loading',
  );
  await showAppearance('Light');
});

test('a press on an appearance option dims it while held and stores it in its domain file', { skip }, async () => {
  const row = specifierFile('Banner.plist').items.find((item) => item.cellClass === 'AppearanceSelectionTableCell');
  const index = 1;
  const option = () => page.locator('#screen').getByRole('button', { name: row.options[index].text, exact: true });
  await phone.tapRow('Banners');
  await option().waitFor();
  assert.equal(await option().getAttribute('aria-pressed'), 'false');

  const box = await option().boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await until(async () => (await computed(option(), 'opacity')) === '0.5', 'the option dimming while pressed');
  assert.equal(phone.device.plist(row.defaults)?.[row.key] ?? row.default, row.default);
  await page.mouse.up();

  await until(() => phone.device.plist(row.defaults)?.[row.key] === index, `${row.key} = ${index} in the file`);
  await until(async () => (await option().getAttribute('aria-pressed')) === 'true', 'the option checked');
  assert.equal(await computed(option(), 'opacity'), '1');
  // The checked option's checkmark is its picture filled with the row's tint.
  const checkmark = option().locator('.checkmark-mask');
  assert.equal(await computed(checkmark, 'backgroundColor'), rgb(row.tintColor));
  // The picture came from the display with the token, as an object address.
  assert.match(await computed(checkmark, 'maskImage'), /url\("?blob:/);
});
