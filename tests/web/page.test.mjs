// The web edition (build-web/, tools/web.sh) in Debian's chromium, driven
// by playwright-core: the page as a player meets it, checked from the
// game's own state (its probes, its save file) and from screenshots.
//   node --test tests/web/page.test.mjs      (tools/test.sh runs it)
// TRICKS_WEB_BUILD names another build folder; TRICKS_WEB_SHOTS a folder
// that keeps the screenshots for a person to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.env.TRICKS_WEB_BUILD || join(here, '../../build-web'));
const shots = process.env.TRICKS_WEB_SHOTS;
const CANVAS_W = 960, CANVAS_H = 540;

let server, base, browser;
// The browser's refusals to start sound before a touch, and page errors.
const problems = [];
// Chromium's notes on this machine's GL, which is software (SwiftShader):
// reading the canvas back for the headless screen stalls it.
const MACHINE_GL = /GL Driver Message/;

before(async () => {
  server = spawn('python3', [join(here, '../../tools/web_serve.py'), build, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((ok, fail) => {
    server.stdout.on('data', (d) => { const m = /http:\/\/[\d.:]+\//.exec(String(d)); if (m) ok(m[0]); });
    server.on('exit', (code) => fail(new Error('the server stopped: ' + code)));
  });
  // Debian's chromium, never a downloaded one.
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  // SwiftShader draws WebGL on a machine without a GPU: chosen, not fallen
  // back to, which Chromium would otherwise warn of.
  browser = await chromium.launch({
    executablePath, args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--enable-unsafe-swiftshader'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// Every warning and error the page's console shows is kept in
// page.warnings, for the tests that expect none.
async function open(context, { url = base } = {}) {
  const page = await context.newPage();
  page.warnings = [];
  page.on('console', (m) => {
    if (/AudioContext|autoplay|user gesture/i.test(m.text())) problems.push(m.text());
    if ((m.type() === 'warning' || m.type() === 'error') && !MACHINE_GL.test(m.text())) page.warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(url);
  await firstFrame(page);
  return page;
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.tricksFirstFrameAt, null, { timeout: 30000 });
}

const probe = (page, name) => page.evaluate((n) => Module.ccall('tricks_probe', 'string', ['string'], [n]), name);
// What the sound's AudioWorklet has played: blocks and frames, frames not
// silent, quanta it found nothing queued; null before the sound opens.
const played = (page) => page.evaluate(() => (Module.SDL2 && Module.SDL2.output ? { ...Module.SDL2.output } : null));
const save = async (page) => JSON.parse((await page.evaluate(() => Module.tricksReadSave())) || '{}');

async function until(page, name, want, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  let got;
  while (Date.now() < end) {
    got = await probe(page, name);
    if (got === want) return;
    await page.waitForTimeout(50);
  }
  assert.equal(got, want, `${name} never became ${want}`);
}

// Where a point of the game's 960x540 canvas (y down) is on the page: SDL
// letterboxes the canvas in the page's viewport.
function onPage(page, x, y) {
  const { width, height } = page.viewportSize();
  const scale = Math.min(width / CANVAS_W, height / CANVAS_H);
  return [(width - CANVAS_W * scale) / 2 + x * scale, (height - CANVAS_H * scale) / 2 + y * scale];
}

async function click(page, x, y) {
  await page.mouse.click(...onPage(page, x, y));
  await page.waitForTimeout(150);
}

// As a hand drags: a move every frame or so.
async function drag(page, from, to) {
  const [x0, y0] = onPage(page, ...from), [x1, y1] = onPage(page, ...to);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i <= 12; ++i) {
    await page.mouse.move(x0 + ((x1 - x0) * i) / 12, y0 + ((y1 - y0) * i) / 12);
    await page.waitForTimeout(20);
  }
  await page.mouse.up();
}

// A picture worth looking at: a blank or one-colour canvas packs into a
// few kilobytes.
async function shot(page, name) {
  const png = await page.screenshot();
  if (shots) {
    mkdirSync(shots, { recursive: true });
    writeFileSync(join(shots, name + '.png'), png);
  }
  assert.ok(png.length > 30000, `${name}: the screen looks blank (${png.length} bytes)`);
  return png;
}

// Places on the canvas, from the game's layouts.
const PLAY = [480, 228], LEVEL = [[225, 274], [395, 274], [565, 274]];
const GONG = [562, 433], DOOR = [780, 365], PURSE = [500, 462], BOWL = [730, 478];
const START_SCREEN_SECONDS = 3.6;

async function toLevel(page, n) {
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  await click(page, ...PLAY);
  await page.waitForTimeout(200);
  await click(page, ...LEVEL[n - 1]);
  await until(page, 'playing', String(n));
}

test('the loading bar shows its percentage, then the first frame the menu', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await context.newPage();
  // The content file held back a while, so that the bar is seen.
  let release;
  const held = new Promise((ok) => { release = ok; });
  await page.route('**/index.data', async (route) => { await held; await route.continue(); });
  await page.goto(base);
  await page.waitForSelector('#loading', { state: 'visible' });
  assert.match(await page.textContent('#percent'), /^\d+%$/);
  if (shots) await page.screenshot({ path: join(shots, 'loading.png') });
  release();
  await firstFrame(page);
  assert.equal(await page.textContent('#percent'), '100%');
  assert.equal(await page.isVisible('#loading'), false);
  assert.equal(await probe(page, 'mode'), 'menu');
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  await shot(page, 'menu');
  await context.close();
});

test('the mouse plays level 1, wins it, and a reload keeps level 2 open', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  await toLevel(page, 1);
  await shot(page, 'level1');
  await drag(page, GONG, DOOR);
  await until(page, 'mode', 'menu');  // the win dialog
  await page.waitForTimeout(500);
  await shot(page, 'level1_win');
  assert.equal((await save(page)).level1, 1);
  // The music, the clicks and the win were heard, and the console stayed
  // quiet (no deprecated audio node, no refusal).
  const heard = await played(page);
  assert.equal(heard.state, 'playing');
  assert.ok(heard.loudFrames > 0 && heard.peak > 0, JSON.stringify(heard));
  assert.deepEqual(page.warnings, []);

  await page.reload();
  await firstFrame(page);
  assert.equal((await save(page)).level1, 1, 'the save came back from IndexedDB');
  await toLevel(page, 2);

  // Level 2 by a drag too, which opens level 3 for the tilt below.
  await page.waitForTimeout(500);
  await drag(page, PURSE, BOWL);
  if (shots) await page.screenshot({ path: join(shots, 'level2_after_drag.png') });
  await until(page, 'mode', 'menu');
  assert.equal((await save(page)).level2, 1, JSON.stringify(await save(page)));

  // Level 3 steered by the phone's motion sensor: tilted to the right,
  // lying face up (the browser's reading is the reaction to gravity).
  await page.reload();
  await firstFrame(page);
  await toLevel(page, 3);
  const tilt = () => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
    accelerationIncludingGravity: { x: -0.6 * 9.81, y: 0, z: 9.81 }, interval: 16 }));
  const timer = await page.evaluateHandle((fn) => setInterval(new Function('return ' + fn)(), 50), tilt.toString());
  await until(page, 'mode', 'menu', 15);
  await page.evaluate((t) => clearInterval(t), timer);
  await page.waitForTimeout(500);
  await shot(page, 'level3_won_by_tilt');
  assert.equal((await save(page)).level3, 1);
  await context.close();
});

// Where a node of the main scene sits on the canvas (y down), read from
// content/main.json: the settings dialog's switches move as it grows.
function place(name) {
  const walk = (node, x, y) => {
    const [dx = 0, dy = 0] = node.position || [];
    if (node.name === name) return [x + dx, CANVAS_H - (y + dy)];
    for (const kid of node.children || []) {
      const at = walk(kid, x + dx, y + dy);
      if (at) return at;
    }
    return null;
  };
  const at = walk(JSON.parse(readFileSync(join(here, '../../content/main.json'), 'utf8')).root, 0, 0);
  assert.ok(at, `no ${name} in content/main.json`);
  return at;
}
const GEAR = place('btnSettings'), MUSIC_SWITCH = place('btnMusic'), SOUND_SWITCH = place('btnSound');
const SETTINGS_CLOSE = place('btnSettingsClose');

test('the sound starts at the first click, plays through an AudioWorklet, and the switches silence it', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  assert.equal(await played(page), null, 'sound before the first touch');
  await click(page, ...GEAR);
  await page.waitForFunction(() => Module.SDL2 && Module.SDL2.output && Module.SDL2.output.loudFrames > 0);
  // Both switches off: once the music has faded, nothing but silence.
  await click(page, ...MUSIC_SWITCH);
  await click(page, ...SOUND_SWITCH);
  assert.equal(await probe(page, 'musicOn'), 'false');
  assert.equal(await probe(page, 'soundOn'), 'false');
  await click(page, ...SETTINGS_CLOSE);
  await page.waitForTimeout(1200);
  const before = await played(page);
  await toLevel(page, 1);  // clicks that would sound
  await page.waitForTimeout(500);
  const after = await played(page);
  assert.ok(after.frames > before.frames + 44100 * 0.5, 'the worklet stopped playing');
  assert.equal(after.loudFrames, before.loudFrames, 'a sound was heard with both switches off');
  assert.deepEqual(page.warnings, []);
  await context.close();
});

test('a browser without AudioWorklet plays on in silence', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  await context.addInitScript(() => { delete window.AudioWorkletNode; });
  const page = await open(context);
  await toLevel(page, 1);
  await drag(page, GONG, DOOR);
  await until(page, 'mode', 'menu');
  assert.equal((await played(page)).state, 'silent');
  assert.ok(page.warnings.some((w) => /plays silently/.test(w)), JSON.stringify(page.warnings));
  await context.close();
});

test('the browser back is the game back key, and the main menu back leaves a page that starts again', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  await toLevel(page, 1);
  assert.equal(await probe(page, 'timeScale'), '1');
  await page.goBack();
  await until(page, 'timeScale', '0');  // the pause dialog
  await shot(page, 'level1_paused_by_history_back');
  // A second back still reaches the game: the page's entry is back.
  assert.equal(await page.evaluate(() => history.state && history.state.tricks), 'game');
  assert.ok(page.url().startsWith(base));

  // To the main menu, then its back key, which ends the game on a phone.
  await page.reload();
  await firstFrame(page);
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended', { state: 'visible' });
  if (shots) await page.screenshot({ path: join(shots, 'ended.png') });
  await page.click('#ended');
  await firstFrame(page);
  assert.equal(await probe(page, 'mode'), 'menu');
  await context.close();
});

test('touch taps play on a phone, in portrait and in landscape', async () => {
  for (const [name, viewport] of [['portrait', { width: 390, height: 844 }], ['landscape', { width: 844, height: 390 }]]) {
    const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    const page = await open(context);
    await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
    await page.touchscreen.tap(...onPage(page, ...PLAY));
    await page.waitForTimeout(300);
    await page.touchscreen.tap(...onPage(page, ...LEVEL[0]));
    await until(page, 'playing', '1');
    await page.waitForTimeout(300);
    await shot(page, 'phone_' + name);
    await context.close();
  }
});

test('a hidden tab stops the game, as a phone keeps it in the background, and it goes on when shown', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  await toLevel(page, 1);
  // A headless browser never hides its tab: the page is told it is hidden.
  const seen = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await seen(true);
  await page.waitForTimeout(100);
  const frame = Number(await probe(page, 'frame'));
  await page.waitForTimeout(500);
  assert.equal(Number(await probe(page, 'frame')), frame, 'the game ran in a hidden tab');
  await seen(false);
  await page.waitForTimeout(300);
  assert.ok(Number(await probe(page, 'frame')) > frame + 5, 'the game did not go on');
  assert.equal(await probe(page, 'playing'), '1');
  await context.close();
});

// SDL reads the browser's languages (navigator.languages) for the
// system's preferred locales: the first one chooses.
test('the game speaks the browser\'s language: Chinese for any Chinese, English for any other', async () => {
  for (const [locale, want] of [['zh-CN', 'zh'], ['zh-TW', 'zh'], ['en-US', 'en'], ['fr-FR', 'en']]) {
    const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H }, locale });
    const page = await open(context);
    assert.equal(await probe(page, 'language'), want, locale);
    // The page's own words (its title, the covers) speak it too.
    const title = want === 'zh' ? '二十八个套路' : 'Twenty-Eight Tricks';
    assert.equal(await page.title(), title, locale);
    assert.equal(await page.textContent('#ended h1'), title, locale);
    await context.close();
  }
});

test('a browser that keeps nothing says so, and the game plays on', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  const page = await open(context);
  await page.waitForSelector('#note', { state: 'visible' });
  assert.match(await page.textContent('#note'), /不保存进度|keeps no progress/);
  await toLevel(page, 1);
  await context.close();
});

// What the raster cache did since the page loaded: entries read back,
// asked for but missing (then rasterised), kept, refused.
const rasters = async (page) =>
  JSON.parse(await page.evaluate(() => Module.ccall('tricks_raster_cache', 'string', [], [])));
const storageSettled = (page) => page.waitForFunction(() => !tricksStorage.busy && !tricksStorage.rastersDue);

test('a second visit reads the first screen\'s pictures back from the browser\'s storage', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  const first = await rasters(page);
  assert.equal(first.read, 0, JSON.stringify(first));
  assert.ok(first.missing > 0 && first.kept > 0, JSON.stringify(first));
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);  // idle frames keep what may come next
  await storageSettled(page);
  await page.reload();
  await firstFrame(page);
  const second = await rasters(page);
  assert.ok(second.read >= first.kept, JSON.stringify({ first, second }));
  assert.equal(second.missing, 0, JSON.stringify(second));
  await toLevel(page, 1);
  await shot(page, 'level1_from_kept_rasters');
  await context.close();
});

test('a storage that refuses to keep anything: the pictures are rasterised again and the game plays on', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  await context.addInitScript(() => {
    for (const name of ['put', 'add'])
      IDBObjectStore.prototype[name] = function () { throw new DOMException('full', 'QuotaExceededError'); };
  });
  const page = await open(context);
  await page.waitForSelector('#note', { state: 'visible' });
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  await page.reload();
  await firstFrame(page);
  const again = await rasters(page);
  assert.equal(again.read, 0, JSON.stringify(again));
  assert.ok(again.missing > 0, JSON.stringify(again));
  await toLevel(page, 1);
  await drag(page, GONG, DOOR);
  await until(page, 'mode', 'menu');
  await shot(page, 'level1_won_without_storage');
  await context.close();
});

test('after the first visit the page starts offline', async () => {
  const context = await browser.newContext({ viewport: { width: CANVAS_W, height: CANVAS_H } });
  const page = await open(context);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  await page.waitForTimeout(START_SCREEN_SECONDS * 1000);
  await shot(page, 'offline_start');
  assert.equal(await probe(page, 'mode'), 'menu');
  await context.close();
});

test('no sound refused for want of a touch, and no page error, on the way', () => {
  assert.deepEqual(problems, []);
});
