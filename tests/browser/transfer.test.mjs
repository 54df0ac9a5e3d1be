// Settings transfer on the web display, as a person would do it: "Export Settings" opens
// the share sheet whose download is exactly the main preference file; "Import Settings"
// takes a file through the document picker, lists its apps, and "Append" merges their
// rules into the main file.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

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

// An imported file of the main file's shape, in XML.
function importedFile() {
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
${importedRules.map(rule).join('')}	</array>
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

test('the share sheet downloads exactly the main preference file', { skip }, async () => {
  // A switch turned off and on again makes sure the main file exists.
  const enabled = page.getByRole('switch', { name: 'Enabled' });
  for (const state of ['false', 'true']) {
    await enabled.click();
    await until(async () => (await enabled.getAttribute('aria-checked')) === state, `the switch at ${state}`);
  }
  await phone.tapRow('Export Settings');
  const sheet = page.getByRole('dialog', { name: 'Share' });
  await sheet.getByText(`${mainDomain}.plist`).waitFor();
  const downloading = page.waitForEvent('download');
  await sheet.getByRole('button', { name: 'Save to Files' }).click();
  const download = await downloading;
  assert.equal(download.suggestedFilename(), `${mainDomain}.plist`);
  const saved = path.join(folder, 'exported.plist');
  await download.saveAs(saved);
  assert.deepEqual(readFileSync(saved), readFileSync(path.join(phone.device.root,
    'var/mobile/Library/Preferences', `${mainDomain}.plist`)));
  await sheet.getByRole('button', { name: 'Close' }).click();
  await sheet.waitFor({ state: 'detached' });
});

test('a picked file lists its apps and "Append" merges their rules into the main file', { skip }, async () => {
  const file = path.join(folder, 'import.plist');
  writeFileSync(file, importedFile());
  await phone.tapRow('Import Settings');
  const picker = page.getByRole('dialog', { name: 'Browse' });
  await picker.getByLabel('Choose a document').setInputFiles(file);
  await picker.waitFor({ state: 'detached' });

  for (const { name } of importedRules) await phone.row(name).waitFor();
  // The title button, in the screen's navigation bar.
  await page.locator('nav').getByRole('button', { name: 'Confirm', exact: true }).click();
  await phone.choose('Append');
  await page.getByRole('dialog').getByText('Import successful!').waitFor();
  await phone.choose('OK');

  await until(() => {
    const rules = phone.device.plist(mainDomain)?.Enabled ?? [];
    return importedRules.every(({ sectionID, keyword }) =>
      rules.some((rule) => rule.sectionID === sectionID && rule.items?.includes(keyword)));
  }, 'the imported rules in the main file');
  // The import screen has gone and the root pane shows again.
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
});
