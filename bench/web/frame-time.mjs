// One autoplayed battle on the page: prints the wall and CPU milliseconds per frame after the first
// (CPU: every process of the browser, from /proc).
//   node bench/web/frame-time.mjs URL FRAMES SCALE
import fs from 'node:fs';
import {launch} from '../../tests/web/lib/browser.mjs';

const [url, frames, scale] = process.argv.slice(2);
const tick = 100;  // clock ticks a second, as /proc counts them

function cpuOf(root) {
  // The browser's process and every process below it.
  const all = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p));
  const parent = new Map(), cpu = new Map();
  for (const p of all) {
    try {
      const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      parent.set(Number(p), Number(f[1]));
      cpu.set(Number(p), Number(f[11]) + Number(f[12]));
    } catch {}
  }
  let sum = 0;
  for (const [p, c] of cpu) {
    for (let q = p; q > 1; q = parent.get(q)) {
      if (q === root) {
        sum += c;
        break;
      }
      if (!parent.has(q)) break;
    }
  }
  return (sum / tick) * 1000;
}

const browser = await launch();
const page = await browser.newPage();
await page.emulate({viewport: {width: 1280, height: 720, deviceScaleFactor: Number(scale), isMobile: true, hasTouch: true,
                               isLandscape: true}, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
await page.goto(`${url}?args=--start battle --autoplay --frames ${Number(frames) + 1}`);
await page.waitForFunction(() => window.pageTimes.firstFrame !== undefined, {timeout: 60000, polling: 20});
const cpu0 = cpuOf(browser.process().pid);
await page.waitForFunction(() => window.pageExitCode !== undefined, {timeout: 600000, polling: 100});
const cpu1 = cpuOf(browser.process().pid);
const t = await page.evaluate(() => window.pageTimes);
console.log(((t.ended - t.firstFrame) / frames).toFixed(2), ((cpu1 - cpu0) / frames).toFixed(2));
await browser.close();
