// The page for a reader of any kind, in headless Chromium or Firefox (browser.mjs): the browser's
// own keys left to the browser, both endings said in the live line that was there from the
// start, no file saved without the reader's asking, the Fill choice growing with the pixel
// density, a steady cursor under reduced motion, and the pages installed and working offline
// from a local server.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  eventually, isFirefox, launchBrowser, openPage, pageUrl, press, screen, servePages, watched,
} from './browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// A key event at the focused element, as the keyboard would send it; whether the page kept it
// from the browser.
function keptFromBrowser(page, keys) {
  return page.evaluate((all) => all.map((k) => {
    const event = new KeyboardEvent('keydown', {
      key: k.key, code: k.code || '', ctrlKey: !!k.ctrl, altKey: !!k.alt, shiftKey: !!k.shift,
      bubbles: true, cancelable: true,
    });
    (document.activeElement || document.body).dispatchEvent(event);
    return event.defaultPrevented;
  }), keys);
}

const kBrowserKeys = [
  { key: 'l', code: 'KeyL', ctrl: true }, { key: 'd', code: 'KeyD', alt: true },
  { key: 'F6' }, { key: 'ArrowLeft', alt: true }, { key: 'ArrowRight', alt: true },
  { key: 'f', code: 'KeyF', ctrl: true }, { key: 'F3' }, { key: 'Tab', ctrl: true },
  { key: 'PageUp', ctrl: true }, { key: 'PageDown', ctrl: true }, { key: 'F7' }, { key: 'F11' },
  { key: 'F12' }, { key: 'I', code: 'KeyI', ctrl: true, shift: true },
  { key: 'd', code: 'KeyD', ctrl: true }, { key: 'p', code: 'KeyP', ctrl: true },
  { key: 's', code: 'KeyS', ctrl: true }, { key: 'o', code: 'KeyO', ctrl: true },
  { key: 'u', code: 'KeyU', ctrl: true }, { key: 'h', code: 'KeyH', ctrl: true }, { key: 'F1' },
  { key: 'Tab' }, { key: 'Alt' }, { key: 'Control' }, { key: 'F5' },
];

describe('the browser\'s own keys', () => {
  for (const name of ['index.html', 'siteapp.html']) {
    it(`are left to the browser on ${name}, and the program's keys are kept`, async () => {
      const page = await openPage(browser, pageUrl(name));
      const start = await screen(page);
      const kept = await keptFromBrowser(page, kBrowserKeys);
      kBrowserKeys.forEach((k, i) => assert.equal(kept[i], false, JSON.stringify(k)));
      assert.deepEqual(await screen(page), start, 'the program read none of them');
      const programKeys = name === 'index.html' ?
        [{ key: 'ArrowDown' }, { key: 'ArrowUp' }, { key: 'PageDown' }, { key: 'Home' },
         { key: 'Enter' }, { key: 'Escape' }] :
        [{ key: 'a', code: 'KeyA' }, { key: 'Backspace' }, { key: 'A', code: 'KeyA', shift: true },
         { key: 'ArrowDown' }, { key: 'Enter' }];
      const taken = await keptFromBrowser(page, programKeys);
      programKeys.forEach((k, i) => assert.equal(taken[i], true, JSON.stringify(k)));
      await page.close();
    });
  }
});

describe('the field that takes the keys', () => {
  const kPages = [
    { name: 'index.html', how: /^Keys go to the program.*Tab leaves; the screen text is below\.$/,
      inputMode: 'none', keys: ['ArrowDown', 'Enter', 'ArrowDown', 'PageDown', 'x', 'End'] },
    { name: 'siteapp.html', how: /^Your answers go to the form.*Tab leaves; the screen text is below\.$/,
      inputMode: 'text', keys: ['T', 'e', 's', 't', 'Backspace', 'Enter', 'ArrowDown', 'x'] },
  ];
  for (const { name, how, inputMode, keys } of kPages) {
    it(`on ${name} is a labelled text field with the focus, empty after keys, and Tab leaves it`, async () => {
      const page = await openPage(browser, pageUrl(name));
      const field = () => page.evaluate(() => {
        const focused = document.activeElement;
        return { id: focused.id, tag: focused.tagName, type: focused.type, value: focused.value,
                 label: focused.getAttribute('aria-label'), inputMode: focused.inputMode };
      });
      const first = await field();
      assert.equal(first.id, 'typing');
      assert.deepEqual([first.tag, first.type, first.inputMode], ['INPUT', 'text', inputMode]);
      assert.match(first.label, how);
      const start = await screen(page);
      for (const key of keys) await press(page, key);
      await eventually('the program read the keys', async () =>
        JSON.stringify((await screen(page)).cells) !== JSON.stringify(start.cells));
      assert.equal((await field()).value, '', 'nothing stays in the field');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => !!document.activeElement.closest('#below')), true,
                   'Tab goes to the controls below the screen');
      await page.close();
    });
  }
});

// Nodes of an accessibility snapshot, depth first.
function* nodes(node) {
  yield node;
  for (const child of node.children || []) yield* nodes(child);
}

describe('the screen text in browse mode', () => {
  for (const [name, keys, heading] of [['index.html', ['ArrowDown', 'Enter'], 'Game Reviews'],
                                       ['siteapp.html', [], 'Site application']]) {
    it(`is a landmark of its own on ${name}, its heading and rows in it, the live line not`, async () => {
      const page = await openPage(browser, pageUrl(name));
      for (const key of keys) await press(page, key);
      await eventually('the heading names the screen', () => page.$eval('#mirror', (mirror) =>
        mirror.previousElementSibling.textContent !== ''));
      const region = await page.$eval('#mirror', (mirror) => {
        const section = mirror.closest('section');
        return {
          tag: section.tagName, label: section.getAttribute('aria-label'),
          heading: section.querySelector('h2')?.textContent, rows: mirror.children.length,
          live: section.querySelectorAll('[aria-live]').length,
          liveOutside: !section.contains(document.getElementById('spoken')),
        };
      });
      assert.deepEqual(region, {
        tag: 'SECTION', label: 'Screen text', heading: region.heading, rows: 25, live: 0,
        liveOutside: true,
      });
      assert.match(region.heading, new RegExp('^' + heading));
      // What a reader's landmark key lands on, from the engine's own tree (Firefox's BiDi has no
      // way to it; there the markup above is what it builds its tree from).
      if (!isFirefox) {
        const tree = await page.accessibility.snapshot({ interestingOnly: false });
        const regions = [...nodes(tree)].filter((node) => node.role === 'region');
        const screenText = regions.find((node) => node.name === 'Screen text');
        assert.ok(screenText, JSON.stringify(regions.map((node) => node.name)));
        const inside = [...nodes(screenText)];
        assert.ok(inside.some((node) => node.role === 'heading' && node.name.startsWith(heading)));
        assert.ok(inside.some((node) => node.role === 'list'));
        assert.ok(!inside.some((node) => node.role === 'textbox'), 'the field is not in it');
      }
      await page.close();
    });
  }
});

describe('the endings', () => {
  it('are said in the live line of the first frame, the form\'s with its closing words', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    const line = await page.$('#spoken');
    const shown = await line.evaluate((element) => getComputedStyle(element).display);
    assert.notEqual(shown, 'none', 'in the accessibility tree from the start');
    assert.equal(await line.evaluate((element) => element.getAttribute('aria-live')), 'polite');
    for (let i = 0; i < 23; i++) await press(page, 'Enter');
    await eventually('the form ended', async () => (await screen(page)).exitCode === 0);
    // The live line speaks from a moment after the load on, and the keys may all be in by then.
    const spoken = () => line.evaluate((element) => element.isConnected && element.textContent);
    await eventually('the ending said', async () => /siteapp has ended/.test(await spoken()));
    const said = await spoken();
    assert.match(said, /Send your application \(SITE\.QAX\)/);
    assert.match(said, /siteapp has ended\. Its file is a link below the screen/);
    await page.close();

    const issue = await openPage(browser, pageUrl('index.html'));
    const issueLine = await issue.$('#spoken');
    await press(issue, 'Escape');
    await eventually('issueview ended', async () => (await issueLine.evaluate(
      (element) => element.isConnected && element.textContent)) === 'issueview has ended. ' +
      'Enter starts it again.' || await issueLine.evaluate((element) => element.textContent));
    await issue.close();
  });

  it('save no file until the reader takes its link', async () => {
    // Every way a page can start a download without being asked, watched from its start.
    const page = await openPage(browser, pageUrl('siteapp.html'), undefined, { watch: true });
    for (let i = 0; i < 23; i++) await press(page, 'Enter');
    await eventually('the form ended', async () => (await screen(page)).exitCode === 0);
    // The link is offered as the program ends, in one turn with anything the end would save.
    assert.equal(await page.$eval('#status a', (link) => link.download), 'site.qax');
    const seen = await watched(page);
    assert.deepEqual([seen.saves, seen.leaving], [[], false]);
    await page.close();
  });
});

describe('the Fill choice', () => {
  it('fills the window at every pixel density, and the whole-number screen does not', async () => {
    const widths = {};
    for (const scale of [1, 2, 4]) {
      const page = await openPage(browser, pageUrl('index.html'),
                                  { width: 1280, height: 720, deviceScaleFactor: scale });
      for (const fill of [false, true]) {
        if (await page.$eval('#fill', (box) => box.checked) !== fill) await page.click('#fill');
        if (await page.$eval('#shape', (box) => box.checked)) await page.click('#shape');
        const size = await page.$eval('#screen', (canvas) => {
          const box = canvas.getBoundingClientRect();
          return { width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
                   room: document.getElementById('room').getBoundingClientRect().height };
        });
        widths[`${scale}${fill ? ' fill' : ''}`] = size.width;
        if (fill) {
          // The room's height is what limits a 9:5 screen in a 16:9 window.
          assert.ok(Math.abs(size.height - size.room * scale) <= scale + 1,
                    `fill at ${scale}: ${JSON.stringify(size)}`);
        }
      }
      await page.close();
    }
    assert.equal(widths['1'], 720, 'whole pixels at 1: the VGA size');
    assert.ok(widths['1 fill'] > 1100, `fill at 1: ${widths['1 fill']}`);
    assert.ok(Math.abs(widths['2 fill'] - 2 * widths['1 fill']) <= 4, JSON.stringify(widths));
    assert.ok(Math.abs(widths['4 fill'] - 4 * widths['1 fill']) <= 8, JSON.stringify(widths));
    // Remembered: the next page opens in the last choice.
    const page = await openPage(browser, pageUrl('siteapp.html'));
    assert.equal(await page.$eval('#fill', (box) => box.checked), true);
    await page.click('#fill');
    await page.close();
  });
});

// The cursor cell's pixels, sampled every 20 ms for about 600 ms: how many different pictures.
function cursorPictures(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const at = window.textConsole.cursor();
    const cellWidth = canvas.width / 80, cellHeight = canvas.height / 25;
    const seen = new Set();
    for (let i = 0; i < 30; i++) {
      const data = context.getImageData((at.column - 1) * cellWidth, (at.row - 1) * cellHeight,
                                        cellWidth, cellHeight).data;
      seen.add(Array.from(data).join(','));
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return seen.size;
  });
}

describe('reduced motion', () => {
  it('holds the cursor steady, where it blinks otherwise', async () => {
    const page = await openPage(browser, pageUrl('siteapp.html'));
    assert.equal(await cursorPictures(page), 2, 'it blinks');
    await page.close();
    // Chromium takes the preference per page; Firefox from its settings, at its start.
    const steady = isFirefox ? await launchBrowser({ 'ui.prefersReducedMotion': 1 }) : browser;
    try {
      const calm = await openPage(steady, pageUrl('siteapp.html'));
      if (!isFirefox)
        await calm.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      assert.equal(await calm.evaluate(
        () => matchMedia('(prefers-reduced-motion: reduce)').matches), true);
      // Chromium tells the page of the emulated preference a moment later: steady from then on.
      await eventually('steady', async () => (await cursorPictures(calm)) === 1 || 'it blinks');
      await calm.close();
    } finally {
      if (steady !== browser) await steady.close();
    }
  });
});

describe('offline', () => {
  it('is installable over HTTP and opens both pages with the server stopped', async () => {
    const server = await servePages();
    const page = await openPage(browser, server.url('index.html'));
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return link && (await fetch(link.href)).json();
    });
    assert.equal(manifest.start_url, 'index.html');
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.length > 0);
    await page.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      return navigator.serviceWorker.controller !== null && !!(await caches.match('index.html')) &&
        !!(await caches.match('siteapp.html'));
    }, { timeout: 15000 });
    const online = await screen(page);
    const formUrl = server.url('siteapp.html');
    await server.close();
    await page.reload();
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0,
                               { timeout: 15000 });
    assert.deepEqual(await screen(page), online, 'the issue, from the kept copy');
    await page.goto(formUrl);
    await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0,
                               { timeout: 15000 });
    assert.equal(await page.title(), 'QAX distribution site application');
    await page.close();
  });

  it('neither names a manifest nor starts a worker from a file', async () => {
    const page = await openPage(browser, pageUrl('index.html'), undefined, { watch: true });
    // The page would register its worker as the load ends, and name its manifest before.
    await eventually('the load over', async () => (await watched(page)).loaded);
    assert.deepEqual((await watched(page)).workers, []);
    assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]')), null);
    assert.equal(await page.evaluate(() => !!(navigator.serviceWorker &&
                                              navigator.serviceWorker.controller)), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
