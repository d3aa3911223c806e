// The page around the programs, in headless Chromium or Firefox (browser.mjs): its key map
// against the PC's key tables, what a screen reader hears, axe-core's rules in every state, the
// page's controls from the keyboard alone, the screen on every pixel density and on a phone,
// taps and input methods in the form, the end of a program, and the addresses of the issue's
// screens with Back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PNG } from 'pngjs';

import {
  canvasPixels, eventually, insertText, isFirefox, launchBrowser, openPage, pageUrl, paths, press,
  replay, screen, tempDir, typeText, watched,
} from './browser.mjs';

const require = createRequire(import.meta.url);
const kAxeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const kDown = [0, 80], kUp = [0, 72], kEnter = [13], kEsc = [27];
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const workDir = tempDir('web-page-test-');
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
  fs.rmSync(workDir, { recursive: true, force: true });
});

function todayInPage(page) {
  return page.evaluate(() => {
    const now = new Date();
    return `${now.getFullYear()}-${now.getMonth() + 1}-${now.getDate()}`;
  });
}

// The page shows what the native program shows after the same PC codes.
async function expectShows(page, program, keys, what) {
  const records = replay(program, await todayInPage(page), keys, workDir);
  const want = records[records.length - 1];
  await eventually(what, async () => {
    const got = await screen(page);
    return (got.cells.every((byte, i) => byte === want.cells[i]) &&
            got.cursor.column === want.cursor.column && got.cursor.row === want.cursor.row) ||
      `cursor (${got.cursor.column},${got.cursor.row}), want (${want.cursor.column},` +
      `${want.cursor.row}), ${got.cells.filter((b, i) => b !== want.cells[i]).length} bytes differ`;
  });
}

// The 4:3 choice is remembered from page to page: each test that cares sets it.
async function setFourThree(page, want) {
  if (await page.$eval('#shape', (box) => box.checked) !== want) await page.click('#shape');
}

const spoken = (page) => page.$eval('#spoken', (line) => line.textContent);

async function expectSaid(page, want, what) {
  await eventually(`${what}: said`, async () => {
    const said = await spoken(page);
    return (typeof want === 'string' ? said === want : want.test(said)) || said;
  });
}

function ofCode(character) {
  if (/[a-z]/.test(character)) return `Key${character.toUpperCase()}`;
  if (/[0-9]/.test(character)) return `Digit${character}`;
  return { '-': 'Minus', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight', ';': 'Semicolon',
           "'": 'Quote', '`': 'Backquote', '\\': 'Backslash', ',': 'Comma', '.': 'Period',
           '/': 'Slash' }[character];
}

describe('the page\'s key map', () => {
  it('gives every key of the PC\'s key tables as they say, alone and with Shift, Ctrl or Alt', async () => {
    const table = JSON.parse(execFileSync(path.resolve(paths.keyTable)).toString());
    const extended = (scan) => (scan ? [0, scan] : []);
    const cases = [];
    for (const row of table.extended) {
      cases.push({ key: row.key, want: extended(row.plain) },
                 { key: row.key, shift: true, want: extended(row.shift) },
                 { key: row.key, ctrl: true, want: extended(row.ctrl) },
                 { key: row.key, alt: true, want: extended(row.alt) },
                 { key: row.key, ctrl: true, alt: true, want: [] });
    }
    for (const entry of table.alt) {
      const character = String.fromCharCode(entry.character);
      cases.push({ key: character, code: ofCode(character), alt: true, want: [0, entry.scan] });
    }
    const c = table.control;
    cases.push({ key: 'Enter', want: [c.enter] }, { key: 'Enter', ctrl: true, want: [c.ctrlEnter] },
               { key: 'Enter', alt: true, want: [0, c.altEnter] }, { key: 'Escape', want: [c.esc] },
               { key: 'Backspace', want: [c.backspace] },
               { key: 'Backspace', ctrl: true, want: [c.ctrlBackspace] },
               { key: 'Backspace', alt: true, want: [0, c.altBackspace] },
               { key: 'Tab', want: [9] }, { key: 'Tab', shift: true, want: [0, c.backTab] },
               { key: 'Tab', alt: true, want: [0, c.altTab] });
    const page = await openPage(browser, pageUrl('index.html'));
    const got = await page.evaluate((all) => all.map((k) => window.textConsole.keyBytes(
      new KeyboardEvent('keydown', { key: k.key, code: k.code || '', shiftKey: !!k.shift,
                                     ctrlKey: !!k.ctrl, altKey: !!k.alt }))), cases);
    cases.forEach((k, i) => assert.deepEqual(got[i], k.want, JSON.stringify(k)));
    await page.close();
  });
});

describe('what a screen reader hears', () => {
  it('says the highlighted entry after every move in both menus, and the pages it opens', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    await expectSaid(page, /Issue #3 - 10\/19\/1991\nMain menu: .*\nIntroduction, 1 of 4$|Introduction, 1 of 4$/, 'at start');
    const steps = [
      ['ArrowDown', /Game Reviews, 2 of 4$/], ['ArrowDown', /News\/Releases, 3 of 4$/],
      ['ArrowUp', /Game Reviews, 2 of 4$/], ['ArrowUp', /Introduction, 1 of 4$/],
      ['ArrowUp', /Credits, 4 of 4$/], ['ArrowDown', /Introduction, 1 of 4$/],
      ['ArrowDown', /Game Reviews, 2 of 4$/],
      ['Enter', /^Game Reviews: D\/Generation, .*Destination: Mars\.\nD\/Generation, 1 of 9$/s],
      ['ArrowDown', /Bloodwych, 2 of 9$/], ['ArrowUp', /D\/Generation, 1 of 9$/],
      ['ArrowUp', /Destination: Mars, 9 of 9$/],
      ['Enter', /Name: Destination: Mars/], ['Escape', /Destination: Mars, 9 of 9$/],
      ['Escape', /Game Reviews, 2 of 4$/], ['ArrowDown', /News\/Releases, 3 of 4$/],
      ['Enter', /IBM & DR DOS v6\.0, 1 of 4$/], ['ArrowDown', /Turbo C\+\+ v3\.0, 2 of 4$/],
      ['ArrowDown', /WordPerfect for Win, 3 of 4$/], ['ArrowDown', /GSI EHD Teac Card, 4 of 4$/],
      ['ArrowDown', /IBM & DR DOS v6\.0, 1 of 4$/],
    ];
    for (const [key, want] of steps) {
      await press(page, key);
      await expectSaid(page, want, key);
    }
    await page.close();
  });

  it('says only the lines a scroll brings in, and keeps every row for review', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    for (const key of ['ArrowDown', 'Enter', 'Enter']) await press(page, key);
    await expectSaid(page, /^D\/Generation\n.*-=\[ D\/GENERATION \]=-/s, 'the article');
    const mirror = () => page.$$eval('#mirror > div', (rows) => rows.map((row) => row.textContent));
    const page1 = await mirror();
    await press(page, 'ArrowDown');
    const page2 = await mirror();
    const broughtIn = page2[21].trim();  // row 22: the text area's last line
    assert.notEqual(broughtIn, '');
    await expectSaid(page, broughtIn, 'one line down');
    assert.equal(page2.length, 25);
    assert.equal(page2[9], page1[10], 'the mirror scrolled with the screen');
    await press(page, 'PageDown');
    await eventually('ten lines down', async () => {
      const said = (await spoken(page)).split('\n');
      return (said.length >= 5 && said.length <= 10) || said;
    });
    await page.close();
  });

  it('says the letter erased and the next label after Enter in the form', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    await typeText(page, 'Cin');
    await press(page, 'Backspace');
    await expectSaid(page, 'n erased', 'Backspace: the letter erased');
    await press(page, 'Enter');
    await expectSaid(page, 'Real Name/Age:', 'Enter');
    await page.close();
  });
});

async function expectNoAxeViolations(page, what) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined')))
    await page.addScriptTag({ content: kAxeSource });
  const violations = await page.evaluate(async () => (await window.axe.run()).violations.map(
    (v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, [], what);
}

describe('axe-core', () => {
  it('finds no violation on the issue\'s page in any state', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    await expectNoAxeViolations(page, 'the title');
    for (const [keys, what] of [[['ArrowDown', 'Enter'], 'a section menu'],
                                [['Enter'], 'an article'], [['Escape', 'Escape', 'ArrowUp', 'Enter'],
                                                              'the credits'],
                                [['Escape', 'Escape'], 'the end']]) {
      for (const key of keys) await press(page, key);
      await expectNoAxeViolations(page, what);
    }
    await page.close();
    const phone = await openPage(browser, pageUrl('index.html'), kPhone);
    if (isFirefox) await phone.tap('#screen');
    await setFourThree(phone, true);
    await expectNoAxeViolations(phone, 'a phone, in 4:3, with the key bar');
    await setFourThree(phone, false);
    await phone.close();
  });

  it('finds no violation on the form\'s page in any state', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    await expectNoAxeViolations(page, 'the form');
    await typeText(page, 'Cinder');
    await expectNoAxeViolations(page, 'typing');
    for (let i = 0; i < 23; i++) await press(page, 'Enter');
    await eventually('the end', async () => (await screen(page)).exitCode === 0);
    await expectNoAxeViolations(page, 'the end with the file\'s link');
    await page.close();
  });
});

describe('the page\'s controls from the keyboard alone', () => {
  it('reaches the 4:3 box with Ctrl+Alt+F, works it with Space and gives the keys back on Esc', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    const checked = () => page.$eval('#shape', (box) => box.checked);
    await setFourThree(page, false);
    await page.evaluate(() => document.activeElement.blur());
    await press(page, 'f', ['Control', 'Alt']);
    assert.equal(await focused(), 'shape');
    await press(page, ' ');
    assert.equal(await checked(), true);
    assert.equal(await focused(), 'shape', 'the focus stays on the box');
    await press(page, 'ArrowDown');  // a key of the page now, not of the program
    await expectShows(page, 'issueview', [], 'the program read nothing meanwhile');
    await press(page, 'Escape');
    assert.equal(await focused(), 'typing', 'the screen has the keys again');
    await press(page, 'ArrowDown');
    await expectShows(page, 'issueview', kDown, 'the keys went back to the program');
    await page.close();
  });
});

// The page's screenshot in device pixels, cut to the canvas, against the canvas enlarged by its
// scale: each device pixel exactly the canvas pixel under it, or, where the scale is not a whole
// number (a block of 1 or 2 device pixels, as pixelated scaling makes them), one of the canvas
// pixels its edges touch, never a blend. `cssWidth`: the width it must have in CSS pixels; else
// it must be a whole enlargement.
async function expectEnlargement(page, ratio, cssWidth) {
  await page.evaluate(() => window.textConsole.holdCursor(false));
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const x = Math.round(rect.x * ratio), y = Math.round(rect.y * ratio);
  const width = Math.round(rect.width * ratio), height = Math.round(rect.height * ratio);
  const what = `ratio ${ratio}: ${JSON.stringify(rect)}`;
  assert.ok(Math.abs(rect.x * ratio - x) < 0.02 && Math.abs(rect.y * ratio - y) < 0.02,
            `${what}: placed on whole device pixels`);
  const scale = width / 720;
  if (cssWidth) {
    assert.ok(Math.abs(rect.width - cssWidth) < 0.02 && Math.abs(height - 400 * scale) <= 1,
              `${what}: ${cssWidth} CSS pixels wide, in the VGA's shape`);
  } else {
    assert.ok(Number.isInteger(scale) && scale >= 1 && height === 400 * scale,
              `${what}: ${width}x${height} device pixels, not a whole enlargement`);
  }
  const shot = PNG.sync.read(Buffer.from(await page.screenshot()));
  const pixels = await canvasPixels(page);
  const under = (d, size) => {  // the canvas pixels a device pixel may show
    const from = Math.floor(d / scale), to = Math.min(size - 1, Math.floor((d + 1) / scale - 1e-9));
    return Number.isInteger(scale) ? [from] : [...new Set([from, to])];
  };
  for (let dy = 0; dy < height; dy++) {
    for (let dx = 0; dx < width; dx++) {
      const s = ((y + dy) * shot.width + x + dx) * 4;
      const shows = under(dy, 400).some((cy) => under(dx, 720).some((cx) => {
        const c = (cy * 720 + cx) * 4;
        return shot.data[s] === pixels[c] && shot.data[s + 1] === pixels[c + 1] &&
               shot.data[s + 2] === pixels[c + 2];
      }));
      if (!shows) {
        assert.fail(`${what}: device pixel (${dx},${dy}) of the screen is ` +
                    `${shot.data.subarray(s, s + 3).join(',')}, none of the canvas's pixels ` +
                    `(${under(dx, 720)}),(${under(dy, 400)})`);
      }
    }
  }
  await page.evaluate(() => window.textConsole.holdCursor(null));
}

describe('the screen on every density and window', () => {
  // At 1.25 no whole block as large as the unzoomed screen's fits the window: the screen keeps
  // its 720 CSS pixels, pixelated, rather than shrink to blocks of one device pixel.
  for (const [ratio, cssWidth] of [[1], [1.25, 720], [1.5], [1.75], [2], [3]]) {
    const shown = cssWidth ? `a crisp block, the screen ${cssWidth} CSS pixels wide,` : 'an exact block of device pixels';
    it(`shows every screen pixel as ${shown} at a ratio of ${ratio}`, async () => {
      const page = await openPage(browser, pageUrl('index.html'),
                                  { width: 1100, height: 700, deviceScaleFactor: ratio });
      await setFourThree(page, false);
      await press(page, 'ArrowDown');
      await expectEnlargement(page, ratio, cssWidth);
      await page.close();
    });
  }

  it('fills a phone\'s width upright and as much as fits lying down', async () => {
    for (const viewport of [kPhone, { ...kPhone, width: 844, height: 390 }]) {
      const page = await openPage(browser, pageUrl('index.html'), viewport);
      if (isFirefox) await page.tap('#screen');  // Firefox knows a touch screen by a touch
      await setFourThree(page, false);
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        const room = document.getElementById('room').getBoundingClientRect();
        return { width: r.width, height: r.height, roomWidth: room.width, roomHeight: room.height,
                 bar: !document.getElementById('keybar').hidden };
      });
      const fits = Math.min(box.roomWidth / 720, box.roomHeight / 400);
      const what = `${viewport.width}x${viewport.height}: ${JSON.stringify(box)}`;
      assert.ok(box.bar, `${what}: the key bar`);
      assert.ok(Math.abs(box.width - 720 * fits) <= 1 && Math.abs(box.height - 400 * fits) <= 1,
                `${what}: as large as fits`);
      if (viewport.width === 390) assert.ok(box.width >= 389, `${what}: across the width`);
      await page.close();
    }
  });
});

describe('taps and input methods in the form', () => {
  it('keeps the typing field focused through real taps on a phone', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'), kPhone);
    const typed = [];
    for (const letter of ['C', 'i', 'n']) {
      await page.tap('#screen');
      await eventually('focus after a tap', async () =>
        (await page.evaluate(() => document.activeElement.id)) === 'typing' ||
        await page.evaluate(() => document.activeElement.tagName));
      await insertText(page, letter);
      typed.push(letter.charCodeAt(0));
      await expectShows(page, 'siteapp', typed, `typed ${letter} after a tap`);
    }
    await page.close();
  });

  it('takes characters composed by an input method, in code page 437 where they have a glyph', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    if (isFirefox) {
      // Firefox's protocol has no input method: the events one sends, in their order.
      await page.evaluate(() => {
        const typing = document.getElementById('typing');
        const send = (type, data) => typing.dispatchEvent(new CompositionEvent(type, { data }));
        for (const [dead, composed] of [['=', '€'], ['´', 'é']]) {
          send('compositionstart', '');
          send('compositionupdate', dead);
          send('compositionupdate', composed);
          send('compositionend', composed);
        }
      });
    } else {
      for (const [dead, composed] of [['=', '€'], ['´', 'é']]) {
        for (const text of [dead, composed]) {
          await page.cdp.send('Input.imeSetComposition', { selectionStart: 1, selectionEnd: 1,
                                                            text });
        }
        await page.cdp.send('Input.insertText', { text: composed });
      }
    }
    await insertText(page, '½');
    // € has no glyph in code page 437: it is dropped, as a typed one is.
    await expectShows(page, 'siteapp', [0x82, 0xAB], 'é composed, € dropped, ½ typed');
    await page.close();
  });
});

describe('the end of a program', () => {
  it('keeps the file\'s link reachable with Tab and restarts only on Enter', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'), undefined, { watch: true });
    await typeText(page, 'Cinder');
    for (let i = 0; i < 23; i++) await press(page, 'Enter');
    await eventually('the end', async () => (await screen(page)).exitCode === 0);
    await page.evaluate(() => { window.notReloaded = true; });
    await press(page, 'Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('download')),
                 'Cinsite.qax');
    await press(page, 'Enter');  // the link's own Enter: the download, not a restart
    // Keys on the link, then on the page with nothing focused.
    for (const key of ['x', 'ArrowDown', 'blur', 'x', 'ArrowDown', ' ', 'Escape']) {
      if (key === 'blur') await page.evaluate(() => document.activeElement.blur());
      else await press(page, key);
    }
    // A restart is a reload asked for as its key is handled, which asks the page to unload at
    // once: by the time the key is in, it would have (and a page already reloaded has lost
    // notReloaded).
    assert.deepEqual(await page.evaluate(() => [window.watched.leaving, window.notReloaded]),
                     [false, true], 'no key but Enter restarts');
    await press(page, 'f', ['Control', 'Alt']);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('download')),
                 'Cinsite.qax', 'Ctrl+Alt+F reaches the link first');
    await page.evaluate(() => document.activeElement.blur());
    await Promise.all([page.waitForNavigation(), press(page, 'Enter')]);
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0);
    assert.equal(await page.evaluate(() => window.notReloaded), undefined);
    await page.close();
  });

  it('asks before leaving a half filled form, and only then', async () => {
    const asked = async (typeFirst, finish) => {
      const page = await openPage(browser, pageUrl('siteapp.html'));
      if (typeFirst) await typeText(page, 'C');
      if (finish) {
        for (let i = 0; i < 23; i++) await press(page, 'Enter');
        await eventually('the end', async () => (await screen(page)).exitCode === 0);
      }
      const dialogs = [];
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.type());
        await dialog.accept();
      });
      // Gone for good, after the question if there was one: no question can come later.
      const closed = new Promise((resolve) => page.once('close', resolve));
      await page.close({ runBeforeUnload: true });
      await closed;
      return dialogs;
    };
    assert.deepEqual(await asked(true, false), ['beforeunload'], 'half filled');
    assert.deepEqual(await asked(false, false), [], 'nothing typed');
    assert.deepEqual(await asked(true, true), [], 'sent');
  });
});

describe('addresses of the issue\'s screens', () => {
  const hash = (page) => page.evaluate(() => location.hash);
  const kSpellcasting = [...kDown, ...kEnter, ...Array(6).fill(kDown).flat(), ...kEnter];

  it('opens a review\'s address on that review, and Back goes to the screen before', async () => {
    const page = await openPage(browser, `${pageUrl('index.html')}#reviews/spellcasting-201`);
    await expectShows(page, 'issueview', kSpellcasting, 'opened at the review');
    assert.equal(await hash(page), '#reviews/spellcasting-201');
    await expectSaid(page, /Name: Spellcasting 201/, 'the review is said');
    await press(page, 'Escape');
    await eventually('the address follows', async () => (await hash(page)) === '#reviews' ||
                     await hash(page));
    await page.goBack();
    await expectShows(page, 'issueview', [...kSpellcasting, ...kEsc, ...kEnter], 'Back');
    assert.equal(await hash(page), '#reviews/spellcasting-201');
    await page.goForward();
    await expectShows(page, 'issueview', [...kSpellcasting, ...kEsc], 'Forward');
    assert.equal(await hash(page), '#reviews');
    await page.close();
  });

  it('follows the keys: sections, news items and pages', async () => {
    const page = await openPage(browser, pageUrl('index.html'));
    const steps = [['ArrowDown', ''], ['ArrowDown', ''], ['Enter', '#news'],
                   ['ArrowDown', '#news'], ['Enter', '#news/turbo-c-v3-0'],
                   ['PageDown', '#news/turbo-c-v3-0'], ['Escape', '#news'], ['Escape', ''],
                   ['ArrowDown', ''], ['Enter', '#credits'], ['Enter', '#credits'],
                   ['Escape', '']];
    for (const [key, want] of steps) {
      await press(page, key);
      await eventually(`${key}: the address`, async () => (await hash(page)) === want ||
                       await hash(page));
    }
    await page.goBack();
    await expectShows(page, 'issueview', [...kDown, ...kDown, ...kDown, ...kEnter], 'Back to the credits');
    await page.close();
  });

  it('shows what it can of an address that names no entry', async () => {
    for (const [address, keys, shown] of [
      ['#credits', [...kUp, ...kEnter], '#credits'],
      ['#news/nothing-here', [...kDown, ...kDown, ...kEnter], '#news'],
      ['#nowhere', [], ''],
    ]) {
      const page = await openPage(browser, `${pageUrl('index.html')}${address}`);
      await expectShows(page, 'issueview', keys, address);
      await eventually(`${address}: the address`, async () => (await hash(page)) === shown ||
                       await hash(page));
      await page.close();
    }
  });
});
