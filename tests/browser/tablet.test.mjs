// The tablet: the share sheet is a popover hanging from a quarter of the pane's height,
// centred across it, in portrait and landscape, and a tap beside it closes it; the
// document picker is a form sheet centred on the screen, and an action sheet keeps a
// phone's width, as it does on a phone turned on its side.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { box, inside } from './measure.mjs';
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

test('on a tablet the share sheet is a popover at a quarter of the pane, centred', { skip }, async () => {
  await phone.saveASetting();
  await choose('Device', 'Tablet');
  for (const orientation of ['Portrait', 'Landscape']) {
    await choose('Orientation', orientation);
    await phone.tapRow('Export Settings');
    const sheet = page.getByRole('dialog', { name: 'Share' });
    await sheet.getByRole('button', { name: 'Save to Files' }).waitFor();
    const [screen, popover] = [await box(page.locator('#screen')), await box(sheet)];
    assert.ok(inside(popover, screen), `${orientation}: the popover is on the screen`);
    assert.ok(popover.width < screen.width / 2, `${orientation}: a popover, not a full-width sheet`);
    assert.ok(Math.abs(popover.x + popover.width / 2 - (screen.x + screen.width / 2)) < 1, `${orientation}: centred`);
    const top = (popover.y - screen.y) / screen.height;
    assert.ok(top > 0.25 && top < 0.28, `${orientation}: hangs from a quarter of the height (${top})`);
    assert.equal(await page.locator('.layer .backdrop').count(), 0, 'the screen around it is not dimmed');
    await page
      .locator('#screen')
      .screenshot({ path: path.join(output, `tablet-share-${orientation.toLowerCase()}.png`) });
    // A tap beside the popover closes it.
    await page.mouse.click(screen.x + 20, screen.y + screen.height - 20);
    await sheet.waitFor({ state: 'detached' });
  }
  await choose('Orientation', 'Portrait');
  await choose('Device', 'Phone');
});

test(
  'on a tablet the document picker is a centred form sheet and an action sheet is phone-wide',
  { skip },
  async () => {
    await choose('Device', 'Tablet');
    const screen = await box(page.locator('#screen'));
    await phone.tapRow('Import Settings');
    const picker = page.getByRole('dialog', { name: 'Browse' });
    await picker.waitFor();
    const sheet = await box(picker);
    assert.ok(
      sheet.width <= 540 && Math.abs(sheet.x + sheet.width / 2 - (screen.x + screen.width / 2)) < 1,
      'a centred card',
    );
    assert.ok(
      sheet.y > screen.y + 100 && sheet.y + sheet.height < screen.y + screen.height - 100,
      'clear of both edges',
    );
    await picker.getByRole('button', { name: 'Cancel' }).click();
    await picker.waitFor({ state: 'detached' });

    await page.locator('nav').getByRole('button', { name: 'Respring' }).click();
    await phone.choose('Cancel');
    await phone.tapRow('Notification Filter');
    await phone.answerReminder('OK');
    await phone.tapBarButton('New');
    await phone.pickApp('mail', 'Mail');
    await phone.answerReminder('OK');
    await phone.tapRow('Mail');
    await phone.tapRow(/^Mode/);
    const actions = await box(phone.dialog());
    assert.ok(actions.width <= 375, `the action sheet is ${actions.width} wide`);
    await phone.choose('Cancel');
    await phone.back();
    await phone.answerReminder('OK');
    await phone.back();
    await choose('Device', 'Phone');
  },
);

test('on a phone on its side an action sheet keeps the upright width, centred at the bottom', { skip }, async () => {
  await choose('Device', 'Phone');
  await choose('Orientation', 'Landscape');
  const screen = await box(page.locator('#screen'));
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapRow('Mail');
  await phone.tapRow(/^Mode/);
  const actions = await box(phone.dialog());
  assert.ok(actions.width <= 375, `the action sheet is ${actions.width} wide`);
  assert.ok(Math.abs(actions.x + actions.width / 2 - (screen.x + screen.width / 2)) < 1, 'centred');
  assert.ok(inside(actions, screen), 'on the screen');
  await page.locator('#screen').screenshot({ path: path.join(output, 'phone-landscape-action-sheet.png') });
  await phone.choose('Cancel');
  await phone.back();
  await phone.answerReminder('OK');
  await phone.back();
  await choose('Orientation', 'Portrait');
});
