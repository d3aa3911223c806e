// Takes the README's picture of the web edition from headless Chromium: the page at
// twice the screen's size, the highlight on Game Reviews. Run after make web:
//   node tools/web_screenshot.mjs docs/web_edition.png
import { launchBrowser, openPage, pageUrl } from '../tests/web/browser.mjs';

const out = process.argv[2] || 'docs/web_edition.png';
const browser = await launchBrowser();
try {
  const page = await openPage(browser, pageUrl('index.html'), { width: 1520, height: 880 });
  await page.keyboard.press('ArrowDown');
  await page.evaluate(() => window.textConsole.holdCursor(true));
  await page.screenshot({ path: out });
} finally {
  await browser.close();
}
