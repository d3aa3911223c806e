// What the browser tests and the benchmark share: headless Chromium or Firefox ESR (WEB_BROWSER:
// chromium, the default, or firefox) started the same way, the built pages served from disk or
// from a small local server, keys sent as key events, and the screen read back from the page
// (its cells through the device's test hook, its canvas as pixels).
import assert from 'node:assert/strict';
import { execFileSync, execSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const kScreenBytes = 4000;
export const kWidth = 720;
export const kHeight = 400;

// Where the build put things; make test-web passes them in the environment.
export const paths = {
  pages: process.env.WEB_PAGES_DIR || 'build/web',
  contentTool: process.env.CONTENT_TOOL || 'build/tools/content/content_tool',
  replay: process.env.SCREEN_REPLAY || 'build/tests/web_screen_replay',
  keyTable: process.env.KEY_TABLE || 'build/tests/web_key_table',
};

export const engine = process.env.WEB_BROWSER || 'chromium';
export const isFirefox = engine === 'firefox';

// Where Firefox saves downloads: one folder for the run, emptied by each test that looks.
export const firefoxDownloads = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-downloads-'));

function commandPath(name) {
  return execSync(`command -v ${name}`, { shell: '/bin/sh' }).toString().trim();
}

// Debian's Firefox ESR through WebDriver BiDi, saving downloads without asking.
async function launchFirefox(extraPrefs = {}) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: commandPath('firefox-esr'), headless: true,
    protocolTimeout: 30000,
    extraPrefsFirefox: {
      'browser.download.dir': firefoxDownloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
      'browser.download.start_downloads_in_tmp_dir': false,
      // The downloads panel stays shut: it takes the keyboard focus from whatever page is open
      // when it shows, on a loaded machine the next test's, whose controls then ignore keys.
      'browser.download.alwaysOpenPanel': false,
      'browser.download.panel.shown': true,
      ...extraPrefs,
    },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(firefoxDownloads, { recursive: true, force: true });
  };
  return browser;
}

// extraPrefs: Firefox settings for this launch (Chromium takes such things per page).
export async function launchBrowser(extraPrefs = {}) {
  if (isFirefox) return launchFirefox(extraPrefs);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Containers often give /dev/shm only 64 MB, too little for Chromium's shared memory.
  args.push('--disable-dev-shm-usage');
  const executablePath = commandPath('chromium');
  // A stuck browser fails the run in half a minute rather than three.
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir,
                                           protocolTimeout: 30000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

export function pageUrl(name) {
  return pathToFileURL(path.resolve(paths.pages, name)).href;
}

const kContentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.css': 'text/css', '.wasm': 'application/wasm',
};

// A static server of the pages folder on a free local port; resolves to { url, close, requests }.
export function servePages() {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const file = path.join(path.resolve(paths.pages), path.normalize(decodeURIComponent(
      new URL(request.url, 'http://x').pathname)));
    if (!file.startsWith(path.resolve(paths.pages)) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kContentTypes[path.extname(file)] ||
                                                'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: (name) => `http://127.0.0.1:${server.address().port}/${name}`,
        requests,
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();  // the browser's kept-alive ones too
        }),
      });
    });
  });
}

// Runs in the page before its own scripts (openPage's watch): every way a page can save a file
// or leave without being asked, noted as it is made, so that a test can show none was, at once,
// after the event that would have made one.
function watchThePage() {
  const seen = { saves: [], leaving: false, workers: [], loaded: false };
  Object.defineProperty(window, 'watched', { value: seen });
  const saves = (target) => target instanceof HTMLAnchorElement &&
    (target.hasAttribute('download') || /^(blob|data):/.test(target.href));
  const note = (how, link, trusted) => seen.saves.push({ how, name: link.download, trusted });
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (saves(this)) note('click()', this, false);
    return click.call(this);
  };
  const dispatch = EventTarget.prototype.dispatchEvent;
  EventTarget.prototype.dispatchEvent = function (event) {
    if (event.type === 'click' && saves(this)) note('dispatchEvent', this, false);
    return dispatch.call(this, event);
  };
  // A click that reaches a link in the page: the reader's own (trusted) or a script's.
  document.addEventListener('click', (event) => {
    const link = event.target.closest && event.target.closest('a');
    if (link && saves(link)) note('click', link, event.isTrusted);
  }, true);
  const open = window.open;
  window.open = function (address, ...rest) {
    seen.saves.push({ how: 'window.open', name: String(address), trusted: false });
    return open.call(this, address, ...rest);
  };
  // A navigation to a blob: or data: address, or a reload, asks the page to unload first.
  window.addEventListener('beforeunload', () => { seen.leaving = true; });
  if (navigator.serviceWorker) {
    const register = navigator.serviceWorker.register;
    navigator.serviceWorker.register = function (address, ...rest) {
      seen.workers.push(String(address));
      return register.call(this, address, ...rest);
    };
  }
  // After every listener of the load event has run.
  window.addEventListener('load', () => setTimeout(() => { seen.loaded = true; }));
}

// What watchThePage has seen so far.
export function watched(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.watched)));
}

// Polls probe until it returns true, for at most seconds; fails with what it returned last.
// The bound is for a page that never gets there, generous for a loaded machine: a passing
// probe ends the wait at once.
export async function eventually(what, probe, seconds = 15) {
  const end = Date.now() + seconds * 1000;
  let last;
  do {
    last = await probe();
    if (last === true) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  } while (Date.now() < end);
  assert.fail(`${what}: ${typeof last === 'string' ? last : JSON.stringify(last)}`);
}

// watch: watchThePage runs in the page from its start.
export async function openPage(browser, url, viewport = { width: 1000, height: 600 },
                               { watch = false } = {}) {
  const page = await browser.newPage();
  if (watch) await page.evaluateOnNewDocument(watchThePage);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.setViewport(viewport);
  await page.goto(url);
  // Keys reach a page with or without the focus, but its controls work only with it.
  await page.waitForFunction(() => document.hasFocus() && window.textConsole &&
                             window.textConsole.timing.frames > 0);
  page.errors = errors;
  if (!isFirefox) {
    page.cdp = await page.createCDPSession();
    // A download lands nowhere unless the test asks for it (allowDownloads).
    await page.cdp.send('Browser.setDownloadBehavior', { behavior: 'deny' });
  }
  return page;
}

export async function screen(page) {
  return page.evaluate(() => ({
    cells: window.textConsole.cells(),
    cursor: window.textConsole.cursor(),
    exitCode: window.textConsole.exitCode(),
  }));
}

// A key by its DOM key name, as the keyboard sends it; modifiers: 'Control', 'Alt', 'Shift'.
export async function press(page, key, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
}

// Typed characters, each as the key event a keyboard with that character sends.
export async function typeText(page, text) {
  if (isFirefox) {
    for (const character of Array.from(text)) await page.keyboard.press(character);
    return;
  }
  for (const character of Array.from(text)) {
    await page.cdp.send('Input.dispatchKeyEvent',
      { type: 'keyDown', key: character, text: character, unmodifiedText: character });
    await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
  }
}

// Text from an on-screen keyboard: input events on the focused field, no key events.
export async function insertText(page, text) {
  for (const character of Array.from(text)) await page.keyboard.sendCharacter(character);
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(encoded, 'base64');
}

// The native program's screens after the same keys: records of { read, exitCode, cursor,
// cells } (see screen_replay.cpp). keys: PC codes, 'B' for the break key.
export function replay(program, date, keys, directory) {
  const out = execFileSync(path.resolve(paths.replay), [program, date, keys.join(',') || ''],
                           { cwd: directory, maxBuffer: 1 << 28 });
  const records = [];
  for (let at = 0; at < out.length; at += 10 + kScreenBytes) {
    records.push({
      read: out.readInt32LE(at),
      exitCode: out.readInt32LE(at + 4),
      cursor: { column: out[at + 8], row: out[at + 9] },
      cells: Array.from(out.subarray(at + 10, at + 10 + kScreenBytes)),
    });
  }
  return records;
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}
