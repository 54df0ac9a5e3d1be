// Every screen of the Settings app in light and dark, on a phone and a tablet, upright and
// on its side, in English and Simplified Chinese: each one saved as a screenshot in
// test-output/tour/ and measured as drawn — rows inside their groups, a row's parts inside
// it and clear of each other, a text cut only where its row has no room left, footers
// ending before what follows, the bar's title clear of its buttons, and alerts and sheets
// on the screen — and its description checked against its written definition.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import Ajv2020 from 'ajv/dist/2020.js';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip } from './phone.mjs';

const output = path.join(repository, 'test-output', 'tour');
const validDescription = new Ajv2020({ allErrors: true, strict: false }).compile(
  JSON.parse(readFileSync(path.join(repository, 'docs', 'screen-description.schema.json'), 'utf8')),
);
const importFile = `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Enabled</key>
	<array>
		<dict><key>sectionID</key><string>com.example.wechat</string><key>items</key><array/></dict>
		<dict><key>sectionID</key><string>com.example.telegram</string><key>items</key><array/></dict>
	</array>
</dict>
</plist>
`;

// Everything the page shows that can be measured wrongly, as a list of what is wrong.
function problemsOnScreen(page) {
  return page.locator('#screen').evaluate((screen) => {
    const problems = [];
    const slack = 0.5;
    const boxOf = (node) => node.getBoundingClientRect();
    const inside = (inner, outer) =>
      inner.left >= outer.left - slack &&
      inner.right <= outer.right + slack &&
      inner.top >= outer.top - slack &&
      inner.bottom <= outer.bottom + slack;
    const overlap = (a, b) =>
      a.left < b.right - slack && b.left < a.right - slack && a.top < b.bottom - slack && b.top < a.bottom - slack;
    const visible = (node) => {
      const box = boxOf(node);
      return box.width > 0 && box.height > 1;
    };
    const named = (node) => (node.textContent || node.getAttribute('aria-label') || node.className).trim().slice(0, 30);
    const screenBox = boxOf(screen);
    const cut = (label) => label.scrollWidth > label.clientWidth + 1;

    // Rows and their groups, in the part of each table that shows.
    for (const scroll of screen.querySelectorAll('.table-scroll')) {
      const view = boxOf(scroll);
      const groups = [...scroll.querySelectorAll(':scope > .table-content > .section-group')].map(boxOf);
      for (const row of scroll.querySelectorAll(':scope > .table-content > [data-id^="row:"]')) {
        const box = boxOf(row);
        if (box.height < 2 || box.bottom < view.top || box.top > view.bottom) continue;
        const name = named(row.querySelector('.cell-title') || row);
        const middle = (box.top + box.bottom) / 2;
        const group = groups.find((candidate) => middle >= candidate.top && middle <= candidate.bottom);
        if (!scroll.classList.contains('plain') && (!group || !inside(box, group)))
          problems.push(`row "${name}" is not inside its group`);
        const parts = [...row.children].filter((part) => visible(part) && !part.matches('.delete-confirm'));
        for (const part of parts) {
          if (!inside(boxOf(part), box)) problems.push(`row "${name}": ${part.className} spills out of the row`);
        }
        for (let first = 0; first < parts.length; first++) {
          for (let second = first + 1; second < parts.length; second++) {
            if (overlap(boxOf(parts[first]), boxOf(parts[second]))) {
              problems.push(`row "${name}": ${parts[first].className} overlaps ${parts[second].className}`);
            }
          }
        }
        for (const picture of row.querySelectorAll('.cell-image img, .cell-image .picture')) {
          if (visible(picture) && !inside(boxOf(picture), box)) problems.push(`row "${name}": its image spills out`);
        }
        // A text may be cut only where the row has no room left for it.
        const style = getComputedStyle(row);
        const room =
          box.width -
          parseFloat(style.paddingLeft) -
          parseFloat(style.paddingRight) -
          parts.reduce((sum, part) => sum + boxOf(part).width, 0) -
          parseFloat(style.columnGap || 0) * Math.max(0, parts.length - 1);
        for (const label of row.querySelectorAll('.cell-title .label, .cell-detail .label')) {
          if (cut(label) && room > 4)
            problems.push(
              `row "${name}": "${label.textContent.slice(0, 30)}" is cut with ${Math.round(room)} px to spare`,
            );
        }
      }
      // Footers end before the next header or group begins; headers hold their text.
      const parts = [
        ...scroll.querySelectorAll(
          ':scope > .table-content > .section-title, :scope > .table-content > .section-footer, :scope > .table-content > .section-group',
        ),
      ];
      for (const footer of parts.filter((part) => part.matches('.section-footer'))) {
        const range = document.createRange();
        range.selectNodeContents(footer);
        const bottom = range.getBoundingClientRect().bottom;
        const top = boxOf(footer).top;
        const next = parts
          .map((part) => boxOf(part).top)
          .filter((y) => y > top + slack)
          .sort((a, b) => a - b)[0];
        if (next !== undefined && bottom > next + slack)
          problems.push(`footer "${named(footer)}" runs into what follows`);
      }
      for (const header of parts.filter((part) => part.matches('.section-title'))) {
        if (header.scrollHeight > header.clientHeight + 1)
          problems.push(`header "${named(header)}" is taller than its place`);
      }
    }

    // The navigation bar: back button, title and bar buttons side by side, none cut where
    // the bar has room for it.
    for (const row of screen.querySelectorAll('.navbar-row')) {
      const items = [
        ...row.querySelectorAll(':scope > .back-button, :scope > .bar-button, :scope > .navbar-title'),
      ].filter(visible);
      for (let first = 0; first < items.length; first++) {
        for (let second = first + 1; second < items.length; second++) {
          const [a, b] = [items[first], items[second]];
          const textBox = (node) => {
            const range = document.createRange();
            range.selectNodeContents(node);
            return range.getBoundingClientRect();
          };
          if (overlap(textBox(a), textBox(b))) problems.push(`bar: "${named(a)}" overlaps "${named(b)}"`);
        }
      }
      const title = row.querySelector(':scope > .navbar-title');
      if (title && title.textContent && cut(title)) {
        const used = items.filter((item) => item !== title).reduce((sum, item) => sum + boxOf(item).width, 0);
        if (boxOf(row).width - used - 32 > title.scrollWidth)
          problems.push(`bar: the title "${named(title)}" is cut though it fits`);
      }
      for (const item of items) {
        if (!inside(boxOf(item), boxOf(row))) problems.push(`bar: "${named(item)}" spills out of the bar`);
      }
    }

    // What covers the screen stays on it.
    for (const layer of screen.querySelectorAll('[role="dialog"]')) {
      if (!inside(boxOf(layer), screenBox)) problems.push(`dialog "${named(layer)}" is not on the screen`);
      for (const button of layer.querySelectorAll('button')) {
        if (visible(button) && button.scrollWidth > button.clientWidth + 1)
          problems.push(`dialog button "${named(button)}" is cut`);
      }
    }
    return problems;
  });
}

class Tour {
  constructor(phone, language) {
    this.phone = phone;
    this.page = phone.page;
    this.language = language;
    this.problems = [];
    this.combination = '';
  }

  label(key) {
    return this.phone.label(key);
  }

  async settle() {
    await new Promise((resolve) => setTimeout(resolve, 350));
  }

  async look(name) {
    await this.settle();
    const file = `${this.language}-${this.combination}-${name}.png`.toLowerCase();
    await this.page.locator('#screen').screenshot({ path: path.join(output, file) });
    for (const problem of await problemsOnScreen(this.page)) this.problems.push(`${file}: ${problem}`);
    if (!validDescription(await this.phone.description())) {
      this.problems.push(
        `${file}: description: ${validDescription.errors
          .slice(0, 3)
          .map((error) => `${error.instancePath} ${error.message}`)
          .join('; ')}`,
      );
    }
  }

  async chrome(group, name) {
    await this.phone.pressChrome(group, name);
  }

  async root() {
    await this.phone.scrollTo(this.label('Enabled'));
  }

  // Opens a row of the root pane, looks, and comes back.
  async pane(key, name, inside) {
    await this.phone.tapRow(this.label(key));
    await this.settle();
    await this.look(name);
    if (inside) await inside();
    await this.phone.back();
    await this.root();
  }

  async alertFromRow(rowText, name, cancel) {
    await this.phone.tapRow(rowText);
    await this.phone.dialog().waitFor();
    await this.look(name);
    await this.phone.choose(cancel);
  }

  async everyScreen() {
    const { phone, page } = this;
    await this.root();
    await this.look('root');
    await this.phone.scrollTo(this.label('Kavor Lan'));
    await this.look('root-bottom');
    await this.root();
    await phone.back();
    await this.look('settings');
    await phone.tapRow('Velmo');
    await this.root();
    await page
      .locator('nav')
      .getByRole('button', { name: this.label('Respring') })
      .click();
    await phone.dialog().waitFor();
    await this.look('respring-alert');
    await phone.choose(this.label('Cancel'));

    for (const [key, name] of [
      ['Banners', 'banners'],
      ['Do Not Disturb', 'do-not-disturb'],
      ['Display', 'display'],
      ['Lock Screen', 'lock-screen'],
      ['Time', 'time'],
    ]) {
      await this.pane(key, name, async () => {
        await page
          .locator('.table-scroll')
          .first()
          .evaluate((node) => {
            node.scrollTop = node.scrollHeight;
          });
        await this.look(`${name}-bottom`);
      });
    }

    await this.pane('Notification Filter', 'filter-list', async () => {
      await phone.tapRow('Mail');
      await this.look('filter-rule');
      await this.alertFromRow(new RegExp(`^${this.label('mode')}`), 'filter-mode-sheet', this.label('Cancel'));
      await phone.tapRow(new RegExp(`^${this.label('message')}`));
      await this.look('filter-condition');
      await this.alertFromRow(new RegExp(`^${this.label('keyword')}`), 'filter-keyword-alert', this.label('Cancel'));
      await phone.back();
      await phone.back();
      await phone.tapBarButton(this.label('New'));
      await phone.shows(this.label('Applications'));
      await this.look('picker');
      await page.getByRole('searchbox').click();
      await page
        .locator('nav')
        .getByRole('button', { name: phone.language === 'en' ? 'Cancel' : '取消', exact: true })
        .waitFor();
      await this.look('picker-search');
      await page
        .locator('nav')
        .getByRole('button', { name: phone.language === 'en' ? 'Cancel' : '取消', exact: true })
        .click();
      await phone.back();
    });
    await this.pane('Notification Replacement', 'replace-list', async () => {
      await phone.tapRow('Mail');
      await this.look('replace-rule');
      await phone.back();
    });
    await this.pane('Do Not Disturb Keywords', 'keywords', async () => {
      await this.alertFromRow(new RegExp(`^${this.label('New')}$`), 'keyword-alert', this.label('Cancel'));
    });

    await phone.tapRow(this.label('Export Settings'));
    await page.getByRole('dialog').waitFor();
    await this.look('share');
    await page.getByRole('dialog').locator('[data-id^="share"]').click();
    await phone.tapRow(this.label('Import Settings'));
    const picker = page.getByRole('dialog');
    await picker.waitFor();
    await this.look('document-picker');
    await picker.locator('input[type="file"]').setInputFiles(this.importFile);
    await picker.waitFor({ state: 'detached' });
    await phone.row('Telegram').waitFor();
    await this.look('import');
    await phone.back();
    await this.root();
    await phone.tapRow(this.label('Import from Server'));
    await phone.dialog().waitFor();
    await this.look('server-alert');
    await phone.choose(this.label('OK'));
  }
}

// Content for every screen: a filter rule with a condition, a replacement rule and a keyword.
async function prepare(phone) {
  const label = (key) => phone.label(key);
  await phone.tapRow(label('Notification Filter'));
  await phone.answerReminder('Do not remind again');
  await phone.tapBarButton(label('New'));
  await phone.pickApp('mail', 'Mail');
  await phone.row('Mail').waitFor();
  await phone.tapRow('Mail');
  await phone.tapRow(new RegExp(`^${label('New')}$`));
  await phone.row(new RegExp(`^${label('keyword')}`)).waitFor();
  await phone.back();
  await phone.back();
  await phone.back();
  await phone.tapRow(label('Notification Replacement'));
  await phone.tapBarButton(label('New'));
  await phone.pickApp('mail', 'Mail');
  await phone.row('Mail').waitFor();
  await phone.back();
  await phone.tapRow(label('Do Not Disturb Keywords'));
  await phone.tapRow(new RegExp(`^${label('New')}$`));
  await phone.typeInAlert('紧急 urgent');
  await phone.choose(label('OK'));
  await phone.row('紧急 urgent').waitFor();
  await phone.back();
}

for (const language of (process.env.VELMO_TOUR_LANGUAGES ?? 'en,zh-Hans').split(',')) {
  test(
    `every screen in light and dark, on a phone and a tablet, in portrait and landscape, in ${language}`,
    { skip, timeout: 900000 },
    async () => {
      mkdirSync(output, { recursive: true });
      const folder = mkdtempSync(path.join(tmpdir(), 'velmo-tour-'));
      // A window where even the tablet in landscape shows at its own size beside the inspector.
      const phone = await Phone.boot({ language, viewport: { width: 1700, height: 1400 } });
      try {
        const tour = new Tour(phone, language);
        tour.importFile = path.join(folder, 'import.plist');
        writeFileSync(tour.importFile, importFile);
        await prepare(phone);
        // Portrait in both appearances; landscape in the light one.
        const combinations = ['Phone', 'Tablet'].flatMap((idiom) => [
          [idiom, 'Light', 'Portrait'],
          [idiom, 'Dark', 'Portrait'],
          [idiom, 'Light', 'Landscape'],
        ]);
        for (const [idiom, appearance, orientation] of combinations) {
          await tour.chrome('Device', idiom);
          await tour.chrome('Appearance', appearance);
          await tour.chrome('Orientation', orientation);
          tour.combination = `${idiom}-${appearance}${orientation === 'Landscape' ? '-landscape' : ''}`;
          await tour.everyScreen();
        }
        await tour.chrome('Device', 'Phone');
        await tour.chrome('Appearance', 'Light');
        await tour.chrome('Orientation', 'Portrait');
        assert.deepEqual(tour.problems, []);
      } finally {
        await phone.close();
        rmSync(folder, { recursive: true, force: true });
      }
    },
  );
}
