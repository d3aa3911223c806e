// The web pages in headless Chromium or Firefox (WEB_BROWSER, as the tests take it): navigation
// start to first frame, side by side with a blank page that paints one canvas (blank_page/: the
// engine's own floor), each loaded the same way in the same run: from a file, and over local HTTP
// as hosts serve it (tests/web/hosting_server.mjs: a strict policy, a year's immutable caching) on
// a first visit and with its service worker in control; then key to frame over a walk through the
// issue (medians and the slowest). Goals: the first frame within 1.5 times the blank page's, every
// key's frame within one display frame (16 ms).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { engine, launchBrowser, openPage, pageUrl, paths } from '../tests/web/browser.mjs';
import { hostPages, kImmutable, kStrictPolicy } from '../tests/web/hosting_server.mjs';

const kFileLoads = 15;
const kHttpLoads = 9;
const kBlankFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), 'blank_page');

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const ms = (value) => `${value.toFixed(1)} ms`;

// What each kind of page says of its first frame, in ms after the navigation started.
const kPageFrame = () => window.textConsole && window.textConsole.timing.frames > 0 &&
  window.textConsole.timing.firstFrameMs;
const kBlankFrame = () => window.blankFrameMs;

async function firstFrame(opener, url, frameOf) {
  const page = await opener.newPage();
  await page.setViewport({ width: 1000, height: 600 });
  await page.goto(url);
  const frame = await (await page.waitForFunction(frameOf)).jsonValue();
  return { page, frame };
}

async function workerInControl(page) {
  await page.waitForFunction(async () => {
    await navigator.serviceWorker.ready;
    return navigator.serviceWorker.controller !== null;
  }, { timeout: 15000 });
}

// The loads of one way of loading, the page's and the blank page's taking turns.
async function sideBySide(loads, loadPage, loadBlank) {
  const page = [], blank = [];
  for (let i = 0; i < loads; i++) {
    page.push(await loadPage());
    blank.push(await loadBlank());
  }
  return { page: median(page), blank: median(blank), slowest: Math.max(...page) };
}

async function fromFile(browser, url, frameOf) {
  const { page, frame } = await firstFrame(browser, url, frameOf);
  await page.close();
  return frame;
}

async function firstVisit(browser, url, frameOf) {
  const context = await browser.createBrowserContext();
  const { frame } = await firstFrame(context, url, frameOf);
  await context.close();
  return frame;
}

// A context whose worker a first visit installed; each later load is answered by it.
async function withWorker(browser, url, frameOf) {
  const context = await browser.createBrowserContext();
  const first = await firstFrame(context, url, frameOf);
  await workerInControl(first.page);
  await first.page.close();
  return {
    load: async () => {
      const { page, frame } = await firstFrame(context, url, frameOf);
      await page.close();
      return frame;
    },
    close: () => context.close(),
  };
}

function report(name, how, loads, t) {
  console.log(`${name}, ${how}: first frame ${ms(t.page)} after navigation start, the blank ` +
              `page's ${ms(t.blank)}: ${(t.page / t.blank).toFixed(2)} times (medians of ${loads}; ` +
              `slowest ${ms(t.slowest)})`);
}

async function firstFrames(browser, name) {
  const blankFile = pathToFileURL(path.join(kBlankFolder, 'index.html')).href;
  report(name, 'from a file', kFileLoads, await sideBySide(kFileLoads,
    () => fromFile(browser, pageUrl(name), kPageFrame),
    () => fromFile(browser, blankFile, kBlankFrame)));
  const hosting = (folder) => hostPages({ folder, base: '/', policy: kStrictPolicy,
                                          cacheControl: kImmutable });
  const edition = await hosting(paths.pages), blank = await hosting(kBlankFolder);
  try {
    report(name, 'over HTTP, first visit', kHttpLoads, await sideBySide(kHttpLoads,
      () => firstVisit(browser, edition.url(name), kPageFrame),
      () => firstVisit(browser, blank.url('index.html'), kBlankFrame)));
    const pageKept = await withWorker(browser, edition.url(name), kPageFrame);
    const blankKept = await withWorker(browser, blank.url('index.html'), kBlankFrame);
    report(name, 'over HTTP, the worker in control', kHttpLoads,
           await sideBySide(kHttpLoads, pageKept.load, blankKept.load));
    await pageKept.close();
    await blankKept.close();
  } finally {
    await edition.close();
    await blank.close();
  }
}

// Every review and news article opened, paged and closed; then the menus walked.
function walkKeys() {
  const keys = ['ArrowDown', 'Enter'];
  for (let k = 0; k < 9; k++) {
    keys.push('Enter', 'ArrowDown', 'PageDown', 'End', 'PageUp', 'Home', 'Escape', 'ArrowDown');
  }
  keys.push('Escape', 'ArrowDown', 'Enter');
  for (let k = 0; k < 4; k++) keys.push('Enter', 'PageDown', 'End', 'Escape', 'ArrowDown');
  keys.push('Escape', 'ArrowDown', 'Enter', 'Escape', 'ArrowDown', 'Enter', 'Escape');
  for (let k = 0; k < 8; k++) keys.push('ArrowUp');
  return keys;
}

async function keyToFrame(browser) {
  const page = await openPage(browser, pageUrl('index.html'));
  // Also the time to the next animation frame, when the browser shows what was drawn.
  await page.evaluate(() => {
    window.toPaint = [];
    window.addEventListener('keydown', (event) => {
      const pressed = event.timeStamp;
      requestAnimationFrame(() => window.toPaint.push(performance.now() - pressed));
    });
  });
  const keys = walkKeys();
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  }
  const drawn = await page.evaluate(() => window.textConsole.timing.keyToFrameMs);
  const painted = await page.evaluate(() => window.toPaint);
  console.log(`issueview: key to frame drawn ${ms(median(drawn))} median, ` +
              `${ms(Math.max(...drawn))} slowest, over ${drawn.length} keys of ${keys.length}`);
  const sorted = painted.slice().sort((a, b) => a - b);
  console.log(`issueview: key to the next animation frame ${ms(median(painted))} median, ` +
              `${ms(sorted[Math.floor(sorted.length * 0.9)])} at the 90th percentile, ` +
              `${ms(sorted[sorted.length - 1])} slowest (the headless browser's frame clock)`);
  await page.close();
}

const browser = await launchBrowser();
try {
  console.log(`== web pages (headless ${engine === 'firefox' ? 'Firefox ESR' : 'Chromium'})`);
  await firstFrames(browser, 'index.html');
  await firstFrames(browser, 'siteapp.html');
  await keyToFrame(browser);
} finally {
  await browser.close();
}
