// The platform's own texts in Simplified Chinese, as the device gives them: the Settings
// title and the back button to it, the share sheet, the document picker, the search bar's
// Cancel and the delete confirmation, with screenshots of each in test-output/.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

const output = path.join(repository, 'test-output');
let phone;
let page;

before(async () => {
  if (skip) return;
  mkdirSync(output, { recursive: true });
  phone = await Phone.boot({ language: 'zh-Hans' });
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

const shot = (name) => page.locator('#screen').screenshot({ path: path.join(output, `system-texts-${name}.png`) });

test('the Settings app is 设置, and so is the way back to it', { skip }, async () => {
  assert.equal(await page.locator('.back-button').textContent(), '设置');
  await phone.back();
  await phone.shows('设置');
  await shot('settings');
  await phone.tapRow('Velmo');
  await page.getByRole('switch', { name: phone.label('Enabled') }).waitFor();
});

test('the share sheet and the document picker speak Chinese', { skip }, async () => {
  await phone.saveASetting();
  await phone.tapRow(phone.label('Export Settings'));
  const sheet = page.getByRole('dialog', { name: '共享' });
  await sheet.getByRole('button', { name: '存储到“文件”' }).waitFor();
  await shot('share');
  await sheet.getByRole('button', { name: '关闭' }).click();
  await sheet.waitFor({ state: 'detached' });

  await phone.tapRow(phone.label('Import Settings'));
  const picker = page.getByRole('dialog', { name: '浏览' });
  await picker.getByText('选取文稿…').waitFor();
  await picker.getByLabel('选取文稿…').waitFor({ state: 'attached' });
  await shot('picker');
  await picker.getByRole('button', { name: '取消' }).click();
  await picker.waitFor({ state: 'detached' });
});

test('the search bar cancels with 取消 and a row is deleted with 删除', { skip }, async () => {
  await phone.tapRow(phone.label('Notification Filter'));
  await phone.answerReminder('OK');
  await phone.tapBarButton(phone.label('New'));
  await phone.shows(phone.label('Applications'));
  await page.getByRole('searchbox', { name: '搜索' }).click();
  const cancel = page.locator('nav').getByRole('button', { name: '取消', exact: true });
  await cancel.waitFor();
  await shot('search');
  await cancel.click();
  await cancel.waitFor({ state: 'detached' });
  await phone.back();
  await phone.answerReminder('OK');
  await phone.back();

  await phone.tapRow(phone.label('Do Not Disturb Keywords'));
  await phone.tapRow(new RegExp(`^${phone.label('New')}$`));
  await phone.typeInAlert('紧急');
  await phone.choose(phone.label('OK'));
  await phone.row('紧急').getByRole('button', { name: '删除 紧急' }).click();
  const confirm = phone.row('紧急').getByRole('button', { name: '删除', exact: true });
  await confirm.waitFor();
  await shot('delete');
  await confirm.click();
  await until(async () => (await phone.row('紧急').count()) === 0, 'the row going');
});

test('apps are named in Chinese where they carry a Chinese name', { skip }, async () => {
  await phone.back();
  await phone.tapRow(phone.label('Notification Filter'));
  await phone.answerReminder('OK');
  await phone.tapBarButton(phone.label('New'));
  await phone.shows(phone.label('Applications'));
  await page.getByRole('searchbox', { name: '搜索' }).fill('日历');
  await until(async () => (await phone.rows().count()) === 1, 'one app named 日历');
  await phone.row('日历').getByText('com.example.calendar').waitFor();
  await shot('app-names');
  await page.locator('nav').getByRole('button', { name: '取消', exact: true }).click();
  await phone.back();
  await phone.answerReminder('OK');
  await phone.back();
});
