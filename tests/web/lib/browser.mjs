// Debian's chromium, headless, as the tests drive it: found on PATH (or CHROMIUM), a fresh empty
// profile folder unless one is given, no network of its own, and the sandbox off only for root.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  if (process.env.CHROMIUM) return fs.existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

// Folders of the test's own, removed when its process ends (its browsers are closed by then).
const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, {recursive: true, force: true});
});

export function tempFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}

export async function launch({profile} = {}) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium refuses to run as root with its sandbox; nobody else needs it turned off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile || tempFolder('kobar-chromium-'),
    args,
    protocolTimeout: 600000,
  });
}

// A phone held sideways: 1280 x 720 CSS pixels at device scale 2, touch.
export const landscapePhone = {
  viewport: {width: 1280, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
};
export const uprightPhone = {
  viewport: {width: 720, height: 1280, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false},
  userAgent: landscapePhone.userAgent,
};
