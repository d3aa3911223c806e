// The page's screen module under node (fake_page.mjs): the frame's changed rows and the cursor
// drawn where and as the device says, and the cursor's blink only while the page has the keys.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage } from './fake_page.mjs';

const kGeometry = { columns: 80, rows: 25, cellWidth: 9, cellHeight: 16, cursorFirstLine: 13,
                    cursorLines: 2 };
const kPhaseMs = 8000 / 70;
const kReducedMotion = '(prefers-reduced-motion: reduce)';

function started(options) {
  const page = new FakePage(options);
  const { PageScreen } = page.load('page_screen.js');
  PageScreen.start(kGeometry);
  page.screen = PageScreen;
  page.typing.focus();
  page.canvas.drawn = [];
  return page;
}

// What was drawn since the last look.
function drawn(page) {
  const out = page.canvas.drawn;
  page.canvas.drawn = [];
  return out;
}

describe('the page\'s screen', () => {
  it('draws the rows that changed, then the cursor in its cell and colour', () => {
    const page = started();
    page.screen.draw(0, 2, 3, 3, 2, 0x3020aa);
    assert.deepEqual(drawn(page), [
      { put: [0, 16, 720, 32] },
      { fill: [18, 29, 9, 2], style: 'rgb(170,32,48)' },
    ]);
    assert.deepEqual({ ...page.screen.cursor() }, { column: 3, row: 2 });
    // A frame with no row changed moves the cursor: the old one erased from the frame's pixels.
    page.screen.draw(0, 0, 0, 80, 25, 0x0000ff);
    assert.deepEqual(drawn(page), [
      { put: [18, 29, 9, 2] },
      { fill: [711, 397, 9, 2], style: 'rgb(255,0,0)' },
    ]);
    // No colour: no cursor (a hidden one), and the one shown is erased.
    page.screen.draw(0, 0, 0, 1, 1, 0);
    assert.deepEqual(drawn(page), [{ put: [711, 397, 9, 2] }]);
  });

  it('blinks the cursor while the page has the keys, and holds it on otherwise', () => {
    const page = started();
    page.screen.draw(0, 0, 0, 1, 1, 0xffffff);
    drawn(page);
    page.advance(kPhaseMs);
    assert.deepEqual(drawn(page), [{ put: [0, 13, 9, 2] }], 'off for a phase');
    page.advance(kPhaseMs);
    assert.equal(drawn(page).length, 1, 'on again');
    page.advance(kPhaseMs);
    assert.equal(drawn(page).length, 1, 'off again');
    // The keys gone to a control: on at once, in the focus event itself, and it stays on.
    page.shape.focus();
    assert.deepEqual(drawn(page).map((step) => Object.keys(step)[0]), ['fill']);
    page.advance(kPhaseMs * 4);
    assert.deepEqual(drawn(page), []);
    // Back on the field, the blink goes on; a window without the focus holds it on too.
    page.typing.focus();
    page.advance(kPhaseMs * 2);
    assert.ok(drawn(page).length > 0, 'blinking again');
    page.windowFocused = false;
    page.window.dispatchEvent({ type: 'blur' });
    page.advance(kPhaseMs * 4);
    const steps = drawn(page);
    assert.ok(steps.length <= 1 && steps.every((step) => step.fill), JSON.stringify(steps));
  });

  it('holds the cursor still where motion is reduced, and as a test asks', () => {
    const page = started({ media: { [kReducedMotion]: true } });
    page.screen.draw(0, 0, 0, 1, 1, 0xffffff);
    drawn(page);
    page.advance(kPhaseMs * 5);
    assert.deepEqual(drawn(page), []);
    page.screen.holdCursor(false);
    assert.deepEqual(drawn(page), [{ put: [0, 13, 9, 2] }]);
    page.screen.holdCursor(null);
    assert.equal(drawn(page)[0].style, 'rgb(255,255,255)');
  });

  it('keeps the canvas the markup sized, and sizes another to the screen', () => {
    const page = new FakePage();
    const resizes = [];
    page.window.addEventListener('resize', () => resizes.push([page.canvas.width, page.canvas.height]));
    page.load('page_screen.js').PageScreen.start(kGeometry);
    assert.deepEqual(resizes, []);
    const other = new FakePage();
    other.canvas.width = 300;
    other.window.addEventListener('resize', () => resizes.push([other.canvas.width, other.canvas.height]));
    other.load('page_screen.js').PageScreen.start({ ...kGeometry, cellHeight: 14, rows: 50 });
    assert.deepEqual(resizes, [[720, 700]]);
  });
});
