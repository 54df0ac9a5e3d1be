// Settings transfer on the web display, as a person would do it: "Export Settings" says
// there is nothing to export before the main preference file exists, then opens the share
// sheet whose download is exactly that file; "Import Settings" takes a file through the
// document picker, lists its apps, and "Append" merges their rules into the main file
// (sixteen rules of one app give 256 items, not a million); a file with no rules says so;
// the picked copies do not stay in the Settings app's inbox.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

const mainDomain = 'lan.kavor.velmo.prefs';
// Two demo apps of the device, with one rule each.
const importedRules = [
  { sectionID: 'com.example.telegram', name: 'Telegram', keyword: 'from-the-import' },
  { sectionID: 'com.example.qq', name: 'QQ', keyword: 'also-imported' },
];

let phone;
let page;
let folder;

const screenshots = path.join(repository, 'test-output');

// An imported file of the main file's shape, in XML.
function importedFile(rules = importedRules) {
  const rule = ({ sectionID, keyword }) => `		<dict>
			<key>sectionID</key>
			<string>${sectionID}</string>
			<key>items</key>
			<array>
				<string>${keyword}</string>
			</array>
		</dict>
`;
  return `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Enabled</key>
	<array>
${rules.map(rule).join('')}	</array>
</dict>
</plist>
`;
}

before(async () => {
  if (skip) return;
  folder = mkdtempSync(path.join(tmpdir(), 'velmo-transfer-'));
  phone = await Phone.boot();
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// The copies the picker left in the Settings app's inbox.
function inboxFiles() {
  const inbox = path.join(phone.device.root, 'var/mobile/tmp/com.apple.Preferences-Inbox');
  return existsSync(inbox) ? readdirSync(inbox) : [];
}

async function pick(file) {
  await phone.tapRow('Import Settings');
  const picker = page.getByRole('dialog', { name: 'Browse' });
  await picker.getByLabel('Choose a document').setInputFiles(file);
  await picker.waitFor({ state: 'detached' });
}

async function confirmAppend() {
  await page.locator('nav').getByRole('button', { name: 'Confirm', exact: true }).click();
  await phone.choose('Append');
  await page.getByRole('dialog').getByText('Import successful!').waitFor();
}

test('before any setting is changed there is nothing to export yet', { skip }, async () => {
  mkdirSync(screenshots, { recursive: true });
  await phone.tapRow('Export Settings');
  await phone.dialog().getByText('There is nothing to export yet.').waitFor();
  await page.locator('#screen').screenshot({ path: path.join(screenshots, 'export-nothing-yet.png') });
  assert.equal(await page.getByRole('dialog', { name: 'Share' }).count(), 0);
  await phone.choose('OK');
});

test('the share sheet downloads exactly the main preference file', { skip }, async () => {
  await phone.saveASetting();
  await phone.tapRow('Export Settings');
  const sheet = page.getByRole('dialog', { name: 'Share' });
  await sheet.getByText(`${mainDomain}.plist`).waitFor();
  const downloading = page.waitForEvent('download');
  await sheet.getByRole('button', { name: 'Save to Files' }).click();
  const download = await downloading;
  assert.equal(download.suggestedFilename(), `${mainDomain}.plist`);
  const saved = path.join(folder, 'exported.plist');
  await download.saveAs(saved);
  assert.deepEqual(
    readFileSync(saved),
    readFileSync(path.join(phone.device.root, 'var/mobile/Library/Preferences', `${mainDomain}.plist`)),
  );
  await sheet.getByRole('button', { name: 'Close' }).click();
  await sheet.waitFor({ state: 'detached' });
});

test('a picked file lists its apps and "Append" merges their rules into the main file', { skip }, async () => {
  const file = path.join(folder, 'import.plist');
  writeFileSync(file, importedFile());
  await pick(file);

  for (const { name } of importedRules) await phone.row(name).waitFor();
  assert.deepEqual(inboxFiles(), [], 'the picked copy is gone once the import screen read it');
  await confirmAppend();
  await phone.choose('OK');

  await until(() => {
    const rules = phone.device.plist(mainDomain)?.Enabled ?? [];
    return importedRules.every(({ sectionID, keyword }) =>
      rules.some((rule) => rule.sectionID === sectionID && rule.items?.includes(keyword)),
    );
  }, 'the imported rules in the main file');
  // The import screen has gone and the root pane shows again.
  await (await phone.scrollTo('Enabled')).getByRole('switch', { name: 'Enabled' }).waitFor();
});

test('sixteen rules of one app, appended, give 256 items', { skip }, async () => {
  const telegram = () =>
    phone.device.plist(mainDomain).Enabled.find((rule) => rule.sectionID === importedRules[0].sectionID);
  const before = telegram().items.length;
  const rules = Array.from({ length: 16 }, (_, index) => ({ ...importedRules[0], keyword: `k${index}` }));
  const file = path.join(folder, 'sixteen.plist');
  writeFileSync(file, importedFile(rules));
  await pick(file);
  await phone.row(importedRules[0].name).waitFor();
  await confirmAppend();
  await page.locator('#screen').screenshot({ path: path.join(screenshots, 'import-sixteen-rules.png') });
  await phone.choose('OK');
  // "OK" closes the import screen.
  await page.locator('nav').getByRole('button', { name: 'Confirm', exact: true }).waitFor({ state: 'detached' });
  assert.equal(telegram().items.length, before + 256);
});

test('a file with no rules says so and leaves the main file as it was', { skip }, async () => {
  const mainFile = path.join(phone.device.root, 'var/mobile/Library/Preferences', `${mainDomain}.plist`);
  const before = readFileSync(mainFile);
  const file = path.join(folder, 'notes.plist');
  writeFileSync(file, 'just some notes, no property list');
  await pick(file);
  await phone.dialog().getByText('This file holds no rules to import.').waitFor();
  await page.locator('#screen').screenshot({ path: path.join(screenshots, 'import-no-rules.png') });
  await phone.choose('OK');
  assert.deepEqual(readFileSync(mainFile), before);
  assert.deepEqual(inboxFiles(), []);
  // No import screen was opened: the root pane's rows are still there.
  await phone.row('Import Settings').waitFor();
});
