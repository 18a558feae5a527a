// The save in the browser: a won battle's coins are there after a reload, and a browser killed in
// the middle of a battle (at WEB_KILLS points, 20 by default) leaves a whole save each time, never
// a reset one: integrity_check passes, nothing was moved aside, and it holds the state after one
// of the events the killed run logged.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {launch, tempFolder} from './lib/browser.mjs';
import {dump, openGame, saveState, shownText, tapNode, waitFor, waitForSave} from './lib/game.mjs';
import {keptFiles, readKept, statesAfter, writeKept} from './lib/save.mjs';
import {serve} from './lib/servers.mjs';

// A small screen: these tests are about the save, and draw fast.
const smallPhone = {
  viewport: {width: 640, height: 360, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
};
const battle = '?args=--start battle --autoplay';

let site;
before(async () => {
  site = await serve({withProfileServer: false});  // offline: the save is the game's alone
});
after(() => site?.stop());

test('a won battle is kept through a reload', async (t) => {
  const profile = tempFolder('kobar-profile-');
  let browser = await launch({profile});
  t.after(() => browser.close().catch(() => {}));
  let page = await browser.newPage();
  await openGame(page, site.url + battle, smallPhone);
  const won = await waitFor(page, 'a won battle', (d) => d.game.level === 2, 240000);
  assert.ok(won.game.coins > 0);
  const kept = await waitForSave(page);
  assert.equal(kept.kept, kept.commits, `not all kept: ${JSON.stringify(kept)}`);

  // The same browser loads the page again, then a new one on the same profile.
  await page.reload();
  const again = await waitFor(page, 'the game again', (d) => d.scenes.length > 0);
  assert.equal(again.game.coins, won.game.coins);
  assert.equal(again.game.level, 2);
  await browser.close();
  browser = await launch({profile});
  page = await browser.newPage();
  await openGame(page, site.url, smallPhone);
  const restarted = await waitFor(page, 'the game after a restart', (d) => d.scenes.length > 0);
  assert.equal(restarted.game.coins, won.game.coins);
  assert.equal(restarted.game.gold, won.game.gold);
});

test('a browser killed in a battle leaves the save whole', async () => {
  const points = Number(process.env.WEB_KILLS || 20);
  const profile = tempFolder('kobar-profile-');
  const scratch = tempFolder('kobar-kept-');
  let start = [0, 0, 0, 0, 0, 0, 0, 0];
  let whole = 0, reset = 0, events = 0, lost = 0;
  const torn = [];
  for (let n = 1; n <= points; ++n) {
    const browser = await launch({profile});
    const page = await browser.newPage();
    const output = await openGame(page, site.url + battle, smallPhone);
    await waitFor(page, 'the battle', (d) => d.running === 'DefenderMain', 60000);
    // Somewhere in the battle: after this run's first kill, at a point that differs every time.
    const firstKill = Date.now() + 60000;
    while (!output.some((l) => l.includes('EnemyWeight')) && Date.now() < firstKill)
      await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 2000 + ((n * 7919) % 8000)));
    await page.evaluate(() => 0);  // the output logged so far has arrived
    const chromium = browser.process();
    const gone = new Promise((r) => (chromium.exitCode !== null || chromium.signalCode ? r() : chromium.once('exit', r)));
    chromium.kill('SIGKILL');
    await gone;

    const reader = await launch({profile});
    const files = await keptFiles(await reader.newPage(), site.url);
    await reader.close();
    const {states, unknown} = statesAfter(start, output);
    assert.deepEqual(unknown, [], 'the run did what this test does not follow');
    events += states.length - 1;
    const kept = files ? readKept(files, path.join(scratch, String(n))) : null;
    const state = kept ? kept.state.join(' ') : 'nothing kept';
    const isWhole = kept && kept.integrity === 'ok' && !kept.names.some((f) => f.includes('broken')) &&
                    states.includes(state);
    if (isWhole) {
      ++whole;
      lost = Math.max(lost, states.length - 1 - states.lastIndexOf(state));
    }
    else torn.push({n, integrity: kept?.integrity, names: kept?.names, state, last: states.at(-1)});
    if (kept && start.some((v) => v > 0) && kept.state.every((v) => v === 0)) ++reset;
    if (kept) start = kept.state;
  }
  console.log(`kills: ${points}, saves whole: ${whole}, reset: ${reset}, events logged: ${events}, ` +
              `most events after the last copy: ${lost}`);
  assert.deepEqual(torn, []);
  assert.equal(reset, 0);
  assert.ok(start[0] > 0, 'no coins were ever kept');
});

test('a full storage is a passing fault: the player is told, plays on, and the save catches up', async (t) => {
  const browser = await launch({profile: tempFolder('kobar-profile-')});
  t.after(() => browser.close().catch(() => {}));
  const page = await browser.newPage();
  // The quota of the page's origin at one byte, from before the page opens its storage.
  const cdp = await page.createCDPSession();
  const origin = new URL(site.url).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
  const output = await openGame(page, `${site.url}?args=--start menu`, smallPhone);
  await waitFor(page, 'the main menu', (d) => d.running === 'MenuScene');
  // A change the menu saves: the sound switch in the settings.
  await tapNode(page, 'SettingsBtn');
  await tapNode(page, 'sound_switch');
  const told = await waitFor(page, 'the notice', (d) => shownText(d).includes('Progress cannot be saved'), 20000);
  assert.ok(shownText(told).includes("Progress cannot be saved: the browser's storage for this page is full."), shownText(told));
  const failing = await saveState(page);
  assert.ok(failing.kept < failing.commits && failing.problem, JSON.stringify(failing));
  assert.ok(output.some((l) => l.includes('storage: the browser did not keep the save')));
  assert.equal((await dump(page)).running, 'MenuScene', 'the game did not play on');

  // Room again: the next try (within a few seconds) keeps everything, the change included.
  await cdp.send('Storage.overrideQuotaForOrigin', {origin});
  const caughtUp = await waitForSave(page, 20000);
  assert.deepEqual([caughtUp.problem, caughtUp.kept], ['', caughtUp.commits]);
  assert.ok(output.some((l) => l.includes('storage: the browser keeps the save again')));
  const files = await keptFiles(page, site.url);
  const sound = execFileSync('sqlite3', [path.join(writeKept(files), 'kobar.db'),
                                          "SELECT value FROM settings WHERE key = 'sound'"], {encoding: 'utf8'});
  assert.equal(sound.trim(), '0', 'the change made while the storage was full is not in the save');
});
