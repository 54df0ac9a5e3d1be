// The web display in headless Chromium, driven as a person would: rows by their text,
// bar buttons, alert actions and dialog buttons by their titles, text typed into fields.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { chromium } from 'playwright-core';

import { Device, findOnPath, velmo } from './device.mjs';
import { label } from './strings.mjs';

const chromiumPath = findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
export const skip = !existsSync(velmo) ? `${velmo} is not built` : !chromiumPath ? 'no Chromium on PATH' : false;

export async function until(condition, what, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  while (!(await condition())) {
    if (Date.now() > deadline) assert.fail(`${what} did not happen within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Resolves once the page has sent an input of this action and the device answered it.
function inputSent(page, action) {
  return page.waitForResponse(
    (response) => response.url().endsWith('/input') && response.request().postDataJSON()?.action === action,
  );
}

export class Phone {
  // A fresh device and the page at its printed address, showing the root pane.
  // options.language: the device's language at boot; options.viewport: the window, by
  // default one where the phone shows at its own size.
  static async boot(options = {}) {
    const device = await Device.boot(options);
    const browser = await chromium.launch({
      executablePath: chromiumPath,
      args: ['--disable-gpu', '--disable-dev-shm-usage'],
    });
    const page = await browser.newPage({ viewport: options.viewport ?? { width: 1280, height: 1000 } });
    await page.goto(device.address);
    await page.getByRole('switch').first().waitFor();
    return new Phone(device, browser, page, options.language ?? 'en');
  }

  constructor(device, browser, page, language) {
    this.device = device;
    this.browser = browser;
    this.page = page;
    this.language = language;
  }

  // The bundle's label of `key` in the device's language.
  label(key) {
    return label(key, this.language);
  }

  // The screen description the display serves now, as `velmo ctl screen` reads it.
  async description() {
    const { origin, hash } = new URL(this.device.address);
    const answer = await fetch(`${origin}/screen`, {
      headers: { Authorization: `Bearer ${hash.replace('#token=', '')}` },
    });
    return answer.json();
  }

  async close() {
    await this.browser?.close();
    await this.device?.stop();
  }

  // A row of the screen whose text contains `text` (a string or a regular expression).
  row(text) {
    return this.page.locator('[data-id^="row:"]').filter({ hasText: text }).first();
  }

  rows() {
    return this.page.locator('[data-id^="row:"]');
  }

  // Tables describe only their visible rows, so this scrolls until the row is there: to
  // the top first, then down.
  async scrollTo(text) {
    const row = this.row(text);
    for (let turn = 0; turn < 30 && (await row.count()) === 0; turn++) {
      await this.page.locator('.table-scroll').first().hover();
      await this.page.mouse.wheel(0, turn === 0 ? -100000 : 300);
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
    await row.scrollIntoViewIfNeeded();
    return row;
  }

  async tapRow(text) {
    await (await this.scrollTo(text)).click();
  }

  async tapBarButton(title) {
    await this.page.locator('nav').getByRole('button', { name: title, exact: true }).click();
  }

  // Presses a button of the chrome around the phone ("Appearance", "Dark") and waits until
  // the page shows it pressed.
  async pressChrome(group, name) {
    const button = this.page.getByRole('group', { name: group }).getByRole('button', { name, exact: true });
    await button.click();
    await until(async () => (await button.getAttribute('aria-pressed')) === 'true', `${group} ${name}`);
  }

  async back() {
    await this.page.locator('.back-button').click();
  }

  title() {
    return this.page.locator('.navbar-title');
  }

  // Waits for the screen whose navigation bar shows `title`.
  async shows(title) {
    await until(async () => (await this.title().textContent()) === title, `the screen "${title}"`);
  }

  dialog() {
    return this.page.getByRole('dialog');
  }

  // An alert's or action sheet's action, or a modal dialog's button.
  async choose(title) {
    await this.dialog().getByRole('button', { name: title, exact: true }).click();
    await this.dialog().getByRole('button', { name: title, exact: true }).waitFor({ state: 'detached' });
  }

  // Types into the alert's field; the text goes to the device with the action chosen next.
  async typeInAlert(text) {
    const field = this.dialog().getByRole('textbox');
    await field.waitFor();
    await field.fill(text);
  }

  // Types into the search bar and waits until the table shows exactly `expected` rows.
  async search(text, expected) {
    const taken = inputSent(this.page, 'set');
    await this.page.getByRole('searchbox').fill(text);
    await taken;
    await until(async () => (await this.rows().count()) === expected, `${expected} rows for "${text}"`);
  }

  // Picks an app on the picker now opening: a search that leaves only its row, then the row.
  async pickApp(search, name) {
    await this.shows(this.label('Applications'));
    await this.search(search, 1);
    await this.row(name).click();
  }

  // Turns the root pane's Enabled switch off and on again, so the main preference file
  // exists: until a setting is saved, export has nothing to offer.
  async saveASetting() {
    await this.scrollTo(this.label('Enabled'));
    const enabled = this.page.getByRole('switch', { name: this.label('Enabled') });
    for (const state of ['false', 'true']) {
      await enabled.click();
      await until(async () => (await enabled.getAttribute('aria-checked')) === state, `the switch at ${state}`);
    }
  }

  // The filter list's first-visit reminder, answered with the button of label `key`.
  async answerReminder(key) {
    await this.dialog()
      .getByRole('button', { name: this.label('Do not remind again') })
      .waitFor();
    await this.choose(this.label(key));
  }
}
