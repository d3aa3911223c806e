// What a screen reader hears of the pages, key by key: every text the live line is given, in
// order, as the reader hears them (a repeat must differ from the text before it, or it is not
// said), in headless Chromium or Firefox (browser.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launchBrowser, openPage, pageUrl, press, typeText } from './browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page with every text its live line is given recorded, emptyings left out.
async function listening(name) {
  const page = await openPage(browser, pageUrl(name));
  await page.evaluate(() => {
    window.heard = [];
    const line = document.getElementById('spoken');
    const hear = () => { if (line.textContent) window.heard.push(line.textContent); };
    hear();
    new MutationObserver(hear).observe(line, { childList: true, characterData: true, subtree: true });
  });
  return page;
}

const heard = (page) => page.evaluate(() => window.heard.slice());

// Keys, then the texts heard after them: waits until the last of want is heard (a string is
// the whole text, a RegExp a match), and returns what was heard since the keys.
async function hearAfter(page, keys, want) {
  const from = (await heard(page)).length;
  for (const key of keys) {
    if (key.type) await typeText(page, key.type);
    else await press(page, key);
  }
  const matches = (text, w) => (typeof w === 'string' ? text === w : w.test(text));
  let since = [];
  for (let tries = 0; tries < 200; tries++) {
    since = (await heard(page)).slice(from);
    if (want.length === 0 || since.some((text) => matches(text, want[want.length - 1]))) break;
    await pause(20);
  }
  if (want.length === 0) {
    await pause(600);  // long enough for anything a key would bring
    return (await heard(page)).slice(from);
  }
  let at = 0;
  for (const w of want) {
    while (at < since.length && !matches(since[at], w)) at++;
    assert.ok(at < since.length, `heard ${JSON.stringify(since)}, want ${w} in order`);
    at++;
  }
  return since;
}

// Waits for the first screen's words, and past the page's own focus moves after the load.
async function started(page, want) {
  await hearAfter(page, [], []);
  assert.ok((await heard(page)).some((text) => want.test(text)), 'the first screen was said');
}

describe('the issue as a reader hears it', () => {
  it('says a menu by its name and its entries in order, and each move with its place', async () => {
    const page = await listening('index.html');
    await started(page, /^Issue #3 - 10\/19\/1991\nMain menu: Introduction, Game Reviews, News\/Releases, Credits\.\nIntroduction, 1 of 4$/);
    await hearAfter(page, ['ArrowDown'], ['Main menu: Game Reviews, 2 of 4']);
    await hearAfter(page, ['ArrowDown'], ['Main menu: News/Releases, 3 of 4']);
    await hearAfter(page, ['Enter'], ['News/Releases: IBM & DR DOS v6.0, Turbo C++ v3.0, ' +
      'WordPerfect for Win, GSI EHD Teac Card.\nIBM & DR DOS v6.0, 1 of 4']);
    // The list keeps its own order wherever the highlight is.
    for (const [n, entry] of [[2, 'Turbo C++ v3.0'], [3, 'WordPerfect for Win'],
                              [4, 'GSI EHD Teac Card'], [1, 'IBM & DR DOS v6.0']])
      await hearAfter(page, ['ArrowDown'], [`News/Releases: ${entry}, ${n} of 4`]);
    await hearAfter(page, ['Escape'], ['Main menu: News/Releases, 3 of 4']);
    await hearAfter(page, ['ArrowUp', 'Enter'], [/^Game Reviews: D\/Generation, Bloodwych, .*Destination: Mars\.\nD\/Generation, 1 of 9$/]);
    const review = await hearAfter(page, ['ArrowDown', 'Enter'], [/^Bloodwych\nName: Bloodwych, Publisher: Image Works\n/]);
    const words = review[review.length - 1];
    assert.doesNotMatch(words, /SCORE|The QAX Report|PgUp|Esc Menu/, 'no picture text');
    await hearAfter(page, ['Escape'], ['Game Reviews: Bloodwych, 2 of 9']);
    await page.close();
  });

  it('says every time why a pager key changed nothing, and Home at the top', async () => {
    const page = await listening('index.html');
    await hearAfter(page, ['ArrowDown', 'Enter', 'Enter'], [/^D\/Generation\nName: D\/Generation/]);
    await hearAfter(page, ['End'], [/./]);
    const ends = await hearAfter(page, ['PageDown', 'ArrowDown', 'End', 'PageDown'],
                                 [/^end of article/, /^end of article/, /^end of article/,
                                  /^end of article/]);
    for (let i = 1; i < ends.length; i++)
      assert.notEqual(ends[i], ends[i - 1], `${JSON.stringify(ends)}: a repeat differs from the one before`);
    await hearAfter(page, ['Home'], [/^top of article\n-=\[ D\/GENERATION \]=-/]);
    const tops = await hearAfter(page, ['Home', 'ArrowUp', 'PageUp'],
                                 [/^top of article/, /^top of article/, /^top of article/]);
    for (let i = 1; i < tops.length; i++) assert.notEqual(tops[i], tops[i - 1]);
    await hearAfter(page, ['ArrowRight'], ['D/Generation: line 1 of 36']);
    await page.close();
  });

  it('says where the reader is on coming back to the field', async () => {
    const page = await listening('index.html');
    await hearAfter(page, ['ArrowDown', 'ArrowDown'], ['Main menu: News/Releases, 3 of 4']);
    await press(page, 'Tab');
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('#below')), true);
    await hearAfter(page, ['Escape'], ['Main menu: News/Releases, 3 of 4, again']);
    await page.close();
  });
});

describe('the screen text in a reader\'s browse mode', () => {
  it('is a list of rows under the screen\'s name, the picture alone left out, the live line emptied', async () => {
    const page = await listening('index.html');
    await hearAfter(page, ['ArrowDown', 'Enter', 'Enter'], [/^D\/Generation\nName: D\/Generation/]);
    const shown = await page.evaluate(() => {
      const mirror = document.getElementById('mirror');
      const heading = mirror.previousElementSibling;
      return {
        heading: [heading.tagName, heading.textContent], role: mirror.getAttribute('role'),
        items: Array.from(mirror.children, (row) => [row.getAttribute('role'),
                                                     row.getAttribute('aria-hidden'), row.textContent]),
      };
    });
    assert.deepEqual(shown.heading, ['H2', 'D/Generation']);
    assert.equal(shown.role, 'list');
    assert.equal(shown.items.length, 25);
    for (const [role, hidden, text] of shown.items) {
      assert.equal(role, 'listitem');
      assert.equal(hidden, /[A-Za-z0-9]/.test(text) ? 'false' : 'true', text);
    }
    await page.waitForFunction(() => document.getElementById('spoken').textContent === '',
                               { timeout: 10000 });
    await page.close();
  });
});

describe('the form as a reader hears it', () => {
  it('says no typed character back, and what Backspace, Esc and a full answer did', async () => {
    const page = await listening('siteapp.html');
    await started(page, /^Quasar Art Xchange International Crew, QAX Circle Dist\. Site App\. [0-9\/]+\nBoard's Name:$/);
    const typed = await hearAfter(page, [{ type: 'Anna' }], []);
    assert.deepEqual(typed.filter((text) => !/^Site application, question 1/.test(text)), [],
                     'the screen reader echoes typed keys itself');
    const erased = await hearAfter(page, ['Backspace', 'Backspace', 'Backspace'],
                                   ['a erased', 'n erased', 'n erased, again']);
    assert.deepEqual(erased.slice(-3), ['a erased', 'n erased', 'n erased, again']);
    await hearAfter(page, ['Escape'], ['line erased']);
    await hearAfter(page, ['Escape', 'Backspace'], ['nothing to erase', 'nothing to erase, again']);
    await hearAfter(page, ['ArrowUp'], [/^not a key of the form/]);
    const full = /^full: 126 characters/;
    await typeText(page, 'x'.repeat(126));
    const refused = await hearAfter(page, [{ type: 'yz' }], [full, full]);
    assert.equal(refused.filter((text) => full.test(text)).length, 2, 'each refused key says so');
    await hearAfter(page, ['Enter'], ['Real Name/Age:']);
    await page.close();
  });

  it('says a question by its label when a long answer has covered it', async () => {
    const page = await listening('siteapp.html');
    await hearAfter(page, ['Enter', 'Enter', 'Enter'], ['Address:']);
    await typeText(page, '12 Long Road, '.repeat(6));
    await hearAfter(page, ['Enter'], ['City, ST/Cntry:']);
    const row8 = await page.$eval('#mirror', (mirror) => mirror.children[7].textContent);
    assert.doesNotMatch(row8, /City/, 'the answer has covered the label on the screen');
    await press(page, 'Tab');
    await hearAfter(page, ['Escape'], ['Site application, question 5 of 23: City, ST/Cntry:']);
    await page.close();
  });
});
