// The game on a page, as a test sees it: its output, its scene stack and nodes (through the
// page's dump, as a script's "dump" gives them), and touches at its buttons.

export async function openGame(page, url, device) {
  const output = [];
  page.on('console', (m) => output.push(m.text()));
  page.on('pageerror', (e) => output.push('page error: ' + e.message));
  await page.emulate(device);
  await page.goto(url);
  return output;
}

export async function dump(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module._pageDump || !window.pageTimes.firstFrame) return null;
    return JSON.parse(UTF8ToString(Module._pageDump()));
  });
}

export async function waitFor(page, what, test, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < until) {
    last = await dump(page);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last scenes: ${last && JSON.stringify(last.scenes)}`);
}

export const inScene = (name) => (d) => d.running === name;

// The centre of the first visible node of that name, in design points, or null.
export async function nodeCentre(page, name) {
  const at = await page.evaluate((n) => {
    const length = lengthBytesUTF8(n) + 1;
    const text = Module._malloc(length);
    stringToUTF8(n, text, length);
    const found = UTF8ToString(Module._pageNodeCentre(text));
    Module._free(text);
    return found;
  }, name);
  if (!at) return null;
  const [x, y] = at.split(' ').map(Number);
  return {x, y};
}

// Design points (1920 x 1080, origin bottom-left) to the page's CSS pixels on the canvas.
export async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return {x: r.left + (x / 1920) * r.width, y: r.top + (1 - y / 1080) * r.height};
}

export async function tap(page, x, y) {
  const p = await toPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

export async function tapNode(page, name, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const c = await nodeCentre(page, name);
    if (c) return tap(page, c.x, c.y);
    if (Date.now() > until) throw new Error(`no visible node named ${name}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Every node of the running scene's tree, flattened.
export function nodes(d) {
  const all = [];
  (function walk(n) {
    if (!n) return;
    all.push(n);
    for (const c of n.children || []) walk(c);
  })(d.tree);
  return all;
}

// The texts the running scene shows, each as one line: a label breaks a long text where it wraps.
export function shownText(d) {
  return nodes(d).filter((n) => typeof n.text === 'string').map((n) => n.text.replace(/\s+/g, ' ')).join('\n');
}

// How far the browser's copy of the save has come ({keeping, commits, kept, problem}).
export async function saveState(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._pageSaveState())));
}

// Until the browser's copy holds every commit (or the time is up); the last state seen.
export async function waitForSave(page, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  let s = await saveState(page);
  while (!(s.keeping && s.kept === s.commits) && Date.now() < until) {
    await new Promise((r) => setTimeout(r, 100));
    s = await saveState(page);
  }
  return s;
}
