// What a screen reader has of the screen: its rows as text for review, under the screen's name
// as a heading; the live line that says what changed, what the program said of the frame; the
// phrase at the cursor and the place the program reports; and the place said again to a reader
// who comes back to the keys.
var PageReader = (function () {
  'use strict';

  // A screen reader drops what a live line said while the page was loading (Orca does when the
  // load completes), so the first screen is said a moment after the load.
  var kAfterLoadMs = 100;
  // The live line is emptied once it has been said, so that a reader's browse mode does not find
  // it again after the screen text.
  var kSaidMs = 4000;
  // A reader back at the field waits this long for the screen reader to have said the field.
  var kAfterFocusMs = 300;
  var kPictureOnly = /^[\s\u2500-\u259f\u25a0\u00b7\u2219\u263a-\u266b\u2190-\u21a8\u2022\u25ac\u25b2-\u25c4\u25cb\u25d8\u25d9\u2302]*$/;

  var glyphs = [];
  var columns = 0;
  var shownCells = new Uint8Array(0);
  var mirrorRows = [], screenHeading, spokenLine;
  var programEnded = function () { return false; };

  var phrase = '';          // the text at the cursor, as a screen reader has it
  var place = null;         // where the program says the reader is: { kind, title, entry, number, words }
  var quiet = false;        // the page is walking to a screen: nothing is said on the way
  var saidSinceWait = false;
  var loaded = false;
  var saidWhileLoading = null;
  var lastSaid = '';        // the live line's last words, kept after it is emptied
  var emptying = null;
  var heldSaid = null;      // what the last frame of a walk said, said when the walk is over
  var readerLeft = false;
  var toldAfterLoad = false;

  // Text from the device (CP437, lines split by a line feed).
  function text(bytes) {
    var out = '';
    for (var i = 0; i < bytes.length; i++) out += bytes[i] === 10 ? '\n' : glyphs[bytes[i]];
    return out;
  }

  function rowText(row) {
    var out = '';
    for (var column = 0; column < columns; column++)
      out += glyphs[shownCells[(row * columns + column) * 2]];
    return out;
  }

  // The cells (character and attribute bytes) of the frame whose rows firstRow..lastRow (from
  // 1) changed: those rows' text for review.
  function showRows(cells, firstRow, lastRow) {
    shownCells.set(cells.subarray(0, shownCells.length));
    for (var row = firstRow - 1; row < lastRow; row++) {
      var line = rowText(row);
      if (mirrorRows[row].textContent === line) continue;
      mirrorRows[row].textContent = line;
      // A row of the picture alone (lines, blocks, blanks) says nothing in speech: left out.
      mirrorRows[row].setAttribute('aria-hidden', kPictureOnly.test(line) ? 'true' : 'false');
    }
  }

  function show(words) {
    if (!loaded) {
      saidWhileLoading = words;
      return;
    }
    // Orca drops an announcement equal to the one before it, and Chromium a live line set to the
    // text it holds: a repeat is said with a word more, every other time.
    var said = words === lastSaid ? words + PageCodes.phrase('again') : words;
    lastSaid = said;
    spokenLine = spokenLine || document.getElementById('spoken');  // a notice before the start
    spokenLine.textContent = said;
    clearTimeout(emptying);
    if (!programEnded()) emptying = setTimeout(function () { spokenLine.textContent = ''; }, kSaidMs);
  }

  function afterLoad() {
    loaded = true;
    if (saidWhileLoading !== null) show(saidWhileLoading);
    saidWhileLoading = null;
  }

  function say(words) {
    saidSinceWait = true;
    if (quiet) heldSaid = words;
    else show(words);
  }

  // What the program says of the frame it shows, the text at its cursor and where it says the
  // reader is (or null), all in CP437.
  function speak(said, atCursor, reported) {
    phrase = text(atCursor);
    place = reported && {
      kind: reported.kind, title: text(reported.title), entry: text(reported.entry),
      number: reported.number, words: text(reported.words),
    };
    if (place && screenHeading.textContent !== place.title) screenHeading.textContent = place.title;
    if (said.length > 0) say(text(said));
  }

  // Words said after whatever the last frame since the program's last wait said, with it, so
  // that the one does not cut the other off.
  function sayAfterFrame(words) {
    var before = quiet ? heldSaid : (saidSinceWait ? (loaded ? lastSaid : saidWhileLoading) : '');
    say(before ? before + '\n' + words : words);
  }

  // A reader coming back to the field (Tab back, the window again) is told where it is, once the
  // screen reader has said the field; so is one that hears the field again when the page puts
  // the focus back after the load, once. The page's own moves of the focus leave it on no other
  // element, so they are not a coming back.
  function sayPlaceAgain() {
    if (!readerLeft && toldAfterLoad) return;
    readerLeft = false;
    setTimeout(function () {
      if (!loaded || programEnded() || quiet || !place || !place.words ||
          document.activeElement !== document.getElementById('typing')) return;
      toldAfterLoad = true;
      show(place.words);
    }, kAfterFocusMs);
  }

  function noteLeaving(event) {
    if (event.type === 'blur' || event.target !== document.getElementById('typing'))
      readerLeft = true;
  }

  function setQuiet(state) {
    quiet = state;
    if (!quiet && heldSaid !== null) show(heldSaid);
    heldSaid = null;
  }

  // glyphCodePoints: the character of each CP437 byte; ended(): whether the program has ended.
  function start(glyphCodePoints, geometry, ended) {
    glyphs = glyphCodePoints.map(function (point) { return String.fromCodePoint(point); });
    columns = geometry.columns;
    shownCells = new Uint8Array(geometry.columns * geometry.rows * 2);
    programEnded = ended;
    spokenLine = document.getElementById('spoken');
    // The rows for review are a list under the screen's name as a heading, so that a reader's
    // browse mode can go to them by either.
    var mirror = document.getElementById('mirror');
    mirror.setAttribute('role', 'list');
    screenHeading = document.createElement('h2');
    mirror.before(screenHeading);
    for (var row = 0; row < geometry.rows; row++) {
      mirrorRows.push(document.createElement('div'));
      mirrorRows[row].setAttribute('role', 'listitem');
      mirror.append(mirrorRows[row]);
    }
  }

  // After the keys' own listeners, as the page has always added them.
  function listen() {
    document.getElementById('typing').addEventListener('focus', sayPlaceAgain);
    document.addEventListener('focusin', noteLeaving);
    window.addEventListener('blur', noteLeaving);
    if (document.readyState === 'complete') setTimeout(afterLoad, kAfterLoadMs);
    else window.addEventListener('load', function () { setTimeout(afterLoad, kAfterLoadMs); });
  }

  return {
    start: start,
    listen: listen,
    showRows: showRows,
    speak: speak,
    say: say,
    sayAfterFrame: sayAfterFrame,
    setQuiet: setQuiet,
    // The program is about to wait for a key: what it says next belongs to the next frame.
    waiting: function () { saidSinceWait = false; },
    phrase: function () { return phrase; },
    place: function () { return place; },
    cells: function () { return Array.from(shownCells); },
  };
})();
