// Tap to painted screen in headless Chromium on the release device, for the steps a person
// takes through the rules: the root pane, Banners, a switch flip, the filter list and its app
// names, the picker of 2,000 apps, a pick, the rule editor, back, and an import of 5,000
// rules to its success alert. Once with the heavy main file (10,000 rules of five items) and
// once with none; p50 and p90 over 12 rounds, each judged against its goal.
//
// A step's time runs from the tap's pointerdown to the animation frame in which the page
// first shows its result (the frame after the mutation that made the result appear), both
// on the page's own clock.
//
// Usage: node bench/e2e/e2e.mjs [--rounds N]; prints "figure:" lines for scripts/bench.

import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

import { findOnPath, velmo } from '../../tests/browser/device.mjs';

const prepare = path.join(path.dirname(velmo), 'velmo-bench-device');
const mainFile = 'var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist';
const rounds = Number(process.argv[process.argv.indexOf('--rounds') + 1]) || 12;
const importRules = 5000;

// Goals: every step p50 <= 50 ms and p90 <= 80 ms; the switch flip p50 <= 30 ms; the import
// p50 <= 300 ms to its success alert.
const goals = {
  'switch flip': { text: 'p50 at most 30 ms', met: (p50) => p50 <= 30 },
  'import of 5,000 rules': { text: 'p50 at most 300 ms', met: (p50) => p50 <= 300 },
};
const stepGoal = { text: 'p50 at most 50 ms, p90 at most 80 ms', met: (p50, p90) => p50 <= 50 && p90 <= 80 };

function quantile(samples, fraction) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

class BenchDevice {
  // mainFileRules: 0 for a device without a main preference file.
  static async boot(mainFileRules) {
    const device = new BenchDevice();
    execFileSync(prepare, [device.root, '--rules', String(mainFileRules), '--import', device.importFile,
      String(importRules)], { stdio: 'inherit' });
    const prepared = path.join(device.root, mainFile);
    device.preparedMainFile = existsSync(prepared) ? path.join(device.folder, 'main.plist') : undefined;
    if (device.preparedMainFile) copyFileSync(prepared, device.preparedMainFile);
    device.process = spawn(velmo, ['run', '--root', device.root, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    device.address = await new Promise((resolve, reject) => {
      const lines = createInterface({ input: device.process.stdout });
      lines.on('line', (line) => { if (line.startsWith('http://127.0.0.1:')) resolve(line); });
      lines.on('close', () => reject(new Error('velmo run ended before it printed its address')));
    });
    return device;
  }

  constructor() {
    this.folder = mkdtempSync(path.join(tmpdir(), 'velmo-bench-e2e-'));
    this.root = path.join(this.folder, 'device');
    this.importFile = path.join(this.folder, 'import.plist');
  }

  // Back to the main file the round starts from, as another writer would put it there.
  restoreMainFile() {
    const file = path.join(this.root, mainFile);
    if (this.preparedMainFile) copyFileSync(this.preparedMainFile, file);
    else rmSync(file, { force: true });
  }

  async stop() {
    if (this.process.exitCode === null) {
      const ended = new Promise((resolve) => this.process.once('exit', resolve));
      this.process.kill('SIGINT');
      await ended;
    }
    rmSync(this.folder, { recursive: true, force: true });
  }
}

// Taps with act() and resolves with the milliseconds until each condition, in order, was
// first painted. The listener is in place before the tap; what shows each condition is
// tested in the page, inline, since its policy runs no code made from strings.
async function timed(page, act, conditions) {
  await page.evaluate(() => {
    window.benchTapped = new Promise((resolve) => document.addEventListener('pointerdown',
      () => resolve(performance.now()), { capture: true, once: true }));
  });
  await act();
  return page.evaluate(async (conditions) => {
    const rows = () => [...document.querySelectorAll('[data-id^="row:"]')];
    const title = () => document.querySelector('.navbar-title')?.textContent ?? '';
    const holds = (condition) => {
      switch (condition.kind) {
        case 'switch': {
          const control = [...document.querySelectorAll('[role="switch"]')]
            .find((element) => element.getAttribute('aria-label') === condition.name
              || element.closest('[data-id^="row:"]')?.textContent.includes(condition.name));
          return control !== undefined && (condition.checked === undefined
            || control.getAttribute('aria-checked') === String(condition.checked));
        }
        case 'title':
          return title() === condition.title;
        case 'row':
          return (condition.title === undefined || title() === condition.title)
            && rows().some((row) => row.textContent.includes(condition.text));
        case 'dialog':
          return [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')]
            .some((dialog) => dialog.textContent.includes(condition.text));
        default:
          return false;
      }
    };
    const tapped = await window.benchTapped;
    const times = [];
    for (const condition of conditions) {
      await new Promise((resolve, reject) => {
        const check = () => {
          if (!holds(condition)) return false;
          requestAnimationFrame(() => { times.push(performance.now() - tapped); resolve(); });
          return true;
        };
        if (check()) return;
        const observer = new MutationObserver(() => { if (check()) observer.disconnect(); });
        observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
        setTimeout(() => {
          observer.disconnect();
          reject(new Error(`not shown within 20 s: ${JSON.stringify(condition)}`));
        }, 20000);
      });
    }
    return times;
  }, conditions);
}

class Screen {
  constructor(page) {
    this.page = page;
  }

  row(text) {
    return this.page.locator('[data-id^="row:"]').filter({ hasText: text }).first();
  }

  barButton(title) {
    return this.page.locator('nav').getByRole('button', { name: title, exact: true });
  }

  switchNamed(name) {
    return this.page.getByRole('switch', { name });
  }

  dialogButton(title) {
    return this.page.getByRole('dialog').getByRole('button', { name: title, exact: true });
  }

  back() {
    return this.page.locator('.back-button');
  }

  // Tables describe only their visible rows: scrolls, untimed, until the row is there.
  async scrollTo(text) {
    const row = this.row(text);
    for (let turn = 0; turn < 20 && (await row.count()) === 0; turn++) {
      await this.page.locator('.table-scroll').first().hover();
      await this.page.mouse.wheel(0, 300);
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
    await row.scrollIntoViewIfNeeded();
    return row;
  }

  async scrollToTop() {
    await this.page.locator('.table-scroll').first().hover();
    for (let turn = 0; turn < 5; turn++) await this.page.mouse.wheel(0, -2000);
  }

  // Waits, untimed, for a row of the screen titled `title`.
  async shows(text, title) {
    await this.row(text).waitFor();
    if (title) await this.page.locator('.navbar-title', { hasText: title }).waitFor();
  }
}

// One round through every step, from the root pane back to it; the times by step.
async function round(screen, device) {
  const page = screen.page;
  const times = {};
  const step = async (name, act, ...conditions) => {
    const [first, ...rest] = await timed(page, act, conditions);
    process.stderr.write(`${name}: ${first.toFixed(1)} ms\n`);
    times[name] = first;
    return rest;
  };

  await screen.back().click();
  await screen.shows('Velmo');
  await step('root pane', () => screen.row('Velmo').click(), { kind: 'row', text: 'Notification Filter' });

  await step('Banners', () => screen.row('Banners').click(), { kind: 'switch', name: 'Swipe Up to Dismiss' });
  const flip = screen.switchNamed('Swipe Up to Dismiss');
  const checked = (await flip.getAttribute('aria-checked')) === 'true';
  await step('switch flip', () => flip.click(), { kind: 'switch', name: 'Swipe Up to Dismiss', checked: !checked });
  await screen.back().click();
  await screen.shows('Notification Filter');

  // With rules, the list is there when its rows are, and the names come with the app list;
  // without, an empty list is there with its title.
  if (device.preparedMainFile) {
    const [names] = await step('filter list', () => screen.row('Notification Filter').click(),
      { kind: 'row', title: 'Notification Filter', text: 'Tap to change' }, { kind: 'row', text: '微信 0' });
    times['names shown'] = names;
  } else {
    await step('filter list', () => screen.row('Notification Filter').click(),
      { kind: 'title', title: 'Notification Filter' });
  }
  await step('picker with 2,000 apps', () => screen.barButton('New').click(),
    { kind: 'row', title: 'Applications', text: 'com.example.generated.app' });
  await step('pick', () => screen.row('com.example.generated.app').click(),
    { kind: 'row', title: 'Notification Filter', text: 'Tap to change' });
  await step('rule editor', () => screen.row('Tap to change').click(), { kind: 'row', text: 'Mode' });
  await step('back', () => screen.back().click(), { kind: 'row', title: 'Notification Filter', text: 'Tap to change' });
  await screen.back().click();
  await screen.shows('Notification Filter');

  device.restoreMainFile();
  await (await screen.scrollTo('Import Settings')).click();
  const picker = page.getByRole('dialog', { name: 'Browse' });
  await picker.getByLabel('Choose a document').setInputFiles(device.importFile);
  await picker.waitFor({ state: 'detached' });
  await screen.shows('com.example.generated.app');
  await screen.barButton('Confirm').click();
  await step('import of 5,000 rules', () => screen.dialogButton('Overwrite').click(),
    { kind: 'dialog', text: 'Import successful!' });
  await screen.dialogButton('OK').click();
  await screen.page.locator('.navbar-title', { hasText: 'Applications' }).waitFor({ state: 'detached' });
  await screen.scrollToTop();
  await screen.shows('Banners');
  return times;
}

async function scenario(browser, what, mainFileRules) {
  const device = await BenchDevice.boot(mainFileRules);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(device.address);
    const screen = new Screen(page);
    await screen.shows('Notification Filter');
    const samples = {};
    for (let index = 0; index < rounds; index++) {
      device.restoreMainFile();
      for (const [step, milliseconds] of Object.entries(await round(screen, device)))
        (samples[step] ??= []).push(milliseconds);
    }
    await page.close();
    for (const [step, times] of Object.entries(samples)) {
      const p50 = quantile(times, 0.5);
      const p90 = quantile(times, 0.9);
      const goal = goals[step] ?? stepGoal;
      const cells = [`e2e, ${what}: ${step}`, `${p50.toFixed(0)} ms p50, ${p90.toFixed(0)} ms p90`, '', '',
        goal.text, goal.met(p50, p90) ? 'met' : 'missed'];
      console.log(`figure: ${cells.join(' | ')}`);
    }
  } finally {
    await device.stop();
  }
}

const chromiumPath = findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
if (!existsSync(velmo) || !existsSync(prepare) || !chromiumPath) {
  console.error('bench e2e: needs the release build (velmo, velmo-bench-device) and Chromium on PATH');
  process.exit(1);
}
const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu', '--disable-dev-shm-usage'] });
try {
  await scenario(browser, 'heavy main file', 10000);
  await scenario(browser, 'no main file', 0);
} finally {
  await browser.close();
}
