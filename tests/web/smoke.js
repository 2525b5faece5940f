// The browser build in headless Chromium, as a player meets it: the page loads, the first tap starts
// the sound, the start menu draws (checked against the native build's own picture of it), a tap on
// Play opens the category list, the first level of Animals is solved by tapping its letters and its
// win popup shows, and a reload keeps the solved level. On the way: a link opens a tab of its own,
// there is no exit button, and sharing from the hints popup downloads the screen as a picture.
// Before that, a browser without WebAssembly, its exception handling or WebGL is told so on the
// page; after it (with --tool), the game plays on content from a content server, and tells an
// offline player so with Retry. Taps go through the browser (touch on the phone, the mouse on the
// large screen); where things are comes from the page's read-only driver queries
// (engine/app/Web.h). Any console error, page error or failed request of the page fails the run.
//
// Usage: node tests/web/smoke.js --site build-web/site [--native build/lexipic] [--tool build/lexipic-content] [--out DIR]
//   --native  the native binary: its start menu at the same size is the reference for the colours
//   --tool    the native content tool: with it, the game also plays on content from a content server
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serveSite, launchBrowser, query, waitFor, tapPath, rectOf, settle, pixelAt, decodePng, isActive, textOf, tapUntil,
  firstStart, openList, openCategory, firstAnswer } = require('./page');

const args = Object.fromEntries(process.argv.slice(2).reduce((out, a, i, all) => {
  if (a.startsWith('--')) out.push([a.slice(2), all[i + 1]]);
  return out;
}, []));
const site = path.resolve(args.site || 'build-web/site');
const out = args.out ? path.resolve(args.out) : fs.mkdtempSync(path.join(os.tmpdir(), 'lexipic-web-'));
fs.mkdirSync(out, { recursive: true });

// A phone (CSS pixels at three device pixels each, as most phones have) and a large phone-shaped
// screen. The game draws in device pixels.
const SIZES = [
  { name: 'phone', width: 390, height: 844, scale: 3, touch: true },
  { name: 'large', width: 1080, height: 1920, scale: 1, touch: false },
];
const CATEGORY = 'Animals';

// The native game's start menu at this size after the same first-start choices, as PNG bytes.
function nativeStartMenu(binary, size, rect) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lexipic-native-'));
  const shot = path.join(out, `native-${size.name}.png`);
  const script = [
    'waitfor Canvas/GDPR_dialog/Panel/First/Choice/Yes 10', 'tap Canvas/GDPR_dialog/Panel/First/Choice/Yes', 'wait 0.5',
    'tap Canvas/GDPR_dialog/Panel/Confirm', 'wait 1', 'tap Canvas/GDPR_dialog/Panel/Confirm', 'wait 1',
    'waitfor Canvas/LanguagePopup/Panel/Field/english 10', 'tap Canvas/LanguagePopup/Panel/Field/english', 'wait 1.5',
    `screenshot ${shot}`, 'quit',
  ].join('\n') + '\n';
  const run = spawnSync(binary, ['--headless', '--automation', '--seed', '7', '--size', `${size.width * size.scale}x${size.height * size.scale}`,
    '--data-dir', data], { input: script, env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  fs.rmSync(data, { recursive: true, force: true });
  const answers = run.stdout.toString().trim().split('\n').map((l) => JSON.parse(l));
  const failed = answers.find((a) => !a.ok);
  assert(!failed, `native run: ${JSON.stringify(failed)}`);
  return fs.readFileSync(shot);
}

// Colours of a few points inside a rectangle (screen pixels), from a PNG of the whole screen: on
// the Play button these miss its icon and its text, which its gentle pulse moves about.
function samples(png, rect) {
  const image = decodePng(png);
  const points = [];
  for (const [fx, fy] of [[0.2, 0.82], [0.5, 0.82], [0.8, 0.82], [0.06, 0.45], [0.94, 0.45]])
    points.push(pixelAt(image, rect[0] + rect[2] * fx, rect[1] + rect[3] * fy));
  return points;
}

async function run(size) {
  const errors = [];
  const server = await serveSite(site);
  const browser = await launchBrowser(chromium);
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.scale,
    hasTouch: size.touch, isMobile: size.touch, acceptDownloads: true,
  });
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`); });
  try {
    await page.goto(server.url);
    // Sound waits for the player's first tap: a page's audio starts suspended (this browser, run by a
    // test, would let it play at once).
    await waitFor(page, 'Canvas/GDPR_dialog/Panel/First/Choice/Yes', 20);
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    await firstStart(page, size);
    assert.strictEqual(await page.evaluate(() => Module.SDL2.audioContext.state), 'running', 'the first tap starts the sound');

    // The start menu, against the native build's at the same size.
    const play = await rectOf(page, 'Canvas/Buttons/Play');
    const shot = await page.screenshot({ path: path.join(out, `menu-${size.name}.png`) });
    const canvasBox = await page.locator('canvas').boundingBox();
    assert.strictEqual(Math.round(canvasBox.width), size.width, 'the canvas fills the width');
    assert.strictEqual(await page.evaluate(() => document.getElementById('canvas').width), size.width * size.scale,
      'the game draws every device pixel');
    const webColours = samples(shot, play);
    if (args.native) {
      const nativeColours = samples(nativeStartMenu(path.resolve(args.native), size, play), play);
      webColours.forEach((c, i) => {
        const n = nativeColours[i];
        const far = Math.max(...c.map((v, k) => Math.abs(v - n[k])));
        assert(far <= 24, `the Play button's colour at point ${i}: web ${c} native ${n}`);
      });
    }
    // The button is drawn at all: its middle is not the plain background beside it.
    const beside = samples(shot, [4, play[1], 4, play[3]])[0];
    assert(webColours.some((c) => Math.max(...c.map((v, k) => Math.abs(v - beside[k]))) > 40),
      `the Play button is not drawn: ${webColours} beside ${beside}`);

    // A link opens in a tab of its own and the game's page stays.
    const tab = context.waitForEvent('page', { timeout: 10000 });
    await tapPath(page, size, 'Canvas/Buttons/Row/About', 5);
    // The new tab hides the game's page, which pauses; back to it, the game runs on.
    await (await tab).close();
    await page.bringToFront();
    assert(!(await isActive(page, 'Canvas/Buttons/Row/Exit')), 'a page offers no exit button');

    // Play opens the category list; its Animals entry opens the board.
    await openList(page, size);
    await settle(page, 1);
    await page.screenshot({ path: path.join(out, `list-${size.name}.png`) });
    await openCategory(page, size, CATEGORY);
    await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 15);
    await settle(page, 2);  // the letters come in one after another

    const before = await textAt(page, 'Canvas/TopBar/Level/Text');
    assert.strictEqual(before, 'Animals 1/25', 'the board opens on the first level');

    // Sharing from the hints popup hands the board's picture over as a download.
    let share = null;
    await tapUntil(page, size, 'Canvas/Board/HintsButton', async () => (share = await activeShare(page)) !== null,
      'the hints popup with its share button is not shown', 10);
    const download = page.waitForEvent('download', { timeout: 15000 });
    await tapPath(page, size, share, 5);
    const file = await download;
    assert.match(file.suggestedFilename(), /^screen\d+\.png$/);
    const picture = decodePng(fs.readFileSync(await file.path()));
    assert.deepStrictEqual([picture.width, picture.height], [size.width * size.scale, size.height * size.scale],
      'the shared picture is the whole screen');
    await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 10);
    await settle(page, 2);
    const letters = await letterButtons(page);
    for (const ch of firstAnswer(CATEGORY)) {
      const i = letters.findIndex((l) => l.text === ch);
      assert(i >= 0, `no letter ${ch} on the board`);
      await tapPath(page, size, letters[i].path, 2);
      letters.splice(i, 1);
      await settle(page, 0.2);
    }
    await waitFor(page, 'Canvas/WinPopup', 10);
    await settle(page, 1);
    await page.screenshot({ path: path.join(out, `win-${size.name}.png`) });

    // The solved level was flushed to the page's storage: a reload starts on the next one.
    await page.waitForFunction(() => Module.lexipicFlushes > 0 && !Module.lexipicFlushPending(), null, { timeout: 10000 });
    await page.reload();
    await waitFor(page, 'Canvas/Buttons/Play', 20);
    await settle(page, 1);
    assert(!(await isActive(page, 'Canvas/LanguagePopup')), 'the language chosen before the reload is kept');
    await openList(page, size);
    await openCategory(page, size, CATEGORY);
    await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 15);
    await settle(page, 1);
    assert.strictEqual(await textAt(page, 'Canvas/TopBar/Level/Text'), 'Animals 2/25', 'the reload keeps the solved level');
    await page.screenshot({ path: path.join(out, `after-reload-${size.name}.png`) });
  } catch (e) {
    await page.screenshot({ path: path.join(out, `failure-${size.name}.png`) }).catch(() => {});
    throw e;
  } finally {
    await browser.close();
    server.close();
  }
  assert.deepStrictEqual(errors, [], 'no errors in the console');
}

async function textAt(page, p) {
  const a = await query(page, `tree ${p}`);
  assert(a.ok, `${p}: ${a.error}`);
  return textOf(a.node);
}

async function letterButtons(page) {
  const a = await query(page, 'tree Canvas/Board/LettersPanel/LettersBoard');
  assert(a.ok, a.error);
  return a.node.children.filter((c) => c.active).map((c) => ({ path: c.path, text: textOf(c).toUpperCase() }));
}

async function activeShare(page) {
  const a = await query(page, 'find Share');
  for (const p of (a.ok ? a.paths : [])) if (await isActive(page, p)) return p;
  return null;
}

// A browser that lacks what the game needs gets a message on the page, not a blank or broken game.
const LACKS = [
  { what: 'WebAssembly', script: 'delete window.WebAssembly;', says: /cannot run WebAssembly/ },
  { what: 'exception handling', script: 'WebAssembly.validate = () => false;', says: /exception handling/ },
  { what: 'WebGL', script: `const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (k, ...a) { return /webgl/.test(k) ? null : get.call(this, k, ...a); };`,
    says: /WebGL/ },
];

async function missingFeatures() {
  const server = await serveSite(site);
  const browser = await launchBrowser(chromium);
  try {
    for (const lack of LACKS) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
      await context.addInitScript(lack.script);
      const page = await context.newPage();
      const requested = [];
      page.on('request', (r) => requested.push(path.basename(new URL(r.url()).pathname)));
      await page.goto(server.url);
      const problem = page.locator('#problem');
      await problem.waitFor({ state: 'visible', timeout: 10000 });
      assert.match(await problem.innerText(), lack.says, `without ${lack.what}`);
      assert(!requested.includes('lexipic.wasm'), `without ${lack.what} the game is not downloaded`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// Content from a content server (the native content tool's export, served beside the site): the
// board's picture comes through the browser's requests, lands in the picture cache in the page's
// storage, and after a reload is not asked for again.
async function remoteContent(tool) {
  const content = fs.mkdtempSync(path.join(os.tmpdir(), 'lexipic-web-content-'));
  const exported = spawnSync(tool, ['export-server', path.join(__dirname, '../../assets'), content]);
  assert.strictEqual(exported.status, 0, exported.stderr.toString());
  const requests = [];
  const server = await serveSite(site, { mounts: { '/content/': content }, requests });
  const browser = await launchBrowser(chromium);
  const size = { name: 'remote', width: 390, height: 844, scale: 1, touch: true };
  const errors = [];
  try {
    const context = await browser.newContext({ viewport: { width: size.width, height: size.height }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
    const server_ = encodeURIComponent(`${server.url}content/`);

    // Offline (nothing answers the connection check): the player is told, with Retry and no way
    // out of the page but its tab.
    const offline = await context.newPage();
    await offline.goto(`${server.url}?content-server=${server_}&connection-check=${encodeURIComponent('http://127.0.0.1:9/')}`);
    await waitFor(offline, 'Canvas/GDPR_dialog/Panel/First/Choice/Yes', 20).catch(() => {});
    const told = await (async () => {
      const deadline = Date.now() + 20000;
      while (Date.now() < deadline) {
        const a = await query(offline, 'find Retry');
        for (const p of (a.ok ? a.paths : [])) if (await isActive(offline, p)) return p;
        await settle(offline, 0.25);
      }
      return null;
    })();
    assert(told, 'an unreachable connection check shows the error popup with Retry');
    const shown = JSON.stringify((await query(offline, `tree ${told.replace(/\/Retry$/, '')}`)).node);
    assert.match(shown, /Internet Connection Failed!/);
    const close = await query(offline, `tree ${told.replace(/Retry$/, 'Close')}`);
    assert(close.ok && !close.node.active, `a page offers no close button: ${JSON.stringify(close).slice(0, 120)}`);
    await offline.close();

    await page.goto(`${server.url}?content-server=${server_}&connection-check=${server_}`);
    await firstStart(page, size);
    await openList(page, size);
    await openCategory(page, size, CATEGORY);
    await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 15);
    await settle(page, 1);
    const picture = `GET /content/pictures/${CATEGORY}/1.png`;
    assert(requests.includes('GET /content/details/english.json'), 'the content came from the server');
    assert(requests.includes(picture), 'the board\'s picture came from the server');
    const cached = await page.evaluate((c) => Module.FS.readdir(`/persistent/Resources/Pictures/${c}`), CATEGORY);
    assert(cached.includes('1.png'), `the picture is in the cache: ${cached}`);
    await page.screenshot({ path: path.join(out, 'board-remote.png') });

    await page.waitForFunction(() => !Module.lexipicFlushPending(), null, { timeout: 10000 });
    requests.length = 0;
    await page.reload();
    await waitFor(page, 'Canvas/Buttons/Play', 20);
    await openList(page, size);
    await openCategory(page, size, CATEGORY);
    await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 15);
    await settle(page, 1);
    assert(!requests.includes(picture), 'a cached picture is not asked for again after a reload');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(content, { recursive: true, force: true });
  }
  assert.deepStrictEqual(errors, [], 'no errors in the console');
}

(async () => {
  await missingFeatures();
  console.log(`web page without ${LACKS.map((l) => l.what).join(', ')}: says so`);
  for (const size of SIZES) {
    const started = Date.now();
    await run(size);
    console.log(`web smoke test at ${size.width}x${size.height}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  if (args.tool) {
    await remoteContent(path.resolve(args.tool));
    console.log('web remote content: offline told with Retry; fetched, cached in the page\'s storage, not fetched again after a reload');
  }
  console.log(`screenshots in ${out}`);
})().catch((e) => {
  console.error(e.stack || String(e));
  console.error(`screenshots in ${out}`);
  process.exit(1);
});
