// The web pages in headless Chromium or Firefox (browser.mjs): every key walk compared screen by screen with the same
// program run natively from the same PC key codes; the canvas compared pixel for pixel with the
// content tool's 9-dot VGA render of the same cells; the form's download; the text mirror; the
// cursor; the page's layout, focus and scrolling.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PNG } from 'pngjs';

import {
  canvasPixels, eventually, firefoxDownloads, insertText, isFirefox, kHeight, kWidth, launchBrowser,
  openPage, pageUrl, paths, press, replay, screen, servePages, tempDir, typeText, watched,
} from './browser.mjs';

// What each key sends in PC codes: the table the browser device must follow.
const K = {
  up: { key: 'ArrowUp', bytes: [0, 72] },
  down: { key: 'ArrowDown', bytes: [0, 80] },
  left: { key: 'ArrowLeft', bytes: [0, 75] },
  right: { key: 'ArrowRight', bytes: [0, 77] },
  home: { key: 'Home', bytes: [0, 71] },
  end: { key: 'End', bytes: [0, 79] },
  pgup: { key: 'PageUp', bytes: [0, 73] },
  pgdn: { key: 'PageDown', bytes: [0, 81] },
  ins: { key: 'Insert', bytes: [0, 82] },
  del: { key: 'Delete', bytes: [0, 83] },
  f1: { key: 'F1', bytes: [0, 59] },
  f5: { key: 'F5', bytes: [0, 63] },
  f10: { key: 'F10', bytes: [0, 68] },
  f11: { key: 'F11', bytes: [0, 133] },
  f12: { key: 'F12', bytes: [0, 134] },
  enter: { key: 'Enter', bytes: [13] },
  esc: { key: 'Escape', bytes: [27] },
  backspace: { key: 'Backspace', bytes: [8] },
  tab: { key: 'Tab', bytes: [9] },
  space: { key: ' ', bytes: [32] },
  x: { key: 'x', bytes: [120] },
  ctrlC: { key: 'c', modifiers: ['Control'], bytes: [3] },
  ctrlL: { key: 'l', modifiers: ['Control'], bytes: [12] },
  altX: { key: 'x', modifiers: ['Alt'], bytes: [0, 45] },
  shiftTab: { key: 'Tab', modifiers: ['Shift'], bytes: [0, 15] },
  breakBackslash: { key: 'Backslash', modifiers: ['Control'], bytes: ['B'] },
  breakPause: { key: 'Pause', modifiers: ['Control'], bytes: ['B'] },
};

// Independent of the program's own table, on purpose: code page 437 as the screen shows it.
const kCp437 = Array.from(
  ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO' +
  'PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ' +
  'áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩' +
  '≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ');

function rowsOf(cells) {
  const rows = [];
  for (let row = 0; row < 25; row++) {
    let text = '';
    for (let column = 0; column < 80; column++) text += kCp437[cells[(row * 80 + column) * 2]];
    rows.push(text);
  }
  return rows;
}

function describeDifference(got, want) {
  for (let cell = 0; cell < 2000; cell++) {
    if (got.cells[cell * 2] !== want.cells[cell * 2] ||
        got.cells[cell * 2 + 1] !== want.cells[cell * 2 + 1]) {
      const column = (cell % 80) + 1, row = Math.floor(cell / 80) + 1;
      return `first difference at (${column},${row}): ${got.cells[cell * 2]}/` +
        `${got.cells[cell * 2 + 1].toString(16)}, want ${want.cells[cell * 2]}/` +
        `${want.cells[cell * 2 + 1].toString(16)}\n  shown: ${rowsOf(got.cells)[row - 1]}\n` +
        `  want:  ${rowsOf(want.cells)[row - 1]}`;
    }
  }
  return `cursor (${got.cursor.column},${got.cursor.row}), want ` +
    `(${want.cursor.column},${want.cursor.row}); exit ${got.exitCode}, want ${want.exitCode}`;
}

function sameScreen(got, want) {
  return got.cells.every((byte, i) => byte === want.cells[i]) &&
    got.cursor.column === want.cursor.column && got.cursor.row === want.cursor.row &&
    (want.exitCode < 0 ? got.exitCode === null : got.exitCode === want.exitCode);
}

// The page has drawn the screen want (the device draws as a key is handled, but allow a moment).
async function expectScreen(page, want, what) {
  await eventually(what, async () => {
    const got = await screen(page);
    return sameScreen(got, want) || describeDifference(got, want);
  });
}

const workDir = tempDir('web-test-');
let keepWorkDir = false;  // a failed comparison leaves its images there

// The content tool's 9-dot VGA render of cells, as RGBA bytes.
function renderCells(cells, name) {
  const bin = path.join(workDir, `${name}.bin`);
  const png = path.join(workDir, `${name}.png`);
  fs.writeFileSync(bin, Buffer.from(cells));
  execFileSync(path.resolve(paths.contentTool), ['png', '--dots', '9', bin, png]);
  const image = PNG.sync.read(fs.readFileSync(png));
  assert.equal(image.width, kWidth, `${name}: render width`);
  assert.equal(image.height, kHeight, `${name}: render height`);
  return image.data;
}

// The canvas, cursor held off, pixel for pixel against the render of the cells it shows.
async function expectCanvasMatchesCells(page, name) {
  await page.evaluate(() => window.textConsole.holdCursor(false));
  const shown = await screen(page);
  const pixels = await canvasPixels(page);
  await page.evaluate(() => window.textConsole.holdCursor(null));
  const want = renderCells(shown.cells, name);
  for (let i = 0; i < want.length; i += 4) {
    if (pixels[i] !== want[i] || pixels[i + 1] !== want[i + 1] || pixels[i + 2] !== want[i + 2]) {
      const x = (i / 4) % kWidth, y = Math.floor(i / 4 / kWidth);
      keepWorkDir = true;
      fs.writeFileSync(path.join(workDir, `${name}-canvas.png`),
                       PNG.sync.write(Object.assign(new PNG({ width: kWidth, height: kHeight }),
                                                    { data: pixels })));
      assert.fail(`${name}: pixel (${x},${y}) in cell (${Math.floor(x / 9) + 1},` +
                  `${Math.floor(y / 16) + 1}) is ${pixels.subarray(i, i + 3).join(',')}, the ` +
                  `render has ${want.subarray(i, i + 3).join(',')} (both in ${workDir})`);
    }
  }
}

async function expectMirrorMatchesCells(page, what) {
  const { cells } = await screen(page);
  const mirror = await page.evaluate(() =>
    Array.from(document.getElementById('mirror').children, (row) => row.textContent));
  assert.deepEqual(mirror, rowsOf(cells), `${what}: the text mirror`);
}

// Lets keys scroll the page if nothing stopped them: the page itself never scrolls.
async function makePageScrollable(page) {
  await page.evaluate(() => {
    document.documentElement.style.overflow = 'auto';
    document.body.style.overflow = 'auto';
    document.body.style.height = 'auto';
    const tall = document.createElement('div');
    tall.style.height = '5000px';
    tall.style.width = '5000px';
    document.body.append(tall);
  });
}

async function expectNotScrolled(page, what) {
  const state = await page.evaluate(() => ({
    x: window.scrollX, y: window.scrollY,
    focus: document.activeElement.id === 'typing',
  }));
  assert.deepEqual(state, { x: 0, y: 0, focus: true }, `${what}: scrolled or focus moved`);
}

function todayInPage(page) {
  return page.evaluate(() => {
    const now = new Date();
    return `${now.getFullYear()}-${now.getMonth() + 1}-${now.getDate()}`;
  });
}

// Runs steps on the page and the same PC codes natively; after every step the page shows the
// native program's screen. A step: { k: key from K, shot: name } or { text: '...' }.
async function walk(page, program, steps, { scrollCheck = false } = {}) {
  const date = await todayInPage(page);
  const bytes = [];
  const ends = [];
  for (const step of steps) {
    if (step.k) bytes.push(...step.k.bytes);
    else for (const character of Array.from(step.text)) bytes.push(step.pc[character] ??
                                                                     character.charCodeAt(0));
    ends.push(bytes.filter((b) => b !== 'B').length);
  }
  const runDir = tempDir('web-replay-');
  const records = replay(program, date, bytes, runDir);
  const ended = records.find((r) => r.exitCode >= 0);
  // The screen while the program waits after read key bytes, or its last after a break.
  const recordAfter = (read, isBreak) =>
    (!isBreak && records.find((r) => r.read === read && r.exitCode < 0)) || ended;
  await expectScreen(page, recordAfter(0), 'at start');
  for (let i = 0; i < steps.length; i++) {
    const step = steps[i];
    const what = `step ${i + 1} (${step.k ? step.k.key : JSON.stringify(step.text)})`;
    if (step.k) await press(page, step.k.key, step.k.modifiers);
    else await typeText(page, step.text);
    await expectScreen(page, recordAfter(ends[i], step.k && step.k.bytes[0] === 'B'), what);
    if (scrollCheck) await expectNotScrolled(page, what);
    if (step.shot) await expectCanvasMatchesCells(page, step.shot);
  }
  return { runDir, records };
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
  if (!keepWorkDir) fs.rmSync(workDir, { recursive: true, force: true });
});

describe('issueview in the browser', () => {
  it('walks every menu and article, the pager at its edges, Ctrl-C and Esc to the end', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    await makePageScrollable(page);
    await expectCanvasMatchesCells(page, 'title');
    // Keys the programs ignore and the browser has a use for (F5, Ctrl+L, Tab) are the browser's
    // (reader_test.mjs): a walk with them would leave the page.
    const steps = [{ k: K.down }, { k: K.enter, shot: 'game-reviews-menu' }];
    for (let k = 0; k < 9; k++) {
      steps.push({ k: K.enter, shot: `review-${k + 1}-first` }, { k: K.up }, { k: K.pgup },
                 { k: K.down }, { k: K.pgdn }, { k: K.end, shot: `review-${k + 1}-last` },
                 { k: K.down }, { k: K.pgdn }, { k: K.space }, { k: K.home }, { k: K.esc },
                 { k: K.down });
    }
    steps.push({ k: K.up }, { k: K.esc }, { k: K.down }, { k: K.enter, shot: 'news-menu' });
    for (let k = 0; k < 4; k++) {
      steps.push({ k: K.enter, shot: `news-${k + 1}-first` }, { k: K.pgdn },
                 { k: K.end, shot: `news-${k + 1}-last` }, { k: K.up },
                 { k: K.esc }, { k: K.down });
    }
    steps.push({ k: K.esc }, { k: K.down }, { k: K.enter, shot: 'credits' }, { k: K.x },
               { k: K.left }, { k: K.altX }, { k: K.esc },
               { k: K.down }, { k: K.enter, shot: 'introduction' }, { k: K.backspace },
               { k: K.ins }, { k: K.del }, { k: K.right }, { k: K.esc }, { k: K.up },
               { k: K.ctrlC }, { k: K.esc, shot: 'ended' });
    await walk(page, 'issueview', steps, { scrollCheck: true });
    await expectMirrorMatchesCells(page, 'at the end');
    const status = await page.$eval('#status', (line) => line.textContent);
    assert.match(status, /^issueview has ended\. Press Enter or tap the screen to start it again\.$/);
    assert.deepEqual(page.errors, []);
    // A key starts it again from the title.
    await Promise.all([page.waitForNavigation(), press(page, 'Enter')]);
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0);
    const records = replay('issueview', await todayInPage(page), [], workDir);
    await expectScreen(page, records[0], 'started again');
    await page.close();
  });

  for (const breakKey of ['breakBackslash', 'breakPause']) {
    it(`ends with exit code 255 and ^C on ${K[breakKey].key} with Ctrl`, async () => {
      const page = await openPage(browser, pageUrl('index.html'));
      await walk(page, 'issueview', [{ k: K.down }, { k: K.enter }, { k: K.enter },
                                     { k: K[breakKey] }]);
      assert.equal((await screen(page)).exitCode, 255);
      const status = await page.$eval('#status', (line) => line.textContent);
      assert.match(status, /^issueview has ended with exit code 255\. /);
      await page.close();
    });
  }

  it('keeps the screen as text for review, in the page\'s language and title', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    await expectMirrorMatchesCells(page, 'title');
    await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await press(page, 'Enter');
    await expectMirrorMatchesCells(page, 'first review');
    const page_ = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      mirrorLive: document.getElementById('mirror').closest('[aria-live]'),
      spokenLive: document.getElementById('spoken').getAttribute('aria-live'),
    }));
    assert.deepEqual(page_, { lang: 'en', title: 'The QAX Report, issue #3 (October 1991)',
                              mirrorLive: null, spokenLive: 'polite' });
    await page.close();
  });

  it('blinks the underline cursor in the foreground colour of its cell', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    const { cells, cursor } = await screen(page);
    const attribute = cells[((cursor.row - 1) * 80 + cursor.column - 1) * 2 + 1];
    const seen = new Set();
    for (let i = 0; i < 20; i++) {
      const line = await page.evaluate((c) => Array.from(document.getElementById('screen')
        .getContext('2d').getImageData((c.column - 1) * 9, (c.row - 1) * 16 + 13, 9, 2).data),
      cursor);
      seen.add(line.slice(0, 3).join(','));
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    const palette = ['0,0,0', '0,0,170', '0,170,0', '0,170,170', '170,0,0', '170,0,170',
                     '170,85,0', '170,170,170', '85,85,85', '85,85,255', '85,255,85',
                     '85,255,255', '255,85,85', '255,85,255', '255,255,85', '255,255,255'];
    assert.ok(seen.has(palette[attribute & 15]), `cursor on: ${[...seen]}`);
    assert.ok(seen.has(palette[(attribute >> 4) & 7]), `cursor off: ${[...seen]}`);
    await page.close();
  });

  it('takes keys from the touch key bar', async () => {
    const page = await openPage(browser, pageUrl('index.html'),
                                { width: 800, height: 600, hasTouch: true, isMobile: true });
    // Firefox takes no touch emulation: its first touch shows the bar.
    if (isFirefox) await page.tap('#screen');
    assert.equal(await page.$eval('#keybar', (bar) => bar.hidden), false);
    const taps = ['down', 'enter', 'enter', 'pgdn', 'end', 'up', 'home', 'esc', 'up', 'esc', 'esc'];
    const bytes = { down: [0, 80], up: [0, 72], pgdn: [0, 81], end: [0, 79], home: [0, 71],
                    enter: [13], esc: [27] };
    const records = replay('issueview', await todayInPage(page),
                           taps.flatMap((tap) => bytes[tap]), workDir);
    let read = 0;
    for (const tap of taps) {
      await page.tap(`#keybar [data-key="${tap}"]`);
      read += bytes[tap].length;
      await expectScreen(page, records.find((r) => r.read === read), `tap ${tap}`);
    }
    assert.equal((await screen(page)).exitCode, 0);
    // After the end a tap on the bar starts it again, as a key does.
    await Promise.all([page.waitForNavigation(), page.tap('#keybar [data-key="enter"]')]);
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0);
    await expectScreen(page, records[0], 'started again');
    await page.close();
  });

  it('scales the screen by whole device pixels, centred on black, or 4:3 as large as fits', async () => {
    // size: CSS pixels, or 'fill' for the largest 4:3 shape the room takes.
    const cases = [
      { viewport: { width: 1600, height: 1000 }, shape: false, size: [1440, 800] },
      { viewport: { width: 1600, height: 1000, deviceScaleFactor: 2 }, shape: false,
        size: [1440, 800] },
      { viewport: { width: 1600, height: 1000, deviceScaleFactor: 1.5 }, shape: false,
        size: [1440, 800] },
      { viewport: { width: 1000, height: 600 }, shape: false, size: [720, 400] },
      { viewport: { width: 1600, height: 1000 }, shape: true, size: 'fill' },
      { viewport: { width: 1920, height: 1080 }, shape: true, size: 'fill' },
      { viewport: { width: 2000, height: 1600 }, shape: true, size: 'fill' },
    ];
    for (const c of cases) {
      const page = await openPage(browser, pageUrl('index.html'), c.viewport);
      // The choice is remembered from the page before, as it should be.
      if (await page.$eval('#shape', (box) => box.checked) !== c.shape) await page.click('#shape');
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        const room = document.getElementById('room').getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height, roomWidth: room.width,
                 roomHeight: room.height, roomTop: room.top,
                 background: getComputedStyle(document.body).backgroundColor,
                 rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
      });
      const what = `${JSON.stringify(c)}: ${JSON.stringify(box)}`;
      if (c.size === 'fill') {
        const width = Math.min(box.roomWidth, box.roomHeight * 4 / 3);
        assert.ok(Math.abs(box.width - width) <= 2, `${what}: as wide as fits`);
        assert.ok(Math.abs(box.height - width * 3 / 4) <= 2, `${what}: 4:3`);
      } else {
        assert.equal(Math.round(box.width), c.size[0], what);
        assert.equal(Math.round(box.height), c.size[1], what);
      }
      assert.ok(Math.abs(box.x * 2 + box.width - box.roomWidth) <= 8, `${what}: centred across`);
      assert.ok(Math.abs((box.y - box.roomTop) * 2 + box.height - box.roomHeight) <= 8,
                `${what}: centred down`);
      assert.equal(box.background, 'rgb(0, 0, 0)');
      assert.equal(box.rendering, 'pixelated');
      await page.close();
    }
  });
});

// The answers typed into the form, with characters outside ASCII (kPc: their CP437 bytes).
const kAnswers = ['Cinder Hollow BBS', 'Ada Lane/34', '(503) 555-0142', '12 Kiln Road',
                  'Ashford, OR/USA', '14400 v.32bis', '386DX-33/340MB', 'Same day', '1989',
                  'Member', '', 'Dist. Site', 'Ada Lane', 'Tom Reed', '', 'Slag Heap/2/Rex',
                  '', '', 'Café Noir runs the news net.', 'Two nodes.', '', 'Up since 1989. ñ £5 ½',
                  'Thanks!'];
const kPc = { 'é': 0x82, 'ñ': 0xA4, '£': 0x9C, '½': 0xAB };

// Downloads: Chromium's reported through its protocol, Firefox's saved in its one folder.
async function allowDownloads(page) {
  if (isFirefox) return firefoxDownloadsOf();
  const directory = fs.mkdtempSync(path.join(workDir, 'download-'));  // removed with it
  const downloads = [];
  await page.cdp.send('Browser.setDownloadBehavior',
                      { behavior: 'allow', downloadPath: directory, eventsEnabled: true });
  page.cdp.on('Browser.downloadWillBegin', (event) => downloads.push(event));
  const completed = new Promise((resolve) => page.cdp.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') resolve();
  }));
  return { directory, downloads, completed };
}

function firefoxDownloadsOf() {
  for (const name of fs.readdirSync(firefoxDownloads)) fs.rmSync(path.join(firefoxDownloads, name));
  const all = () => fs.readdirSync(firefoxDownloads);
  const names = () => all().filter((name) => !name.endsWith('.part'));
  // Firefox writes a download to name.part beside an empty name, then renames it over that.
  const done = () => names().length > 0 && !all().some((name) => name.endsWith('.part'));
  const downloads = {
    directory: firefoxDownloads,
    get downloads() { return names().map((name) => ({ suggestedFilename: name })); },
    get completed() {
      return (async () => {  // as long as the browser's own protocol would wait
        for (let tries = 0; tries < 1500 && !done(); tries++)
          await new Promise((resolve) => setTimeout(resolve, 20));
      })();
    },
  };
  return downloads;
}

// Nothing is saved until the reader takes the file's link: here from the keyboard, Ctrl+Alt+F
// to the controls (the link comes first) and Enter on it. The page offers the link as the
// program ends, in the same turn: a save it made unasked would have been made by then.
async function takeTheLink(page, download) {
  const name = await page.$eval('#status a', (link) => link.download);
  const before = await watched(page);
  assert.deepEqual([before.saves, before.leaving], [[], false],
                   'nothing saved before the reader asks');
  assert.deepEqual(download.downloads, [], 'nothing saved before the reader asks');
  await press(page, 'f', ['Control', 'Alt']);
  assert.equal(await page.evaluate(() => document.activeElement.closest('#status') !== null),
               true, 'the link has the focus');
  await press(page, 'Enter');
  assert.deepEqual((await watched(page)).saves, [{ how: 'click', name, trusted: true }],
                   'the reader\'s Enter on the link, and only that');
}

describe('siteapp in the browser', () => {
  it('takes the form typed through and offers the application file\'s exact bytes', async () => {
    const server = await servePages();
    after(() => server.close());
    const page = await openPage(browser, server.url('siteapp.html'), undefined, { watch: true });
    const download = await allowDownloads(page);
    await expectCanvasMatchesCells(page, 'form');
    const steps = [];
    kAnswers.forEach((answer, i) => {
      if (answer) steps.push({ text: answer, pc: kPc });
      if (i === 3) steps.push({ k: K.backspace }, { text: 'd', pc: kPc }, { k: K.left });
      if (i === 5) steps.push({ text: 'oops', pc: kPc }, { k: K.esc }, { text: '14400', pc: kPc });
      steps.push({ k: K.enter, shot: i === 22 ? 'form-closing' : undefined });
    });
    const { runDir } = await walk(page, 'siteapp', steps);
    assert.equal((await screen(page)).exitCode, 0);
    await takeTheLink(page, download);
    await download.completed;
    const nativeFiles = fs.readdirSync(runDir);
    assert.equal(nativeFiles.length, 1, `the native run wrote ${nativeFiles}`);
    assert.equal(download.downloads.length, 1);
    const name = download.downloads[0].suggestedFilename;
    assert.equal(name, nativeFiles[0]);
    const bytes = fs.readFileSync(path.join(download.directory, name));
    assert.deepEqual(bytes, fs.readFileSync(path.join(runDir, name)));
    // And on its own terms: the date and the 23 answers, CR LF after each line, é as 82h.
    const lines = bytes.toString('latin1').split('\r\n');
    assert.equal(lines.length, 25);
    assert.equal(lines[24], '');
    const now = new Date();
    assert.equal(lines[0], `${now.getMonth() + 1}/${now.getDate()}/${now.getFullYear()}`);
    assert.equal(lines[19], 'Caf\x82 Noir runs the news net.');
    assert.equal(lines[22], 'Up since 1989. \xA4 \x9C5 \xAB');
    const status = await page.$eval('#status', (line) => line.textContent);
    assert.equal(status, `siteapp has ended; its file: ${name}. Press Enter or tap the ` +
                 'screen to start it again.');
    await expectMirrorMatchesCells(page, 'closing message');
    // Beside the page only what keeps it for use offline, which the first frame does not wait for:
    // the edition's files, the plain pages under read/ among them.
    const offline = ['/siteapp.html', '/manifest.webmanifest', '/service_worker.js', '/index.html',
                     '/icon.svg', '/module_start.js', '/page.css', '/siteapp.js', '/siteapp.wasm', '/issueview.js',
                     '/issueview.wasm'];
    assert.equal(server.requests[0], '/siteapp.html');
    assert.deepEqual(server.requests.filter((url) => !offline.includes(url) &&
                                            !url.startsWith('/read/')), [],
                     'the page loads nothing else');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('says that a name with a leading dot may be saved without it', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'), undefined, { watch: true });
    const download = await allowDownloads(page);
    const steps = [{ text: '.Net Hub', pc: kPc }];
    for (let i = 0; i < 23; ++i) steps.push({ k: K.enter });
    await walk(page, 'siteapp', steps);
    assert.equal((await screen(page)).exitCode, 0);
    const link = await page.$eval('#status a', (a) => a.download);
    assert.equal(link, '.Nesite.qax');
    await takeTheLink(page, download);
    await download.completed;  // before the next test empties Firefox's one folder
    const status = await page.$eval('#status', (line) => line.textContent);
    assert.equal(status, 'siteapp has ended; its file: .Nesite.qax (your browser may save it ' +
                 'without its leading dot). Press Enter or tap the screen to start it again.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('writes and downloads nothing after a break mid-form', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'), undefined, { watch: true });
    const download = await allowDownloads(page);
    const { runDir } = await walk(page, 'siteapp', [
      { text: 'Cinder', pc: kPc }, { k: K.enter }, { text: 'Ada', pc: kPc },
      { k: K.breakBackslash }]);
    // The end and its offer of files come in one turn: what it would save is asked for by now.
    assert.equal((await screen(page)).exitCode, 255);
    const seen = await watched(page);
    assert.deepEqual([seen.saves, seen.leaving], [[], false], 'nothing saved, no page left');
    assert.equal(await page.$('#status a'), null, 'no file offered');
    assert.deepEqual(download.downloads, []);
    assert.deepEqual(fs.readdirSync(download.directory), []);
    assert.deepEqual(fs.readdirSync(runDir), []);
    const status = await page.$eval('#status', (line) => line.textContent);
    assert.equal(status, 'siteapp has ended with exit code 255. Press Enter or tap the screen ' +
                 'to start it again.');
    await page.close();
  });

  it('takes answers from the on-screen keyboard of a touch screen', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await insertText(page, 'Café');
    const date = await todayInPage(page);
    const records = replay('siteapp', date, [67, 97, 102, 0x82], workDir);
    await expectScreen(page, records[records.length - 1], 'typed on the on-screen keyboard');
    await page.close();
  });
});
