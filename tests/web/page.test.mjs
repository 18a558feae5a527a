// A phone plays the page by touch: the canvas fills the screen sideways at the device's pixels,
// the menus lead into the first battle, a tap shoots, the back gesture and a hidden page pause
// the battle without leaving the page, and a phone held upright is asked to turn.
import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {landscapePhone, launch, uprightPhone} from './lib/browser.mjs';
import {dump, inScene, nodeCentre, nodes, openGame, saveState, shownText, tap, tapNode, waitFor, waitForSave} from './lib/game.mjs';
import {serve} from './lib/servers.mjs';

let site, browser;
before(async () => {
  site = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.stop();
});

// Pictures for docs/ when asked for (scripts/web-pictures).
async function picture(page, name) {
  const dir = process.env.KOBAR_WEB_PICTURES;
  if (dir) await page.screenshot({path: path.join(dir, name)});
}

const paused = async (page) => (await nodeCentre(page, 'resume_button')) !== null;
const flyingArrows = (d) => nodes(d).filter((n) => n.type === 'Projectile' && n.visible).length;

test('through the menus into a battle by touch; back and a hidden page pause it', async (t) => {
  const page = await browser.newPage();
  t.after(() => page.close().catch(() => {}));  // a failure must not keep the save's lock
  const output = await openGame(page, site.url, landscapePhone);

  // The canvas: 16:9, as large as the screen allows, drawn at the device's pixels.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const b = c.getBoundingClientRect();
    return {cssWidth: b.width, cssHeight: b.height, width: c.width, height: c.height};
  });
  assert.equal(Math.round(canvas.cssWidth), 1280);
  assert.equal(Math.round(canvas.cssHeight), 720);

  const menu = await waitFor(page, 'the main menu', inScene('MenuScene'));
  const times = await page.evaluate(() => ({firstFrame: window.pageTimes.firstFrame, menu: performance.now()}));
  console.log(`page: first frame at ${Math.round(times.firstFrame)} ms, the menu by ${Math.round(times.menu)} ms`);
  const drawn = await page.evaluate(() => ({w: document.getElementById('canvas').width,
                                            h: document.getElementById('canvas').height}));
  assert.deepEqual(drawn, {w: 2560, h: 1440}, 'the canvas has the device pixels');
  assert.ok(menu.game.profile.id, 'the profile server behind the page gave the player an identity');
  await picture(page, 'web-menu.png');

  // The sound is on from the first touch (a phone's browser holds it back until then; SDL's audio
  // resumes it at that touch; headless chromium does not hold it back at all).
  await tapNode(page, 'StartBtn');
  await new Promise((r) => setTimeout(r, 300));
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(audio, 'running', 'no sound after the first touch');
  await waitFor(page, 'the intro story', (d) => d.running === 'IntroPopup');
  await tapNode(page, 'Playbtn');
  await new Promise((r) => setTimeout(r, 1500));  // the page turns to the kingdom's story
  await tapNode(page, 'Playbtn');
  await waitFor(page, 'the landing page', inScene('LandingPage'));
  // The armoury and back.
  await tapNode(page, 'upgrade_button');
  await waitFor(page, 'the armoury', inScene('Market'));
  await new Promise((r) => setTimeout(r, 1000));
  await picture(page, 'web-armoury.png');
  await page.goBack();
  await waitFor(page, 'the landing page again', inScene('LandingPage'));
  await tapNode(page, 'play_button');
  await waitFor(page, 'the battle', inScene('DefenderMain'));
  // The first battle opens with the tutorial; its button lets the battle go on.
  await tapNode(page, 'gotit_button', 90000);
  await new Promise((r) => setTimeout(r, 1000));
  await tapNode(page, 'gotit_button', 5000).catch(() => {});  // the second panel, when there is one

  // A tap on the field looses an arrow.
  let arrows = 0;
  for (let i = 0; i < 10 && arrows === 0; ++i) {
    await tap(page, 1400, 500);
    arrows = flyingArrows(await dump(page));
  }
  assert.ok(arrows > 0, 'a tap on the field shot no arrow');
  await picture(page, 'web-battle.png');

  // The back gesture pauses the battle and the page stays; another back resumes it.
  const address = page.url();
  await page.goBack();
  await waitFor(page, 'the pause', () => true, 1000);
  assert.ok(await paused(page), 'the back gesture did not pause the battle');
  assert.equal(page.url(), address, 'the back gesture left the page');
  await page.goBack();
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(!(await paused(page)), 'a second back did not resume the battle');
  assert.equal(page.url(), address);

  // Another tab in front hides the page: the battle pauses, and the browser keeps every event.
  const other = await browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.hidden), true);
  const kept = await waitForSave(page, 5000);
  assert.ok(kept.commits > 0 && kept.kept === kept.commits, `hidden, the save is not all kept: ${JSON.stringify(kept)}`);
  await page.bringToFront();
  await other.close();
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(await paused(page), 'a hidden page did not pause the battle');

  // Upright: the page asks to turn the phone, and the battle waits.
  await tapNode(page, 'resume_button');
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(!(await paused(page)));
  await page.emulate(uprightPhone);
  await new Promise((r) => setTimeout(r, 800));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'flex');
  assert.ok(await paused(page), 'the battle went on with the phone upright');
  await picture(page, 'web-upright.png');
  // A screen of another shape: the 16:9 picture in the middle, black bands beside it.
  await page.emulate({...landscapePhone, viewport: {...landscapePhone.viewport, width: 1280, height: 800}});
  await new Promise((r) => setTimeout(r, 800));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
  const boxed = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height].map(Math.round);
  });
  assert.deepEqual(boxed, [0, 40, 1280, 720]);
});

test('a bad flag in the address is named, and nothing starts', async (t) => {
  const page = await browser.newPage();
  t.after(() => page.close().catch(() => {}));
  const output = await openGame(page, `${site.url}?args=--frames -1`, landscapePhone);
  await page.waitForFunction(() => window.pageExitCode !== undefined, {timeout: 60000});
  assert.equal(await page.evaluate(() => window.pageExitCode), 2);
  assert.ok(output.some((l) => l.includes('--frames takes a whole number')), output.join('\n'));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('ended')).display), 'flex');
});

test('a second tab plays on its own copy, saves nothing and says so', async (t) => {
  const first = await browser.newPage();
  t.after(() => first.close().catch(() => {}));
  await openGame(first, `${site.url}?args=--start menu`, landscapePhone);
  await waitFor(first, 'the menu in the first tab', inScene('MenuScene'));
  const second = await browser.newPage();
  await openGame(second, `${site.url}?args=--start menu`, landscapePhone);
  const told = await waitFor(second, 'the notice in the second tab',
                             (d) => shownText(d).includes('the game is open in another tab'), 60000);
  assert.equal(told.running, 'MenuScene');
  assert.equal((await saveState(second)).keeping, false);
  assert.equal((await saveState(first)).keeping, true);
  await second.close();
});
