// Han and emoji on the page. On a device in Simplified Chinese, the root pane's labels and
// the picker's Han app names are drawn in the CJK font, one em wide, and not as the box a
// missing glyph leaves; an emoji in the page's font comes out in colour.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { fontsDrawing, glyph } from './measure.mjs';
import { Phone, skip } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (skip) return;
  phone = await Phone.boot({ language: 'zh-Hans' });
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

async function assertHanDrawn(locator, what) {
  await locator.waitFor();
  const text = await locator.textContent();
  const character = [...text].find((each) => /\p{Script=Han}/u.test(each));
  assert.ok(character, `${what} ("${text}") holds a Han character`);
  const measured = await glyph(locator, character, character === '字' ? '文' : '字');
  assert.ok(measured.ink && measured.distinct, `${what}: "${character}" is drawn as a glyph, not a box`);
  assert.ok(Math.abs(measured.advance - 1) < 0.1, `${what}: "${character}" is one em wide (${measured.advance} em)`);
  const families = (await fontsDrawing(page, locator)).map((font) => font.familyName);
  assert.ok(
    families.some((family) => /Noto Sans CJK/.test(family)),
    `${what} is drawn in ${families.join(', ')}`,
  );
}

test('the root pane in Chinese draws its Han labels in the CJK font', { skip }, async () => {
  await assertHanDrawn(phone.row(phone.label('Banners')).locator('.cell-title'), 'a row title');
  await assertHanDrawn(page.locator('.section-title').filter({ hasText: phone.label('Options') }), 'a section header');
  await assertHanDrawn(page.locator('.section-footer').first(), 'a section footer');
});

test('the picker draws Han app names in the CJK font', { skip }, async () => {
  await phone.tapRow(phone.label('Notification Filter'));
  await phone.answerReminder('OK');
  await phone.tapBarButton(phone.label('New'));
  await phone.shows(phone.label('Applications'));
  for (const name of ['微信', '哔哩哔哩', '支付宝']) await assertHanDrawn(phone.row(name).locator('.cell-title'), name);
});

test('an emoji in the page font comes out in colour', { skip }, async () => {
  const measured = await glyph(page.locator('#screen'), '😀', '🔔');
  assert.ok(measured.ink && measured.distinct && measured.coloured, 'the emoji is drawn in colour');
});
