// A simulated device for the browser tests: `velmo run` in a temporary root with a free
// port, `velmo monitor` on its bus, and headless Chromium from PATH.

import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// scripts/test builds the default preset before it runs these tests.
const buildFolder = process.env.VELMO_BUILD_DIR ?? path.join(repository, 'build', 'default');
export const velmo = path.join(buildFolder, 'bin', 'velmo');

// Resolves with the first line that satisfies accept; rejects when the stream ends or
// the time is up.
function firstLine(stream, accept, seconds, what) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: stream });
    const timer = setTimeout(() => reject(new Error(`${what}: nothing within ${seconds} s`)), seconds * 1000);
    lines.on('line', (line) => {
      if (accept(line)) {
        clearTimeout(timer);
        lines.removeAllListeners('line');
        resolve(line);
      }
    });
    lines.on('close', () => reject(new Error(`${what}: the output ended`)));
  });
}

export function findOnPath(names) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // Not in this folder.
      }
    }
  }
  return undefined;
}

export class Device {
  // options.language: the device's language at boot ("en", "zh-Hans"); options.arguments:
  // more arguments of `velmo run`.
  static async boot(options = {}) {
    const device = new Device();
    const language = options.language ? ['--language', options.language] : [];
    device.process = spawn(
      velmo,
      ['run', '--root', device.root, '--port', '0', ...language, ...(options.arguments ?? [])],
      {
        stdio: ['ignore', 'pipe', 'inherit'],
      },
    );
    device.address = await firstLine(
      device.process.stdout,
      (line) => line.startsWith('http://127.0.0.1:'),
      120,
      'velmo run',
    );
    return device;
  }

  constructor() {
    this.folder = mkdtempSync(path.join(tmpdir(), 'velmo-browser-'));
    this.root = path.join(this.folder, 'device');
  }

  get origin() {
    return new URL(this.address).origin;
  }

  preferences(domain) {
    // The file is XML; a plain read is enough to see a key's value change.
    return readFileSync(path.join(this.root, 'var/mobile/Library/Preferences', `${domain}.plist`), 'utf8');
  }

  // A preference file as plain values, read back with python3's plistlib (dates and data
  // become strings); undefined while the file does not exist.
  plist(domain) {
    const file = path.join(this.root, 'var/mobile/Library/Preferences', `${domain}.plist`);
    if (!existsSync(file)) return undefined;
    const reader = 'import json, plistlib, sys; print(json.dumps(plistlib.load(open(sys.argv[1], "rb")), default=str))';
    return JSON.parse(execFileSync('python3', ['-c', reader, file], { encoding: 'utf8' }));
  }

  // Undefined while the user interface restarts (the file goes with the old backboardd).
  backboarddPid() {
    try {
      return readFileSync(path.join(this.root, 'var/run/backboardd.pid'), 'utf8').trim();
    } catch {
      return undefined;
    }
  }

  // The process id of the launcher's child that runs program (its first argument), if any.
  childPid(program) {
    const pid = this.process.pid;
    const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    return children.find((child) => {
      try {
        return readFileSync(`/proc/${child}/cmdline`, 'utf8').split('\0')[0] === program;
      } catch {
        return false; // It ended meanwhile.
      }
    });
  }

  // `velmo monitor`; lines() gives what it printed so far.
  async monitor() {
    const monitor = spawn(velmo, ['monitor', '--root', this.root], { stdio: ['ignore', 'pipe', 'pipe'] });
    const seen = [];
    createInterface({ input: monitor.stdout }).on('line', (line) => seen.push(line));
    await firstLine(monitor.stderr, (line) => line.includes('listening'), 30, 'velmo monitor');
    this.monitorProcess = monitor;
    return { lines: () => seen.slice() };
  }

  async stop() {
    this.monitorProcess?.kill('SIGTERM');
    if (this.process && this.process.exitCode === null) {
      const ended = new Promise((resolve) => this.process.once('exit', resolve));
      this.process.kill('SIGINT');
      await ended;
    }
    rmSync(this.folder, { recursive: true, force: true });
  }
}
