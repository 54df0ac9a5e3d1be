// Controls in their rows: a slider whose row asks for it shows its number beside it, inside
// the row and clear of the slider, and the number follows a drag; a text-entry row keeps
// its whole title and gives the field the rest of the row.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { box, inside, overlap } from './measure.mjs';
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

test('a slider with showValue shows its number, which follows the thumb', { skip }, async () => {
  await phone.tapRow('Display');
  const row = phone.row('Corner Radius');
  await row.waitFor();
  const number = row.locator('.cell-extras .label');
  assert.equal(await number.textContent(), '13');
  const slider = row.getByRole('slider', { name: 'Corner Radius' });
  const [rowBox, numberBox, sliderBox] = [await box(row), await box(number), await box(slider)];
  assert.ok(inside(numberBox, rowBox) && inside(sliderBox, rowBox), 'the number and the slider sit in the row');
  assert.ok(!overlap(numberBox, sliderBox), 'the number is clear of the slider');

  // A click at the slider's right end drags the thumb there.
  await page.mouse.click(sliderBox.x + sliderBox.width - 1, sliderBox.y + sliderBox.height / 2);
  await until(async () => (await number.textContent()) === '30', 'the number at 30');
  await until(() => Math.round(phone.device.plist('lan.kavor.velmo.prefs')?.cornerRadius ?? 0) === 30, 'the file');
  // A slider whose row does not ask shows no number.
  assert.equal(await phone.row('Blur Strength').locator('.cell-extras .label').count(), 0);
  await phone.back();
});

test('a text-entry row keeps its title whole and gives the field the rest', { skip }, async () => {
  await phone.tapRow('Display');
  const row = phone.row('Background Colour');
  await row.waitFor();
  const title = row.locator('.cell-title .label');
  const field = row.getByRole('textbox');
  assert.equal(await title.evaluate((node) => node.scrollWidth <= node.clientWidth), true, 'the title is not cut');
  const [rowBox, titleBox, fieldBox] = [await box(row), await box(title), await box(field)];
  assert.ok(inside(fieldBox, rowBox) && !overlap(titleBox, fieldBox), 'the field sits beside the title');
  assert.ok(fieldBox.width > rowBox.width / 3, 'the field takes the rest of the row');
  await phone.back();
});
