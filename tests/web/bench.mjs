// The web edition's speed in Debian's chromium, served from loopback
// (tools/bench.sh prints these rows):
//   node tests/web/bench.mjs BUILD_WEB_DIR RUNS [screen]
// prints, as lines "NAME: FIGURE":
//   first frame   from navigation to the game's first frame on the screen,
//                 a first visit (nothing kept), in ms;
//   screen change the longest frame (between two of the browser's frames)
//                 while the menu turns to level selection, at the page's
//                 first touch, and that to level 1, in ms;
//   screen change, game frame
//                 the longest of the game's own frames in that while, in ms;
//   sound start   what the browser's first audio context cost the main
//                 thread when the first touch opened the sound, in ms;
//   first touch, game frame / sound start, game frame
//                 the game's frame that took the first touch, and the one
//                 that opened the sound (the same one in a build that opens
//                 it at once), in ms;
//   sound underruns
//                 the most audio quanta any run found with nothing queued
//                 (builds whose sound counts them), in the 2 s after level 1;
//   level load, first visit / second visit
//                 the longest of the game's frames from a click on a
//                 level's button until the level is shown, the worst of the
//                 28 levels with its number, and how many took over 50 ms:
//                 with every level open but nothing kept yet, then after a
//                 reload that has the raster cache in the browser's storage;
//   level load, browser frame, first visit / second visit
//                 the same between two of the browser's frames (what the
//                 player sees, in steps of the display's frames);
//   first frame, second visit
//                 from the reload to the game's first frame, with a tour's
//                 rasters in the browser's storage (read in before the game
//                 starts), in ms;
//   selection look, game frame, first visit / second visit
//                 the longest of the game's frames in the 300 ms the player
//                 looks at level selection before each click, while it
//                 prepares the pictures of the levels that may come next;
//   rasters, first visit / second visit
//                 what the raster cache did in each (read back, missing,
//                 kept, refused) and what its folder holds after it;
//   transfer      what the page's files weigh gzip-compressed, as served, in MB.
// Each run starts a browser of its own: a browser's first audio context
// costs what a phone's first touch pays.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.argv[2] || join(here, '../../build-web'));
const runs = Number(process.argv[3] || 5);
// "screen" leaves out the tour of the levels (two minutes).
const tour = process.argv[4] !== 'screen';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const LEVELS = 28, PER_PAGE = 4, LOAD_GOAL = 50;

const server = spawn('python3', [join(here, '../../tools/web_serve.py'), build, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((ok) => server.stdout.on('data', (d) => {
  const m = /http:\/\/[\d.:]+\//.exec(String(d));
  if (m) ok(m[0]);
}));
const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const launch = () => chromium.launch({ executablePath, args: ['--no-sandbox', '--enable-unsafe-swiftshader'] });

// Before the page's own scripts: the game's frame times are kept, and the
// audio context's construction is timed.
function watchPage() {
  window.Module = { tricksFrameTimes: [] };
  window.benchTicks = [];  // the browser's frames: [start, ms]
  let last = performance.now();
  const tick = (t) => {
    window.benchTicks.push([last, t - last]);
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  addEventListener('pointerdown', () => { window.benchTouchAt ??= performance.now(); }, true);
  const Context = window.AudioContext;
  window.benchAudioContext = [];
  if (Context) {
    window.AudioContext = function (options) {
      const t = performance.now();
      const c = new Context(options);
      window.benchAudioContext.push([t, performance.now() - t]);
      return c;
    };
    window.AudioContext.prototype = Context.prototype;
  }
}

const probe = (page, name) => page.evaluate((n) => Module.ccall('tricks_probe', 'string', ['string'], [n]), name);
const now = (page) => page.evaluate(() => performance.now());
// The longest of the game's frames that began at or after `from` (page
// time), and of the browser's.
const longestGameFrame = (page, from) => page.evaluate((t) =>
  Module.tricksFrameTimes.filter(([start]) => start >= t).reduce((m, [, ms]) => Math.max(m, ms), 0), from);
const longestBrowserFrame = (page, from) => page.evaluate((t) =>
  window.benchTicks.filter(([start]) => start >= t).reduce((m, [, ms]) => Math.max(m, ms), 0), from);

async function screenChange(browser) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 }, serviceWorkers: 'block' });
  await context.addInitScript(watchPage);
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.tricksFirstFrameAt, null, { timeout: 30000 });
  const first = await page.evaluate(() => window.tricksFirstFrameAt);

  await page.waitForTimeout(3600);  // the start screen
  await page.evaluate(() => {
    window.benchLongest = 0;
    let last = performance.now();
    const tick = (t) => {
      window.benchLongest = Math.max(window.benchLongest, t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.waitForTimeout(300);
  const from = await now(page);
  await page.mouse.click(480, 228);  // the menu's play button
  await page.waitForTimeout(600);
  await page.mouse.click(225, 274);  // level 1
  await page.waitForTimeout(800);
  const change = await page.evaluate(() => window.benchLongest);
  const gameFrame = await longestGameFrame(page, from);
  const [contextAt, audioContext] = await page.evaluate(() => window.benchAudioContext[0] ?? [NaN, NaN]);
  // The game's frame that took the first touch (its first after it), and
  // the one that made the audio context.
  const touchFrame = await page.evaluate(() =>
    (Module.tricksFrameTimes.find(([start]) => start >= window.benchTouchAt) || [0, NaN])[1]);
  const soundFrame = await page.evaluate((at) =>
    (Module.tricksFrameTimes.find(([start, ms]) => start <= at && at <= start + ms) || [0, NaN])[1], contextAt);
  await page.waitForTimeout(2000);
  const underruns = await page.evaluate(() => (Module.SDL2 && Module.SDL2.output ? Module.SDL2.output.underruns : NaN));
  await context.close();
  return { first, change, gameFrame, audioContext, underruns, touchFrame, soundFrame };
}

// Every level open (and so every level but the last counted as solved):
// level selection opens on the last page and stays on the page it is left on.
function openEveryLevel(levels) {
  const store = { onePlay: 'false', coin: 20 };
  for (let i = 0; i < levels; ++i) store['level' + i] = 1;
  const watch = window.Module;
  window.Module = { ...watch, onRuntimeInitialized() {
    FS.writeFile('/libsdl/twentyeight/tricks/store.json', JSON.stringify(store));
  } };
}

async function until(page, name, want, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if ((await probe(page, name)) === want) return;
    await page.waitForTimeout(5);
  }
  throw new Error(`${name} never became ${want}`);
}

// Each level from its button on level selection, then back by the pause
// dialog: the longest game frame of each load, in ms.
async function levelLoads(page) {
  const loads = [], browserLoads = [], looks = [];
  let shownPage = Math.floor((LEVELS - 1) / PER_PAGE);
  await page.waitForTimeout(3600);
  await page.mouse.click(480, 228);
  await page.waitForTimeout(800);
  for (let n = 1; n <= LEVELS; ++n) {
    for (const want = Math.floor((n - 1) / PER_PAGE); shownPage !== want; shownPage += shownPage < want ? 1 : -1) {
      await page.mouse.click(shownPage < want ? 912 : 48, 270);  // the next page or the one before
      await page.waitForTimeout(400);
    }
    const lookFrom = await now(page);
    await page.waitForTimeout(300);  // idle frames, as a player's look at the page gives
    const from = await now(page);
    looks.push(await longestGameFrame(page, lookFrom));
    await page.mouse.click(225 + 170 * ((n - 1) % PER_PAGE), 274);
    await until(page, 'playing', String(n));
    await page.waitForTimeout(20);  // the frame that shows it
    loads.push(await longestGameFrame(page, from));
    browserLoads.push(await longestBrowserFrame(page, from));
    await page.waitForTimeout(300);
    await page.mouse.click(40, 29);  // pause
    await page.waitForTimeout(300);
    await page.mouse.click(480, 368);  // back to level selection
    await until(page, 'playing', '0');
    await page.waitForTimeout(300);
  }
  return { loads, browserLoads, looks };
}

// What the raster cache did in a visit (builds that count it), and what
// its folder holds.
const rasterCache = (page) => page.evaluate(() => {
  let bytes = 0, entries = 0;
  try {
    const dir = '/libsdl/twentyeight/tricks/rasters';
    for (const name of FS.readdir(dir)) {
      if (name.startsWith('.')) continue;
      bytes += FS.stat(dir + '/' + name).size;
      ++entries;
    }
  } catch (e) {}
  let tally = '';
  try { tally = Module.ccall('tricks_raster_cache', 'string', [], []); } catch (e) {}
  return `${tally} ${entries} entries, ${(bytes / 1e6).toFixed(1)} MB`;
});

function worst(loads) {
  const i = loads.indexOf(Math.max(...loads));
  const over = loads.filter((ms) => ms > LOAD_GOAL).length;
  return `${loads[i].toFixed(1)} (level ${i + 1}; ${over} of ${loads.length} over ${LOAD_GOAL} ms)`;
}

try {
  const firsts = [], changes = [], gameFrames = [], contexts = [], underruns = [], touches = [], sounds = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await launch();
    try {
      const r = await screenChange(browser);
      firsts.push(r.first);
      changes.push(r.change);
      gameFrames.push(r.gameFrame);
      contexts.push(r.audioContext);
      underruns.push(r.underruns);
      touches.push(r.touchFrame);
      sounds.push(r.soundFrame);
    } finally {
      await browser.close();
    }
  }
  let first, second, firstRasters, secondRasters, secondStart;
  if (tour) {
    const browser = await launch();
    try {
      const context = await browser.newContext({ viewport: { width: 960, height: 540 }, serviceWorkers: 'block' });
      await context.addInitScript(watchPage);
      await context.addInitScript(openEveryLevel, LEVELS);
      const page = await context.newPage();
      await page.goto(base);
      await page.waitForFunction(() => window.tricksFirstFrameAt, null, { timeout: 30000 });
      first = await levelLoads(page);
      firstRasters = await rasterCache(page);
      await page.waitForFunction(() => !tricksStorage.busy && !tricksStorage.rastersDue);
      await page.reload();
      await page.waitForFunction(() => window.tricksFirstFrameAt, null, { timeout: 30000 });
      secondStart = await page.evaluate(() => window.tricksFirstFrameAt);
      second = await levelLoads(page);
      secondRasters = await rasterCache(page);
    } finally {
      await browser.close();
    }
  }
  let bytes = 0;
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js', 'manifest.webmanifest', 'icon.svg'])
    bytes += gzipSync(readFileSync(join(build, f)), { level: 6 }).length;
  console.log(`first frame: ${median(firsts).toFixed(1)}`);
  console.log(`screen change: ${median(changes).toFixed(1)}`);
  console.log(`screen change, game frame: ${median(gameFrames).toFixed(1)}`);
  console.log(`sound start: ${median(contexts).toFixed(1)}`);
  console.log(`first touch, game frame: ${median(touches).toFixed(1)}`);
  console.log(`sound start, game frame: ${median(sounds).toFixed(1)}`);
  console.log(`sound underruns: ${Math.max(...underruns)}`);
  if (tour) {
    console.log(`level load, first visit: ${worst(first.loads)}`);
    console.log(`level load, second visit: ${worst(second.loads)}`);
    console.log(`level load, browser frame, first visit: ${worst(first.browserLoads)}`);
    console.log(`level load, browser frame, second visit: ${worst(second.browserLoads)}`);
    console.log(`first frame, second visit: ${secondStart.toFixed(1)}`);
    console.log(`selection look, game frame, first visit: ${worst(first.looks)}`);
    console.log(`selection look, game frame, second visit: ${worst(second.looks)}`);
    console.log(`rasters, first visit: ${firstRasters}`);
    console.log(`rasters, second visit: ${secondRasters}`);
    const each = (xs) => xs.map((ms) => ms.toFixed(0)).join(' ');
    console.log(`level loads: ${each(first.loads)} / ${each(second.loads)}`);
    console.log(`level loads, browser frames: ${each(first.browserLoads)} / ${each(second.browserLoads)}`);
    console.log(`selection looks: ${each(first.looks)} / ${each(second.looks)}`);
  }
  console.log(`transfer: ${(bytes / 1e6).toFixed(3)}`);
} finally {
  server.kill();
}
