// The save as the browser keeps it: the record of the page's folder in IndexedDB, read on a page of
// the same origin that does not start the game, and the state a test compares in it.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {tempFolder} from './browser.mjs';

// The folder's files ({name: base64}), or null when the browser keeps none.
export async function keptFiles(page, url) {
  // --help prints the flags and ends before the save is touched.
  await page.goto(`${url}?args=--help`);
  await page.waitForFunction(() => window.pageExitCode !== undefined, {timeout: 60000});
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('kobar');
    open.onerror = () => reject(open.error);
    open.onupgradeneeded = () => open.result.createObjectStore('folders');
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('folders', 'readonly');
      const all = tx.objectStore('folders').getAll();
      all.onsuccess = () => {
        const record = all.result[0];
        if (!record) return resolve(null);
        const files = {};
        for (const [name, data] of record.files) {
          let text = '';
          for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
          files[name] = btoa(text);
        }
        db.close();
        resolve(files);
      };
      all.onerror = () => reject(all.error);
    };
  }));
}

// integrity_check, then coins, gold, levels completed, kills and the four kill achievements' steps.
const query = `
  SELECT (SELECT integrity_check FROM pragma_integrity_check),
    ifnull((SELECT balance FROM store_balances WHERE item_id = 'coins'), 0),
    ifnull((SELECT balance FROM store_balances WHERE item_id = 'gold'), 0),
    (SELECT count(*) FROM level_completion WHERE completed = 1),
    ifnull((SELECT value FROM settings WHERE key = 'total_number_of_kills'), 0),
    ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill1'), 0),
    ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill2'), 0),
    ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill3'), 0),
    ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill4'), 0)`;

// The kept files in a folder (a new one unless given); the folder.
export function writeKept(files, dir = tempFolder('kobar-kept-')) {
  fs.mkdirSync(dir, {recursive: true});
  for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), Buffer.from(data, 'base64'));
  return dir;
}

// What the kept database holds: {integrity, state: [coins, gold, levels, kills, steps x4], names}.
export function readKept(files, dir) {
  writeKept(files, dir);
  const out = execFileSync('sqlite3', ['-separator', ' ', path.join(dir, 'kobar.db'), query], {encoding: 'utf8'});
  const [integrity, ...numbers] = out.trim().split(' ');
  return {integrity, state: numbers.map(Number), names: Object.keys(files).sort()};
}

// The states a save may hold after the events a run logged, from `start`: one after each event.
// A kill pays twice its weight in coins and steps each kill achievement; a victory pays its coins
// and gold, completes the level and books the battle's kills; a breach books them too.
const killTotals = [10, 100, 500, 2000];
export function statesAfter(start, lines) {
  let [coins, gold, levels, kills, ...steps] = start;
  let battleKills = 0;
  const states = [start.join(' ')];
  const unknown = [];
  for (const line of lines) {
    let m;
    if ((m = /EnemyWeight: ([0-9.]+)/.exec(line))) {
      coins += Math.trunc(Number(m[1]) * 2);
      battleKills += 1;
      steps = steps.map((s, i) => Math.min(s + 1, killTotals[i]));
    } else if ((m = /^GameHUD: victory pays (\d+) coins and (\d+) gold/.exec(line))) {
      coins += Number(m[1]);
      gold += Number(m[2]);
      levels += 1;
      kills += battleKills;
      battleKills = 0;
    } else if (line.startsWith('GameHUD: breach')) {
      kills += battleKills;
      battleKills = 0;
    } else if (/^Market: bought|^LevelManager: the campaign starts over/.test(line)) {
      unknown.push(line);  // these runs make no purchase and no new campaign
      continue;
    } else {
      continue;
    }
    states.push([coins, gold, levels, kills, ...steps].join(' '));
  }
  return {states, unknown};
}
