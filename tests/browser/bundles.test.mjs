// Preference bundles of other people, made only of specifier files, string tables and
// pictures, installed with `velmo run --bundle` and opened from the Settings list as a
// person would: every real specifier file of ../shared/fixtures/real/ (inside a bundle,
// or as an entry file holding its rows), their string tables, an icon, and an edit that
// writes the row's domain and posts its notification.

import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip as noDevice, until } from './phone.mjs';

// The repository's parent's shared/, or where VELMO_REAL_FIXTURES says (a work tree elsewhere).
const fixtures = process.env.VELMO_REAL_FIXTURES ?? path.join(repository, '..', 'shared', 'fixtures', 'real');
const skip = noDevice || (!existsSync(fixtures) ? `no ${fixtures}` : false);

// Each bundle: the fixture that is its specifier file, where it goes, its string table,
// the label the Settings list shows, and a row its pane must show.
const bundles = [
  {
    name: 'CepheiDemo',
    specifier: 'specifier-cephei-demo-root.plist',
    as: 'Root.plist',
    strings: 'strings-cephei-en-common-xmlplist.strings',
    label: 'CepheiDemo',
    row: 'Awesome',
    icon: true,
  },
  {
    name: 'TheosTemplate',
    specifier: 'specifier-theos-preference-bundle-root.plist',
    as: 'Root.plist',
    label: 'TheosTemplate',
    row: 'Awesome Switch 1',
  },
  {
    name: 'SafariPlus',
    specifier: 'specifier-safariplus-uploads-downloads.plist',
    as: 'Root.plist',
    strings: 'strings-safariplus-it-localizable.strings',
    label: 'SafariPlus',
    row: 'Carica qualsiasi file',
  },
  {
    name: 'Veency',
    specifier: 'specifier-veency-settings-gnustep-dtd.plist',
    as: 'Veency.plist',
    strings: 'strings-three20-en-utf16le.strings',
    label: 'Veency',
    row: 'Show Cursor',
  },
  {
    name: 'ProSwitcher',
    specifier: 'specifier-proswitcher-entry-and-items.plist',
    as: 'ProSwitcher.plist',
    label: 'ProSwitcher',
    row: 'SHOW_BADGES',
  },
  {
    name: 'MultiSlide',
    specifier: 'specifier-multislide-openstep.plist',
    as: 'MultiSlide.plist',
    label: 'Multi-Slide',
    row: 'Slide One',
  },
];

let phone;
let page;
let folder;

function makeBundle(bundle) {
  const made = path.join(folder, bundle.name);
  mkdirSync(path.join(made, 'en.lproj'), { recursive: true });
  copyFileSync(path.join(fixtures, bundle.specifier), path.join(made, bundle.as));
  if (bundle.strings) {
    copyFileSync(
      path.join(fixtures, bundle.strings),
      path.join(made, 'en.lproj', `${path.basename(bundle.as, '.plist')}.strings`),
    );
  }
  if (bundle.icon) copyFileSync(path.join(repository, 'prefs/resources/icon@2x.png'), path.join(made, 'icon.png'));
  return made;
}

before(async () => {
  if (skip) return;
  folder = mkdtempSync(path.join(tmpdir(), 'velmo-bundles-'));
  const arguments_ = bundles.flatMap((bundle) => ['--bundle', makeBundle(bundle)]);
  phone = await Phone.boot({ arguments: arguments_ });
  page = phone.page;
  await phone.back(); // from the Velmo pane to the Settings list
  await phone.shows('Settings');
});

after(async () => {
  await phone?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

test('every bundle is listed beside Velmo, with its icon', { skip }, async () => {
  for (const label of [...bundles.map((bundle) => bundle.label), 'Velmo']) await phone.row(label).waitFor();
  const icon = phone.row('CepheiDemo').locator('img');
  await icon.waitFor();
  assert.ok((await icon.evaluate((image) => image.naturalWidth)) > 0, 'the icon is drawn');
  assert.equal(await phone.row('TheosTemplate').locator('img').count(), 0, 'no icon where the bundle has none');
  mkdirSync(path.join(repository, 'test-output'), { recursive: true });
  await page.screenshot({ path: path.join(repository, 'test-output', 'bundles-settings-list.png') });
});

test('each bundle opens with its rows, labels from its string table', { skip }, async () => {
  for (const bundle of bundles) {
    await phone.tapRow(bundle.label);
    await phone.row(bundle.row).waitFor();
    await page.screenshot({ path: path.join(repository, 'test-output', `bundle-${bundle.name}.png`) });
    await phone.back();
    await phone.shows('Settings');
  }
});

test("an edit writes the row's domain and posts its notification", { skip }, async () => {
  await phone.tapRow('ProSwitcher');
  const badges = page.getByRole('switch', { name: 'SHOW_BADGES' });
  await badges.waitFor();
  assert.equal(await badges.getAttribute('aria-checked'), 'true');
  await badges.click();
  await until(() => phone.device.plist('com.collab.proswitcher')?.PSWShowBadges === false, 'the stored switch');
  await page
    .locator('#inspector-list')
    .getByText('com.collab.proswitcher.preferencechanged', { exact: true })
    .first()
    .waitFor();
  // The pane shows the stored value when it is opened again.
  await phone.back();
  await phone.tapRow('ProSwitcher');
  await until(
    async () => (await page.getByRole('switch', { name: 'SHOW_BADGES' }).getAttribute('aria-checked')) === 'false',
    'the stored value on re-open',
  );
  await phone.back();
});
