// From navigation to the first frame drawn and to the main menu, on the page in headless chromium
// as a phone (1280 x 720 at device scale 2) on loopback: the median of RUNS loads (default 3), each
// in a new browser with an empty profile. Prints "first-frame MS menu MS".
//   node bench/web/start-time.mjs URL [RUNS]
import {landscapePhone, launch} from '../../tests/web/lib/browser.mjs';
import {dump} from '../../tests/web/lib/game.mjs';

const [url, runs = 3] = process.argv.slice(2);
const first = [], menu = [];
for (let i = 0; i < Number(runs); ++i) {
  const browser = await launch();
  const page = await browser.newPage();
  await page.emulate(landscapePhone);
  await page.goto(url);
  for (;;) {
    const d = await dump(page);
    if (d && d.running === 'MenuScene') break;
    await new Promise((r) => setTimeout(r, 20));
  }
  // Times on the page's own clock, from the navigation's start.
  const t = await page.evaluate(() => ({first: window.pageTimes.firstFrame, now: performance.now()}));
  first.push(t.first);
  menu.push(t.now);
  await browser.close();
}
const median = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log(`first-frame ${Math.round(median(first))} menu ${Math.round(median(menu))}`);
