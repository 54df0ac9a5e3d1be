// Replacement rules on the web display: "New" through the picker, then the rule's type
// sheet, keyword and title alerts and its "Replace app with" picker, checked in
// "lan.kavor.velmo.replace.plist".

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip } from './phone.mjs';

let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

const replacements = () => phone.device.plist('lan.kavor.velmo.replace') ?? {};

// Opens the text-entry alert of a row, types and confirms.
async function enter(rowTitle, text) {
  await phone.tapRow(rowTitle);
  await phone.typeInAlert(text);
  await phone.choose('Confirm');
}

test('a new replacement rule for a picked app has its defaults', { skip }, async () => {
  await phone.tapRow('Notification Replacement');
  await phone.shows('Notification Replacement');
  await phone.tapBarButton('New');
  await phone.pickApp('mail', 'Mail');
  await phone.shows('Notification Replacement');
  await phone.row('Mail').waitFor();
  assert.deepEqual(replacements().Enabled, [
    {
      sectionID: 'com.example.mail',
      method: 'contains',
      type: 'title',
      keyword: '',
      replaceSectionID: '',
      replaceTitle: '',
      replaceMessage: '',
    },
  ]);
});

test('the rule editor stores the type, keyword, app and title', { skip }, async () => {
  await phone.tapRow('Mail');
  await phone.shows('Mail');
  await phone.tapRow(/^Type/);
  await phone.choose('Subtitle');
  await phone.row('Type : Subtitle').waitFor();

  await enter(/^Keyword/, 'Invoice');
  await phone.row('Keyword : Invoice').waitFor();

  await phone.tapRow(/^Replace app/);
  await phone.pickApp('tele', 'Telegram');
  await phone.shows('Mail');
  await phone.row('com.example.telegram').waitFor();

  await enter(/^Replace title/, '账单 Bills');
  await phone.row('Replace title with : 账单 Bills').waitFor();

  await phone.back();
  await phone.shows('Notification Replacement');
  assert.deepEqual(replacements().Enabled, [
    {
      sectionID: 'com.example.mail',
      method: 'contains',
      type: 'subtitle',
      keyword: 'Invoice',
      replaceSectionID: 'com.example.telegram',
      replaceTitle: '账单 Bills',
      replaceMessage: '',
    },
  ]);
});
