// The page side of the browser console, which the program's device talks to (web_device.js):
// the keys waiting for the program and its wait for the next, its frames and what they say, its
// end, and what the page has to tell. The work is the modules' before it in the page's script:
// the codes (page_codes.js), the keys (page_keys.js), the canvas (page_screen.js), what a screen
// reader has (page_reader.js), the end and its file (page_file.js) and the beep (page_beep.js).
var WebConsole = (function () {
  'use strict';

  var kNoKey = -2;
  var kBreak = -1;

  var keys = [];
  var wake = null;
  var breakSeen = false;
  var ended = false;
  var exitCode = null;
  var keyTaken = false;  // the program has read a key the reader gave
  var timing = { frames: 0, firstFrameMs: 0, keyMs: 0, keyToFrameMs: [] };
  var frameListeners = [];
  var notice = '';

  function restart() {
    location.reload();
  }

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

  function showFrame(rgba, cells, firstRow, lastRow, cursorColumn, cursorRow, colour) {
    PageScreen.draw(rgba, firstRow, lastRow, cursorColumn, cursorRow, colour);
    if (firstRow > 0) PageReader.showRows(HEAPU8.subarray(cells), firstRow, lastRow);
    var now = performance.now();
    if (timing.frames === 0) timing.firstFrameMs = now;
    if (timing.keyMs) timing.keyToFrameMs.push(now - timing.keyMs);
    timing.keyMs = 0;
    timing.frames++;
    var place = PageReader.place();
    frameListeners.forEach(function (listener) { listener(place); });
  }

  // What the page itself has to tell (a new edition is ready): after whatever the status line
  // says, and said once in the live line.
  function notify(text) {
    notice = text;
    var line = document.getElementById('status');
    line.append(line.textContent ? ' ' + text : text);
    PageReader.say(text);
  }

  function programEnded(code) {
    ended = true;
    exitCode = code;
    var told = PageFile.showEnd(document.body.dataset.program, code, notice);
    // Said after what the last screen brought, in the live line that has been there from the
    // start (a line shown only now would not be heard).
    PageReader.sayAfterFrame(told);
    // A click, not a pointer press, so that the tap is over before the page reloads.
    PageScreen.canvas().addEventListener('click', restart);
  }

  function start(glyphCodePoints, geometry) {
    var glyphs = Array.from(HEAPU32.subarray(glyphCodePoints >> 2, (glyphCodePoints >> 2) + 256));
    var hasEnded = function () { return ended; };
    PageScreen.start(geometry);
    PageCodes.load();
    PageKeys.load();
    PageReader.start(glyphs, geometry, hasEnded);
    PageKeys.listen({
      ended: hasEnded,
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
    PageReader.listen();
  }

  return {
    start: start,
    takeKey: function () {
      if (breakSeen) return kBreak;
      if (keys.length === 0) return kNoKey;
      return keys.shift();
    },
    waitKey: function (wakeUp) {
      PageReader.waiting();
      wake = wakeUp;
    },
    speak: PageReader.speak,
    breakRequested: function () { return breakSeen; },
    dropKeys: function () { keys.length = 0; },
    showFrame: showFrame,
    beep: PageBeep.beep,
    programEnded: programEnded,
    giveKeys: giveKeys,
    notify: notify,
    ended: function () { return ended; },
    // The reader has typed into the program and it has not ended: leaving loses the work.
    busy: function () { return keyTaken && !ended; },
    waiting: function () { return wake !== null; },
    onFrame: function (listener) { frameListeners.push(listener); },
    phrase: PageReader.phrase,
    place: PageReader.place,
    setQuiet: PageReader.setQuiet,
    restart: restart,
    // The PC's bytes of a key the page names (enter, esc, up, pgdn...), from the key tables.
    keyCodes: PageCodes.key,
    // For tests and the benchmark: what the canvas shows, and when.
    cells: PageReader.cells,
    cursor: PageScreen.cursor,
    holdCursor: PageScreen.holdCursor,
    timing: timing,
    exitCode: function () { return exitCode; },
    keyBytes: PageKeys.bytes,
    keyTaken: PageKeys.taken,
  };
})();
window.textConsole = WebConsole;
