// The page and the local profile server behind its origin, each on a free loopback port, with
// their files in a folder of the test's own.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';
import {tempFolder} from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const pageFolder = process.env.KOBAR_WEB_PAGE || path.join(root, 'build-web/page');
export const profileServer = process.env.KOBAR_PROFILE_SERVER_BIN || path.join(root, 'build/profile-server');

// Starts a program and resolves with the first line it prints that matches `pattern`.
function start(program, args, pattern, log) {
  const child = spawn(program, args, {stdio: ['ignore', 'pipe', fs.openSync(log, 'a')]});
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({input: child.stdout});
    const timer = setTimeout(() => reject(new Error(`${program} did not start; see ${log}`)), 15000);
    lines.on('line', (line) => {
      const m = pattern.exec(line);
      if (m) {
        clearTimeout(timer);
        resolve({child, match: m});
      }
    });
    child.on('exit', (code) => reject(new Error(`${program} exited with ${code}; see ${log}`)));
  });
}

// withProfileServer: false serves the page alone, as a static host would.
export async function serve({withProfileServer = true} = {}) {
  const dir = tempFolder('kobar-web-');
  const children = [];
  let upstream = '';
  if (withProfileServer) {
    const server = await start(profileServer, ['--port', '0', '--db', path.join(dir, 'profiles.db')],
                               /listening on .*:(\d+)$/, path.join(dir, 'profile-server.log'));
    children.push(server.child);
    upstream = `http://127.0.0.1:${server.match[1]}`;
  }
  const web = await start('python3', [path.join(root, 'scripts/web-serve.py'), '--page', pageFolder, '--port', '0',
                                      '--profile-server', upstream],
                          /^serving (http:\/\/\S+)$/, path.join(dir, 'web-serve.log'));
  children.push(web.child);
  return {
    url: web.match[1],
    dir,
    stop() {
      for (const c of children) c.kill();
    },
  };
}
