// Do-not-disturb keywords on the web display: added through the alert (a duplicate kept,
// an empty one ignored, one the file cannot store refused with the reason shown), one
// deleted, and "lan.kavor.velmo.dndkeywords.plist", which the deletion reaches only with
// the next write, when the screen goes.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

const keywords = () => phone.device.plist('lan.kavor.velmo.dndkeywords')?.dndkeywords;
const keywordRows = async () => (await phone.rows().locator('.cell-title').allTextContents()).slice(0, -1);

async function add(keyword) {
  await phone.tapRow(/^New$/);
  await phone.typeInAlert(keyword);
  await phone.choose('OK');
}

test('keywords are added as typed, duplicates kept and empty ones ignored', { skip }, async () => {
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await add('urgent');
  await add('urgent');
  await add('');
  await add(' call me ');
  await until(async () => (await keywordRows()).length === 3, 'three keyword rows');
  assert.deepEqual(await keywordRows(), ['urgent', 'urgent', ' call me ']);
  assert.deepEqual(keywords(), ['urgent', 'urgent', ' call me ']);
});

test('a deletion reaches the file when the screen goes', { skip }, async () => {
  await phone.row('urgent').getByRole('button', { name: 'Delete urgent' }).click();
  await phone.row('urgent').getByRole('button', { name: 'Delete', exact: true }).click();
  await until(async () => (await keywordRows()).length === 2, 'the row going');
  assert.deepEqual(await keywordRows(), ['urgent', ' call me ']);
  assert.deepEqual(keywords(), ['urgent', 'urgent', ' call me ']);

  await phone.back();
  await phone.page.getByRole('switch', { name: 'Enabled' }).waitFor();
  assert.deepEqual(keywords(), ['urgent', ' call me ']);
});

test('a keyword holding a control character is refused at the alert, with the reason shown', { skip }, async () => {
  const { page } = phone;
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await phone.tapRow(/^New$/);
  await phone.typeInAlert('a\u0001b');
  await phone.dialog().getByRole('button', { name: 'OK', exact: true }).click();

  const reason = phone.dialog().getByText(phone.label('This text holds a character that cannot be saved.'));
  await reason.waitFor();
  assert.equal(await phone.dialog().getByRole('textbox').inputValue(), 'a\u0001b');
  await page.locator('#screen').screenshot({ path: path.join(repository, 'test-output', 'keyword-refused.png') });
  assert.deepEqual(keywords(), ['urgent', ' call me ']);

  await phone.typeInAlert('ab');
  await phone.choose('OK');
  await until(async () => (await keywordRows()).includes('ab'), 'the fixed keyword');
  assert.deepEqual(keywords(), ['urgent', ' call me ', 'ab']);
});
