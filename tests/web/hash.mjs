// Plays one headless run of the game on the page (the flags given, as on the command line) in
// Debian's chromium and prints what the game printed: with --state-hash, "state hash: HEX".
//   node tests/web/hash.mjs http://127.0.0.1:PORT/ --headless --start battle ... --state-hash
import {launch} from './lib/browser.mjs';

const [url, ...flags] = process.argv.slice(2);
const browser = await launch();
try {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${url}?args=${encodeURIComponent(flags.join(' '))}`);
  await page.waitForFunction(() => window.pageExitCode !== undefined, {timeout: 900000, polling: 500});
  const code = await page.evaluate(() => window.pageExitCode);
  for (const line of lines) if (line.startsWith('state hash: ')) console.log(line);
  if (code !== 0) {
    console.error(lines.slice(-20).join('\n'));
    process.exitCode = 1;
  }
} finally {
  await browser.close();
}
