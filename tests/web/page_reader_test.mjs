// The page's reader module under node (fake_page.mjs): the screen's rows as text for review, the
// live line (held until the load is over, a repeat said with a word more, emptied once said,
// nothing said on a walk), and the place said again to a reader who comes back to the keys.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage } from './fake_page.mjs';

const kGeometry = { columns: 80, rows: 25 };
// Code page 437's glyphs for the bytes the tests use, the rest as themselves.
const kGlyphs = Array.from({ length: 256 }, (_, byte) =>
  ({ 0: 0x20, 0xb0: 0x2591, 0xc4: 0x2500, 0x82: 0xe9 }[byte] ?? byte));
const bytes = (text) => Array.from(text, (c) => ({ '\u2591': 0xb0, '\u2500': 0xc4, '\u00e9': 0x82 }[c] ?? c.charCodeAt(0)));

function started({ loaded = true } = {}) {
  const page = new FakePage();
  if (!loaded) page.document.readyState = 'loading';
  const { PageCodes, PageReader } = page.load('page_codes.js', 'page_reader.js');
  PageCodes.load();
  page.ended = false;
  PageReader.start(kGlyphs, kGeometry, () => page.ended);
  PageReader.listen();
  page.typing.focus();
  page.advance(100);
  page.reader = PageReader;
  return page;
}

function place(kind, title, entry, words) {
  return { kind, title: bytes(title), entry: bytes(entry), number: 2, words: bytes(words) };
}

// The screen's cells with rows of these texts from the top, the rest blank.
function cells(rows) {
  const out = new Uint8Array(80 * 25 * 2);
  rows.forEach((text, row) => bytes(text).forEach((byte, column) => { out[(row * 80 + column) * 2] = byte; }));
  return out;
}

describe('the page\'s reader', () => {
  it('gives the rows that changed as text, a row of the picture alone hidden from speech', () => {
    const page = started();
    const rows = page.mirror.childNodes;
    assert.equal(rows.length, 25);
    page.reader.showRows(cells(['\u2500\u2500 Caf\u00e9 \u2500\u2500', '\u2591\u2591\u2591', 'x']), 1, 2);
    assert.equal(rows[0].textContent, `\u2500\u2500 Caf\u00e9 \u2500\u2500${' '.repeat(70)}`);
    assert.equal(rows[0].getAttribute('aria-hidden'), 'false');
    assert.equal(rows[1].getAttribute('aria-hidden'), 'true');
    assert.equal(rows[2].textContent, '', 'a row the frame left alone');
    assert.equal(page.reader.cells()[160 * 2], 'x'.charCodeAt(0), 'every cell kept');
  });

  it('says what the program says, names the screen, and keeps the place and phrase', () => {
    const page = started();
    page.reader.speak(bytes('Main menu\nNews'), bytes('News'), place('menu', 'Main menu', '\u2500News', 'News, 2 of 4'));
    assert.equal(page.spoken.textContent, 'Main menu\nNews');
    assert.equal(page.reader.phrase(), 'News');
    assert.deepEqual({ ...page.reader.place() },
                     { kind: 'menu', title: 'Main menu', entry: '\u2500News', number: 2, words: 'News, 2 of 4' });
    const heading = page.mirror.parent.childNodes[0];
    assert.equal(heading.tagName, 'H2');
    assert.equal(heading.textContent, 'Main menu');
    page.reader.speak([], bytes(''), null);
    assert.equal(page.reader.place(), null);
    assert.equal(page.spoken.textContent, 'Main menu\nNews', 'a frame that says nothing');
  });

  it('says a repeat with a word more, every other time, and empties the line once said', () => {
    const page = started();
    const heard = ['end', 'end', 'end', 'top'].map((words) => {
      page.reader.say(words);
      return page.spoken.textContent;
    });
    assert.deepEqual(heard, ['end', 'end, again', 'end', 'top']);
    page.advance(3999);
    assert.equal(page.spoken.textContent, 'top');
    page.advance(1);
    assert.equal(page.spoken.textContent, '');
    page.reader.say('top');
    assert.equal(page.spoken.textContent, 'top, again', 'a repeat after the line was emptied');
    page.ended = true;
    page.reader.say('the end');
    page.advance(10000);
    assert.equal(page.spoken.textContent, 'the end', 'the last words stay');
  });

  it('holds what is said before the load until a moment after it', () => {
    const page = started({ loaded: false });
    page.reader.say('first screen');
    page.reader.say('second screen');
    assert.equal(page.spoken.textContent, '');
    page.window.dispatchEvent({ type: 'load' });
    page.advance(99);
    assert.equal(page.spoken.textContent, '');
    page.advance(1);
    assert.equal(page.spoken.textContent, 'second screen');
  });

  it('says nothing on a walk, and then what its last step brought', () => {
    const page = started();
    page.reader.setQuiet(true);
    page.reader.say('News');
    page.reader.say('Reviews');
    assert.equal(page.spoken.textContent, '');
    page.reader.setQuiet(false);
    assert.equal(page.spoken.textContent, 'Reviews');
    page.reader.setQuiet(true);
    page.reader.setQuiet(false);
    assert.equal(page.spoken.textContent, 'Reviews', 'a walk of no step says nothing');
  });

  it('says words after what the frame since the last wait said, with it', () => {
    const page = started();
    page.reader.say('Saved');
    page.reader.sayAfterFrame('ended');
    assert.equal(page.spoken.textContent, 'Saved\nended');
    page.reader.waiting();
    page.reader.sayAfterFrame('over');
    assert.equal(page.spoken.textContent, 'over');
  });

  it('tells a reader who comes back to the keys where they are, once the field is said', () => {
    const page = started();
    page.reader.speak([], [], place('menu', 'Main menu', 'Credits', 'Main menu: Credits, 4 of 4'));
    page.advance(300);
    assert.equal(page.spoken.textContent, 'Main menu: Credits, 4 of 4', 'the focus put back after the load');
    page.advance(5000);
    // The page's own moves of the focus leave it nowhere else: no coming back, nothing said.
    page.typing.dispatchEvent({ type: 'focus' });
    page.advance(300);
    assert.equal(page.spoken.textContent, '');
    page.typing.focus();
    page.shape.focus();
    page.typing.focus();
    page.advance(299);
    assert.equal(page.spoken.textContent, '');
    page.advance(1);
    assert.equal(page.spoken.textContent, 'Main menu: Credits, 4 of 4, again');
    // Gone again before the moment is over: nothing said.
    page.advance(5000);
    page.shape.focus();
    page.typing.focus();
    page.shape.focus();
    page.advance(300);
    assert.equal(page.spoken.textContent, '');
  });
});
