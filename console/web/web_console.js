// The page side of the browser console: the screen (page_screen.js draws it), the screen's rows
// as text for review and the live line that says what changed, the keys waiting for the program
// (page_keys.js turns key events into them), the beep, and what the page says and offers when
// the program has ended. The program's frames come through web_device.js.
var WebConsole = (function () {
  'use strict';

  var kNoKey = -2;
  var kBreak = -1;

  var mirrorRows = [], screenHeading, statusLine, spokenLine;
  var glyphs = [];
  var keys = [];
  var wake = null;
  var breakSeen = false;
  var ended = false;
  var screenGeometry;  // cells, their pixels and the cursor's lines, from the device
  var shownCells;
  var audio = null;
  var timing = { frames: 0, firstFrameMs: 0, keyMs: 0, keyToFrameMs: [] };
  var exitCode = null;
  var phrase = '';          // the text at the cursor, as a screen reader has it
  var place = null;         // where the program says the reader is: { kind, title, entry, number, words }
  var frameListeners = [];
  var quiet = false;        // the page is walking to a screen: nothing is said on the way
  var keyTaken = false;     // the program has read a key the reader gave
  var saidSinceWait = false;

  // Keys from the page's own controls (the touch key bar, the on-screen keyboard) come here too;
  // after the end Enter starts the program again, as the end line says.
  function giveKeys(bytes, fromPage) {
    if (ended) {
      var enter = PageCodes.key('enter');
      if (bytes.length === 1 && bytes[0] === enter[0]) restart();
      return;
    }
    if (!fromPage) keyTaken = true;
    for (var i = 0; i < bytes.length; i++) keys.push(bytes[i]);
    if (wake && keys.length > 0) {
      var resume = wake;
      wake = null;
      resume(keys.shift());
    }
  }

  function giveBreak() {
    breakSeen = true;
    keys.length = 0;
    if (wake) {
      var resume = wake;
      wake = null;
      resume(kBreak);
    }
  }

  function restart() {
    location.reload();
  }

  // What the device says of a frame (CP437, lines split by a line feed) goes to the live line;
  // the phrase at the cursor is kept for the page's address.
  function cp437Text(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i++) text += bytes[i] === 10 ? '\n' : glyphs[bytes[i]];
    return text;
  }

  // A screen reader drops what a live line said while the page was loading (Orca does when the
  // load completes), so the first screen is said a moment after the load.
  var kAfterLoadMs = 100;
  // The live line is emptied once it has been said, so that a reader's browse mode does not find
  // it again after the screen text.
  var kSaidMs = 4000;
  var loaded = false;
  var saidWhileLoading = null;
  var lastSaid = '';  // the live line's last words, kept after it is emptied
  var emptying = null;
  function show(text) {
    if (!loaded) {
      saidWhileLoading = text;
      return;
    }
    // Orca drops an announcement equal to the one before it, and Chromium a live line set to the
    // text it holds: a repeat is said with a word more, every other time.
    var words = text === lastSaid ? text + ', again' : text;
    lastSaid = words;
    spokenLine.textContent = words;
    clearTimeout(emptying);
    if (!ended) emptying = setTimeout(function () { spokenLine.textContent = ''; }, kSaidMs);
  }

  function afterLoad() {
    loaded = true;
    if (saidWhileLoading !== null) show(saidWhileLoading);
    saidWhileLoading = null;
  }

  var heldSaid = null;  // what the last frame of a walk said, said when the walk is over
  function say(text) {
    saidSinceWait = true;
    if (quiet) heldSaid = text;
    else show(text);
  }

  function speak(said, atCursor, reported) {
    phrase = cp437Text(atCursor);
    place = reported && {
      kind: reported.kind, title: cp437Text(reported.title), entry: cp437Text(reported.entry),
      number: reported.number, words: cp437Text(reported.words),
    };
    if (place && screenHeading.textContent !== place.title) screenHeading.textContent = place.title;
    if (said.length > 0) say(cp437Text(said));
  }

  // A reader coming back to the field (Tab back, the window again) is told where it is, once the
  // screen reader has said the field; so is one that hears the field again when the page puts
  // the focus back after the load, once. The page's own moves of the focus leave it on no other
  // element, so they are not a coming back.
  var kAfterFocusMs = 300;
  var readerLeft = false;
  var toldAfterLoad = false;
  function sayPlaceAgain() {
    if (!readerLeft && toldAfterLoad) return;
    readerLeft = false;
    setTimeout(function () {
      if (!loaded || ended || quiet || !place || !place.words ||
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

  var kPictureOnly = /^[\s\u2500-\u259f\u25a0\u00b7\u2219\u263a-\u266b\u2190-\u21a8\u2022\u25ac\u25b2-\u25c4\u25cb\u25d8\u25d9\u2302]*$/;
  function pictureOnly(text) {
    return kPictureOnly.test(text);
  }

  function rowText(row) {
    var text = '';
    var columns = screenGeometry.columns;
    for (var column = 0; column < columns; column++)
      text += glyphs[shownCells[(row * columns + column) * 2]];
    return text;
  }

  function showFrame(rgba, cells, firstRow, lastRow, cursorColumn, cursorRow, colour) {
    PageScreen.draw(rgba, firstRow, lastRow, cursorColumn, cursorRow, colour);
    if (firstRow > 0) {
      shownCells.set(HEAPU8.subarray(cells, cells + shownCells.length));
      for (var row = firstRow - 1; row < lastRow; row++) {
        var text = rowText(row);
        if (mirrorRows[row].textContent === text) continue;
        mirrorRows[row].textContent = text;
        // A row of the picture alone (lines, blocks, blanks) says nothing in speech: left out.
        mirrorRows[row].setAttribute('aria-hidden', pictureOnly(text) ? 'true' : 'false');
      }
    }
    var now = performance.now();
    if (timing.frames === 0) timing.firstFrameMs = now;
    if (timing.keyMs) timing.keyToFrameMs.push(now - timing.keyMs);
    timing.keyMs = 0;
    timing.frames++;
    frameListeners.forEach(function (listener) { listener(place); });
  }

  // Whatever the program left in its folder (the form's application file) is offered as a link
  // that saves it under its own name; nothing is saved unless the reader takes it.
  function offerFiles() {
    var offered = [];
    if (typeof FS === 'undefined') return offered;
    FS.readdir(FS.cwd()).forEach(function (name) {
      if (name === '.' || name === '..' || !FS.isFile(FS.stat(name).mode)) return;
      var blob = new Blob([FS.readFile(name)], { type: 'application/octet-stream' });
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.textContent = name;
      offered.push(link);
    });
    return offered;
  }

  // What the page itself has to tell (a new edition is ready): after whatever the status line
  // says, and said once in the live line.
  var notice = '';
  function notify(text) {
    notice = text;
    var line = document.getElementById('status');
    line.append(line.textContent ? ' ' + text : text);
    spokenLine = spokenLine || document.getElementById('spoken');
    say(text);
  }

  function programEnded(code) {
    ended = true;
    exitCode = code;
    var name = document.body.dataset.program;
    var files = offerFiles();
    var ending = name + (code === 0 ? ' has ended' : ' has ended with exit code ' + code);
    statusLine.textContent = ending;
    files.forEach(function (link, i) {
      statusLine.append(i === 0 ? '; its file: ' : ', ', link);
    });
    // Browsers save no file whose name starts with a dot as such: they drop the dot.
    if (files.some(function (link) { return link.download.charAt(0) === '.'; }))
      statusLine.append(' (your browser may save it without its leading dot)');
    statusLine.append('. Press Enter or tap the screen to start it again.');
    if (notice) statusLine.append(' ' + notice);
    // Said after what the last screen brought, in the live line that has been there from the
    // start (a line shown only now would not be heard).
    var told = ending + (files.length > 0 ? '. Its file is a link below the screen: Tab to it' : '') +
      '. Enter starts it again.';
    var before = quiet ? heldSaid : (saidSinceWait ? (loaded ? lastSaid : saidWhileLoading) : '');
    say(before ? before + '\n' + told : told);
    // A click, not a pointer press, so that the tap is over before the page reloads.
    PageScreen.canvas().addEventListener('click', restart);
  }

  function beep() {
    // Made at the first beep, which a key brings about: browsers let a page sound after one.
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (!audio) return;
    var tone = audio.createOscillator();
    var volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 896;  // the BIOS's bell: timer divisor 533h
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.25);
  }

  function start(glyphCodePoints, geometry) {
    screenGeometry = geometry;
    shownCells = new Uint8Array(geometry.columns * geometry.rows * 2);
    for (var byte = 0; byte < 256; byte++)
      glyphs.push(String.fromCodePoint(HEAPU32[(glyphCodePoints >> 2) + byte]));
    PageScreen.start(geometry);
    statusLine = document.getElementById('status');
    spokenLine = document.getElementById('spoken');
    PageCodes.load();
    PageKeys.load();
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
    PageKeys.listen({
      ended: function () { return ended; },
      restart: restart,
      keys: function (bytes, timeStamp) {
        timing.keyMs = timeStamp;
        giveKeys(bytes);
      },
      breakKey: function (timeStamp) {
        timing.keyMs = timeStamp;
        giveBreak();
      },
    });
    document.getElementById('typing').addEventListener('focus', sayPlaceAgain);
    document.addEventListener('focusin', noteLeaving);
    window.addEventListener('blur', noteLeaving);
    if (document.readyState === 'complete') setTimeout(afterLoad, kAfterLoadMs);
    else window.addEventListener('load', function () { setTimeout(afterLoad, kAfterLoadMs); });
  }

  return {
    start: start,
    takeKey: function () {
      if (breakSeen) return kBreak;
      if (keys.length === 0) return kNoKey;
      return keys.shift();
    },
    waitKey: function (wakeUp) {
      saidSinceWait = false;
      wake = wakeUp;
    },
    speak: speak,
    breakRequested: function () { return breakSeen; },
    dropKeys: function () { keys.length = 0; },
    showFrame: showFrame,
    beep: beep,
    programEnded: programEnded,
    giveKeys: giveKeys,
    notify: notify,
    ended: function () { return ended; },
    // The reader has typed into the program and it has not ended: leaving loses the work.
    busy: function () { return keyTaken && !ended; },
    waiting: function () { return wake !== null; },
    onFrame: function (listener) { frameListeners.push(listener); },
    phrase: function () { return phrase; },
    place: function () { return place; },
    setQuiet: setQuiet,
    restart: restart,
    // The PC's bytes of a key the page names (enter, esc, up, pgdn...), from the key tables.
    keyCodes: PageCodes.key,
    // For tests and the benchmark: what the canvas shows, and when.
    cells: function () { return Array.from(shownCells); },
    cursor: PageScreen.cursor,
    holdCursor: PageScreen.holdCursor,
    timing: timing,
    exitCode: function () { return exitCode; },
    keyBytes: PageKeys.bytes,
    keyTaken: PageKeys.taken,
  };
})();
window.textConsole = WebConsole;
