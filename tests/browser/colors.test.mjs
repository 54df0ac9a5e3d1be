// The colours the platform draws itself, in light and dark appearance: texts at WCAG AA
// (4.5:1) against what they sit on — section titles and footers, a placeholder, the
// destructive action of an alert — and graphics at 3:1 — the disclosure chevron — with
// the dark variants in dark appearance (chevrons dimmer, the alert's separators dark);
// a slider's track is the system fill after the thumb, not a dark bar.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { contrast, parseColor, pixels } from './measure.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

async function showAppearance(name) {
  await phone.pressChrome('Appearance', name);
  await until(
    () => page.locator('#screen').evaluate((node, dark) => node.classList.contains('dark') === dark, name === 'Dark'),
    'the screen redrawn',
  );
}

// A computed colour of an element (or its pseudo-element), and the opaque colour it sits on.
function colours(locator, property, pseudo = null) {
  return locator.evaluate(
    (node, [name, part]) => {
      const ground = (start) => {
        for (let each = start; each; each = each.parentElement) {
          const colour = getComputedStyle(each).backgroundColor;
          if (!/rgba\(.*, 0\)$/.test(colour) && colour !== 'transparent') return colour;
        }
        return 'rgb(255, 255, 255)';
      };
      return { colour: getComputedStyle(node, part)[name], ground: ground(node) };
    },
    [property, pseudo],
  );
}

const ratio = ({ colour, ground }) => contrast(parseColor(colour), parseColor(ground));

test('the root pane: section texts at 4.5:1, the chevron at 3:1 and dimmer in dark', { skip }, async () => {
  const chevron = {};
  for (const appearance of ['Light', 'Dark']) {
    await showAppearance(appearance);
    for (const text of [page.locator('.section-title').first(), page.locator('.section-footer').first()]) {
      const measured = await colours(text, 'color');
      // Section texts sit on the grouped background of the table.
      measured.ground = await page
        .locator('.table-scroll')
        .first()
        .evaluate((node) => getComputedStyle(node).backgroundColor);
      assert.ok(ratio(measured) >= 4.5, `${appearance}: "${await text.textContent()}" at ${ratio(measured)}:1`);
    }
    const row = phone.row('Banners');
    const measured = await colours(row.locator('.accessory.disclosure'), 'borderTopColor', '::after');
    measured.ground = await row.evaluate((node) => getComputedStyle(node).backgroundColor);
    assert.ok(ratio(measured) >= 3, `${appearance}: the chevron at ${ratio(measured)}:1`);
    chevron[appearance] = parseColor(measured.colour);
  }
  assert.ok(chevron.Dark.r < chevron.Light.r, 'the dark chevron is dimmer than the light one');
});

test('an alert draws its destructive action at 4.5:1 and its separators dark in dark', { skip }, async () => {
  const separators = {};
  for (const appearance of ['Light', 'Dark']) {
    await showAppearance(appearance);
    await page.locator('nav').getByRole('button', { name: 'Respring' }).click();
    const destructive = phone.dialog().locator('.alert-action.destructive');
    await destructive.waitFor();
    const measured = await colours(destructive, 'color');
    assert.ok(ratio(measured) >= 4.5, `${appearance}: the destructive action at ${ratio(measured)}:1`);
    separators[appearance] = (await colours(phone.dialog().locator('.alert-actions'), 'borderTopColor')).colour;
    await phone.choose('Cancel');
  }
  assert.notEqual(separators.Dark, separators.Light, 'the dark separator is its own colour');
});

test('a placeholder reads at 4.5:1 and a slider track is light after the thumb', { skip }, async () => {
  await phone.tapRow('Time');
  const field = phone.row('Pattern').getByRole('textbox');
  await field.waitFor();
  for (const appearance of ['Light', 'Dark']) {
    await showAppearance(appearance);
    const measured = await colours(field, 'color', '::placeholder');
    measured.ground = await phone.row('Pattern').evaluate((node) => getComputedStyle(node).backgroundColor);
    assert.ok(ratio(measured) >= 4.5, `${appearance}: the placeholder at ${ratio(measured)}:1`);
  }
  await showAppearance('Light');
  await phone.back();
  await phone.tapRow('Display');
  // Corner Radius sits at 13 of 30: near its right end the track shows as drawn.
  const slider = await phone.row('Corner Radius').getByRole('slider').boundingBox();
  const region = await pixels(page, {
    x: slider.x + slider.width - 8,
    y: slider.y + slider.height / 2 - 1,
    width: 2,
    height: 2,
  });
  const { r, g, b } = region.at(0, 0);
  assert.ok(Math.min(r, g, b) > 200, `the track after the thumb is a light fill (${r}, ${g}, ${b})`);
  await phone.back();
});
