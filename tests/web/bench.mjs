// The web edition's speed in Debian's chromium, served from loopback
// (tools/bench.sh prints these rows):
//   node tests/web/bench.mjs BUILD_WEB_DIR RUNS
// prints, as lines "NAME: MEDIAN":
//   first frame   from navigation to the game's first frame on the screen,
//                 a first visit (nothing kept), in ms;
//   screen change the longest frame (between two of the browser's frames)
//                 while the menu turns to level selection and that to
//                 level 1, in ms;
//   transfer      what the page's files weigh gzip-compressed, as served, in MB.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.argv[2] || join(here, '../../build-web'));
const runs = Number(process.argv[3] || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = spawn('python3', [join(here, '../../tools/web_serve.py'), build, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((ok) => server.stdout.on('data', (d) => {
  const m = /http:\/\/[\d.:]+\//.exec(String(d));
  if (m) ok(m[0]);
}));
const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });

try {
  const firsts = [], changes = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width: 960, height: 540 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.tricksFirstFrameAt, null, { timeout: 30000 });
    firsts.push(await page.evaluate(() => window.tricksFirstFrameAt));

    await page.waitForTimeout(3600);  // the start screen
    await page.evaluate(() => {
      window.benchLongest = 0;
      let last = performance.now();
      const tick = (now) => {
        window.benchLongest = Math.max(window.benchLongest, now - last);
        last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.waitForTimeout(300);
    await page.mouse.click(480, 228);  // the menu's play button
    await page.waitForTimeout(600);
    await page.mouse.click(225, 274);  // level 1
    await page.waitForTimeout(800);
    changes.push(await page.evaluate(() => window.benchLongest));
    await context.close();
  }
  let bytes = 0;
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js', 'manifest.webmanifest', 'icon.svg'])
    bytes += gzipSync(readFileSync(join(build, f)), { level: 6 }).length;
  console.log(`first frame: ${median(firsts).toFixed(1)}`);
  console.log(`screen change: ${median(changes).toFixed(1)}`);
  console.log(`transfer: ${(bytes / 1e6).toFixed(3)}`);
} finally {
  await browser.close();
  server.kill();
}
