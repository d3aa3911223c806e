// The page for a reader who zooms, taps or has only a keyboard, in headless Chromium or Firefox
// (browser.mjs): the screen grown by a browser zoom, focus left where a tap put it, the key bar
// above an on-screen keyboard, tap targets, the question before leaving, the focus ring and the
// cursor's blink, and the menu highlight under forced colours.
//
// A browser zoom is emulated as what it amounts to for a page: a device pixel ratio raised by
// the zoom and a window narrower in CSS pixels by the same factor, its size in device pixels
// unchanged (puppeteer's setViewport, in both engines; in Chromium that is CDP's
// Emulation.setDeviceMetricsOverride). Neither engine's protocol has a real zoom to drive.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { eventually, isFirefox, launchBrowser, openPage, pageUrl, press } from './browser.mjs';

// The window in device pixels, a desktop's.
const kWindow = { width: 1000, height: 600 };
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// The page moves the focus for a screen reader until 3 s after the load, each move taking 0.2 s.
const kRefocusOverMs = 3500;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

function zoomed(percent) {
  const zoom = percent / 100;
  return { width: Math.round(kWindow.width / zoom), height: Math.round(kWindow.height / zoom),
           deviceScaleFactor: zoom };
}

async function screenBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { width: r.width, height: r.height, top: r.top, ratio: devicePixelRatio,
             innerWidth: document.documentElement.clientWidth, innerHeight,
             scrollBar: innerWidth - document.documentElement.clientWidth,
             shape: document.getElementById('shape').checked,
             fill: document.getElementById('fill').checked };
  });
}

async function choose(page, id, want) {
  if (await page.$eval(`#${id}`, (box) => box.checked) !== want) {
    await page.$eval(`#${id}`, (box) => box.click());
  }
}

describe('a browser zoom', () => {
  it('enlarges the screen up to the window\'s width, the controls kept out of its room', async (t) => {
    const sizes = [];
    for (const percent of [100, 110, 125, 150, 200, 250, 300, 400]) {
      const page = await openPage(browser, pageUrl('index.html'), zoomed(percent));
      await choose(page, 'shape', false);
      await choose(page, 'fill', false);
      const box = await screenBox(page);
      const device = { width: Math.round(box.width * box.ratio),
                       height: Math.round(box.height * box.ratio) };
      sizes.push({ percent, ...device, css: box.width, bar: Math.round(box.scrollBar * box.ratio) });
      const what = `${percent}%: ${JSON.stringify(box)}`;
      if (percent === 100) assert.equal(box.width, 720, `${what}: the VGA's size`);
      if (percent >= 200) {
        // 720 CSS pixels do not fit: the screen takes the window's width (a scroll bar's less).
        assert.ok(Math.abs(box.width - box.innerWidth) <= 1, `${what}: across the window`);
        assert.ok(box.top + box.height <= box.innerHeight + 1, `${what}: in the window`);
      }
      const previous = sizes[sizes.length - 2];
      // (A window's width in CSS pixels is rounded to a whole one, up to a zoom's worth less, and
      // a scroll bar is wider in device pixels at a higher zoom.)
      if (previous) assert.ok(device.width >= previous.width - percent / 100 -
                              (sizes.at(-1).bar - previous.bar), `${what}: smaller than at ${previous.percent}%`);
      // Nor smaller in CSS pixels, which is what a reader who zooms sees, until it takes the
      // window's width (to its last device pixel).
      if (previous) assert.ok(box.width >= Math.min(previous.css, box.innerWidth) - 1 / box.ratio,
                              `${what}: fewer CSS pixels than the ${previous.css} at ${previous.percent}%`);
      // Fill is never smaller, and at a high zoom takes the window's width as well.
      await choose(page, 'fill', true);
      const filled = await screenBox(page);
      assert.ok(filled.width >= box.width - 1 &&
                (percent < 200 || Math.abs(filled.width - filled.innerWidth) <= 1),
                `${percent}% with Fill: ${JSON.stringify(filled)}`);
      await choose(page, 'fill', false);
      await page.close();
    }
    t.diagnostic(`screen at each zoom, device pixels (CSS width): ${sizes.map((s) =>
      `${s.percent}% ${s.width}x${s.height} (${s.css})`).join(', ')}`);
  });
});

// Every focus and blur of the typing field from the page's start, with its time from the load.
function watchFocus() {
  window.focusMoves = [];
  const note = (event) => {
    if (event.target.id === 'typing') {
      const load = performance.getEntriesByType('navigation')[0];
      window.focusMoves.push({ type: event.type, at: performance.now() - (load ? load.loadEventEnd : 0) });
    }
  };
  document.addEventListener('focusin', note, true);
  document.addEventListener('focusout', note, true);
}

async function focusMovesOverLoad(page) {
  await eventually('3 s after the load', () => page.evaluate((ms) => {
    const load = performance.getEntriesByType('navigation')[0];
    return load.loadEventEnd > 0 && performance.now() - load.loadEventEnd > ms;
  }, kRefocusOverMs), 30);
  return page.evaluate(() => window.focusMoves);
}

describe('the focus after the load', () => {
  it('stays where a tap put it, and still moves for a keyboard reader', async () => {
    for (const tapped of [true, false]) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(watchFocus);
      await page.setViewport(tapped ? kPhone : kWindow);
      await page.goto(pageUrl('siteapp.html'));
      await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0);
      if (tapped) await page.tap('#screen');
      const moves = await focusMovesOverLoad(page);
      const what = `${tapped ? 'tapped' : 'keyboard'}: ${JSON.stringify(moves)}`;
      if (tapped) {
        assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', what);
        assert.deepEqual(moves.map((move) => move.type), ['focusin'], `${what}: only the tap's`);
      } else {
        assert.ok(moves.filter((move) => move.type === 'focusout').length >= 1, `${what}: moved`);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', what);
      }
      await page.close();
    }
  });
});

// The window taking the focus plans a move of the focus off the field and back a moment later
// (for a screen reader that went back to its reading mode); a reader already at the keys needs
// none, and must never find the field let go under a key.
describe('the focus and the keys', () => {
  it('is not moved once a key came after the window took the focus', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchFocus);
    await page.setViewport(kWindow);
    await page.goto(pageUrl('index.html'));
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0 &&
                               document.activeElement.id === 'typing');
    const focusAt = await page.evaluate(() => {
      window.dispatchEvent(new Event('focus'));
      window.keyAt = null;
      window.addEventListener('keydown', () => { window.keyAt ??= performance.now(); }, true);
      return performance.now();
    });
    await press(page, 'ArrowDown');
    // Past the planned move and its moment away (1 s and 200 ms): a move that was to come has come.
    await eventually('the planned move\'s time', () => page.evaluate(
      (since) => performance.now() - since > 1500, focusAt), 30);
    const { moves, keyAt } = await page.evaluate(() => ({ moves: window.focusMoves,
                                                          keyAt: window.keyAt }));
    const load = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    const after = moves.filter((move) => move.type === 'focusout' && move.at + load > keyAt);
    assert.deepEqual(after, [], `moved after the key: ${JSON.stringify(moves)}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.close();
  });

  it('takes the focus back at once for a key pressed while the field is let go', async () => {
    const page = await openPage(browser, pageUrl('index.html'), kWindow);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await eventually('the field let go', () => page.evaluate(
      () => document.activeElement === document.body), 30);
    await press(page, 'ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.close();
  });
});

// A phone's on-screen keyboard as the page sees it: the visual viewport shorter than the window
// (headless engines show no keyboard, so the viewport is this page's own stand-in).
function standInViewport() {
  const seen = new EventTarget();
  seen.offsetTop = 0;
  seen.height = window.innerHeight;
  Object.defineProperty(window, 'visualViewport', { value: seen, configurable: true });
  window.showKeyboard = (height) => {
    seen.height = window.innerHeight - height;
    seen.dispatchEvent(new Event('resize'));
  };
}

const boxOf = (page, selector) => page.$eval(selector, (element) => {
  const r = element.getBoundingClientRect();
  return { top: r.top, bottom: r.bottom, height: r.height, width: r.width };
});

describe('on a phone', () => {
  it('keeps the key bar above an on-screen keyboard and the screen above the bar', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(standInViewport);
    await page.setViewport(kPhone);
    await page.goto(pageUrl('siteapp.html'));
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0);
    await page.tap('#screen');
    const before = await boxOf(page, '#screen');
    assert.ok(before.top < 8, `upright, the screen at the top: ${JSON.stringify(before)}`);
    const keyboard = 336;
    await page.evaluate((height) => window.showKeyboard(height), keyboard);
    const seen = kPhone.height - keyboard;
    const bar = await boxOf(page, '#keybar');
    const shown = await boxOf(page, '#screen');
    const what = JSON.stringify({ seen, bar, shown });
    assert.ok(bar.height > 0 && bar.bottom <= seen, `the key bar above the keyboard: ${what}`);
    assert.ok(shown.bottom <= bar.top && shown.width >= 389, `the screen above it: ${what}`);
    await page.evaluate(() => window.showKeyboard(0));
    assert.ok((await boxOf(page, '#keybar')).bottom > seen, 'the bar back down with the keyboard gone');
    await page.close();
  });

  it('gives the file link and the plain pages\' link a tap target at least 24 px high', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'), kPhone);
    await page.tap('#screen');
    for (let i = 0; i < 23; i++) await page.keyboard.press('Enter');
    await eventually('the file link', () => page.evaluate(() => !!document.querySelector('#status a')));
    for (const selector of ['#status a', '#plain a']) {
      const box = await boxOf(page, selector);
      assert.ok(box.height >= 24, `${selector}: ${JSON.stringify(box)}`);
    }
    await page.close();
  });
});

describe('leaving the form', () => {
  // keys: what is given before the page is closed; asked: whether it asks first.
  const kCases = [
    { keys: [], asked: false }, { keys: ['Enter'], asked: false },
    { keys: ['Enter', 'Enter', 'ArrowUp'], asked: false }, { keys: ['C'], asked: true },
    { keys: ['Enter', 'x'], asked: true },
  ];
  for (const { keys, asked } of kCases) {
    it(`${asked ? 'asks' : 'does not ask'} after ${JSON.stringify(keys)}`, async () => {
      const page = await openPage(browser, pageUrl('siteapp.html'));
      for (const key of keys) await page.keyboard.press(key);
      const dialogs = [];
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.type());
        await dialog.accept();
      });
      const closed = new Promise((resolve) => page.once('close', resolve));
      await page.close({ runBeforeUnload: true });
      await closed;
      assert.deepEqual(dialogs, asked ? ['beforeunload'] : []);
    });
  }
});

// Whether the cursor's cell changes over a few of its phases: its top line's pixels, in turn.
async function cursorBlinks(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const { column, row } = window.textConsole.cursor();
    const at = [(column - 1) * 9, (row - 1) * 16 + 14];
    const seen = new Set();
    const started = performance.now();
    const sample = () => {
      seen.add(canvas.getContext('2d').getImageData(at[0], at[1], 9, 1).data.join());
      if (performance.now() - started < 600) requestAnimationFrame(sample);
      else resolve(seen.size > 1);
    };
    sample();
  }));
}

const ring = (page) => page.$eval('#screen', (canvas) => {
  const style = getComputedStyle(canvas);
  return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
});

describe('for a keyboard reader', () => {
  it('rings the screen and blinks the cursor while the field has the keys, and only then', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    assert.deepEqual([await ring(page), await cursorBlinks(page)], [true, true], 'with the keys');
    await press(page, 'f', ['Control', 'Alt']);  // to the controls
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing');
    assert.deepEqual([await ring(page), await cursorBlinks(page)], [false, false], 'on the controls');
    await press(page, 'Escape');
    assert.deepEqual([await ring(page), await cursorBlinks(page)], [true, true], 'given back');
    await page.close();
  });
});

describe('under forced colours', () => {
  it('writes the place out with its entry marked in the reader\'s colours, the picture kept', async () => {
    const forced = isFirefox ? await launchBrowser({ 'browser.display.document_color_use': 2 })
                             : browser;
    const page = await openPage(forced, pageUrl('index.html'));
    if (!isFirefox) {
      await page.cdp.send('Emulation.setEmulatedMedia',
                          { features: [{ name: 'forced-colors', value: 'active' }] });
    }
    assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
    await press(page, 'ArrowDown');
    await eventually('the marked entry', () => page.evaluate(() => {
      const line = document.getElementById('place');
      const mark = line.querySelector('mark');
      const place = window.textConsole.place();
      return (line.offsetHeight > 0 && place && place.entry && !!mark && !!place && mark.textContent === place.entry &&
              line.textContent.startsWith(place.title)) || line.outerHTML + JSON.stringify(place);
    }));
    const colours = await page.$eval('#place mark', (mark) => {
      const style = getComputedStyle(mark);
      const probe = document.createElement('span');
      probe.style.cssText = 'background: Highlight; color: HighlightText';
      document.body.append(probe);
      const want = getComputedStyle(probe);
      return [style.backgroundColor, style.color, want.backgroundColor, want.color];
    });
    assert.deepEqual(colours.slice(0, 2), colours.slice(2), 'Highlight and HighlightText');
    // The screen itself is the PC's picture still: not in the reader's colours.
    const pixels = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return new Set(Array.from(canvas.getContext('2d').getImageData(0, 0, 720, 400).data
        .filter((_, i) => i % 4 === 0))).size;
    });
    assert.ok(pixels > 2, `the picture's colours: ${pixels}`);
    await page.close();
    if (forced !== browser) await forced.close();
  });
});
