// Filter rules on the web display: a rule added through the picker, dragged to
// "Invalid", opened, given a mode and a condition with a keyword, and the main
// preference file after each step.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';

const preferences = 'lan.kavor.velmo.prefs';
let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

const rules = () => phone.device.plist(preferences) ?? {};

test('a rule added through the picker is dragged to "Invalid"', { skip }, async () => {
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.pickApp('tele', 'Telegram');
  await phone.answerReminder('OK');
  await phone.row('Telegram').waitFor();
  assert.equal(rules().Enabled[0].sectionID, 'com.example.telegram');

  const invalid = phone.page.locator('.section-title', { hasText: 'Invalid' });
  await phone.page.getByRole('button', { name: 'Reorder Telegram', exact: true }).dragTo(invalid);
  await until(() => rules().Disabled?.length === 1, 'the rule reaching "Disabled"');
  assert.deepEqual(rules().Enabled, []);
  // The row now sits in the second section.
  assert.equal(await phone.row('Telegram').getAttribute('data-id'), 'row:1.0');
});

test('the moved rule gets a mode and a condition with a keyword', { skip }, async () => {
  await phone.tapRow('Telegram');
  await phone.shows('Telegram');
  await phone.tapRow(/^Mode/);
  await phone.choose('Whitelist');
  await phone.row('Mode : Whitelist').waitFor();

  await phone.tapRow(/^New$/);
  await phone.row(/^Keyword/).waitFor();
  await phone.tapRow(/^Keyword/);
  await phone.typeInAlert(' 验证码 code');
  await phone.choose('Confirm');
  await phone.row('Keyword :  验证码 code').waitFor();

  await phone.back();
  await phone.row('Message Contains  验证码 code').waitFor();
  await phone.back();
  await phone.answerReminder('OK');
  await phone.shows('Notification Filter');

  const file = rules();
  assert.deepEqual(file.Enabled, []);
  assert.deepEqual(file.Disabled, [
    {
      sectionID: 'com.example.telegram',
      condition: 'or',
      mode: 'whitelist',
      action: 'saveVelmoApp',
      items: [{ type: 'message', method: 'contains', keyword: ' 验证码 code' }],
    },
  ]);
});
