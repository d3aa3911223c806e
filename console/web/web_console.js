// The page side of the browser console: the canvas and its blinking cursor, the text mirror for
// screen readers, key events turned into PC key codes, the beep, and what the page says and
// offers when the program has ended. The program's frames come through web_device.js.
var WebConsole = (function () {
  'use strict';

  var kNoKey = -2;
  var kBreak = -1;
  var kCursorPhaseMs = 8000 / 70;  // eight frames on, eight off, at the VGA's 70 Hz

  // Keys that give 0 and then a scan code.
  var kScanCodes = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    F11: 133, F12: 134,
  };
  var kControlKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  var kShiftTabScan = 15;
  // Alt+letter gives 0 and the letter key's scan code: the rows of the keyboard from Q, A, Z.
  var kLetterRows = [['QWERTYUIOP', 16], ['ASDFGHJKL', 30], ['ZXCVBNM', 44]];
  var kModifiers = { Shift: 1, Control: 1, Alt: 1, AltGraph: 1, CapsLock: 1, NumLock: 1 };

  var canvas, context, screenImage, mirrorRows = [], statusLine;
  var glyphs = [];
  var keys = [];
  var wake = null;
  var breakSeen = false;
  var ended = false;
  var cursor = { column: 0, row: 0, colour: '', drawn: false, held: null };
  var screenGeometry;  // cells, their pixels and the cursor's lines, from the device
  var shownCells;
  var audio = null;
  var timing = { frames: 0, firstFrameMs: 0, keyMs: 0, keyToFrameMs: [] };
  var exitCode = null;

  function letterScanCode(letter) {
    for (var i = 0; i < kLetterRows.length; i++) {
      var at = kLetterRows[i][0].indexOf(letter);
      if (at >= 0) return kLetterRows[i][1] + at;
    }
    return -1;
  }

  // The PC key bytes for a key event: an array, 'break', or null for a key the program
  // does not read.
  function pcBytes(event) {
    var key = event.key;
    var ctrl = event.ctrlKey, alt = event.altKey;
    if (event.metaKey) return null;
    if (ctrl && (event.code === 'Pause' || key === 'Pause' || key === 'Cancel' ||
                 key === '\\' || event.code === 'Backslash')) return 'break';
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    var chars = Array.from(key);
    if (chars.length === 1 && (altGraph || (!ctrl && !alt))) {
      var byte = Module._WebUnicodeToCp437(chars[0].codePointAt(0));
      return byte > 0 ? [byte] : [];
    }
    if (key in kScanCodes) return [0, kScanCodes[key]];
    if (key === 'Tab' && event.shiftKey) return [0, kShiftTabScan];
    if (key in kControlKeys) return [kControlKeys[key]];
    var letter = /^Key([A-Z])$/.exec(event.code);
    if (ctrl && !alt) {
      var typed = /^[a-z]$/i.test(key) ? key.toUpperCase() : letter && letter[1];
      if (typed) return [typed.charCodeAt(0) - 64];
    }
    if (alt && !ctrl && letter) return [0, letterScanCode(letter[1])];
    return null;
  }

  // Keys from the page's own controls (the touch key bar, the on-screen keyboard) come here too;
  // after the end typing starts the program again, as a key does.
  function giveKeys(bytes) {
    if (ended) return restart();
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

  function onKeyDown(event) {
    if (ended) {
      if (event.metaKey || event.key in kModifiers) return;
      event.preventDefault();
      if (!event.repeat) restart();
      return;
    }
    var bytes = pcBytes(event);
    if (bytes === null) {
      if (event.key in kModifiers) event.preventDefault();  // Alt alone would open a menu
      return;
    }
    event.preventDefault();
    timing.keyMs = event.timeStamp;
    if (bytes === 'break') giveBreak();
    else giveKeys(bytes);
  }

  // The top left of the cursor's lines in the cell at (column, row).
  function cursorPlace(column, row) {
    return [(column - 1) * screenGeometry.cellWidth, (row - 1) * screenGeometry.cellHeight +
            screenGeometry.cursorFirstLine];
  }

  function eraseCursor() {
    if (!cursor.drawn) return;
    var at = cursorPlace(cursor.column, cursor.row);
    context.putImageData(screenImage, 0, 0, at[0], at[1], screenGeometry.cellWidth,
                         screenGeometry.cursorLines);
    cursor.drawn = false;
  }

  function cursorOn() {
    if (cursor.held !== null) return cursor.held;
    return Math.floor(performance.now() / kCursorPhaseMs) % 2 === 0;
  }

  function drawCursor() {
    var on = cursorOn() && cursor.colour !== '';
    if (on === cursor.drawn) return;
    if (!on) return eraseCursor();
    var at = cursorPlace(cursor.column, cursor.row);
    context.fillStyle = cursor.colour;
    context.fillRect(at[0], at[1], screenGeometry.cellWidth, screenGeometry.cursorLines);
    cursor.drawn = true;
  }

  function rowText(row) {
    var text = '';
    var columns = screenGeometry.columns;
    for (var column = 0; column < columns; column++)
      text += glyphs[shownCells[(row * columns + column) * 2]];
    return text;
  }

  function showFrame(rgba, cells, firstRow, lastRow, cursorColumn, cursorRow, colour) {
    var cellHeight = screenGeometry.cellHeight;
    if (!screenImage) {
      screenImage = new ImageData(
        new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4), canvas.width);
    }
    eraseCursor();
    if (firstRow > 0) {
      context.putImageData(screenImage, 0, 0, 0, (firstRow - 1) * cellHeight, canvas.width,
                           (lastRow - firstRow + 1) * cellHeight);
      shownCells.set(HEAPU8.subarray(cells, cells + shownCells.length));
      for (var row = firstRow - 1; row < lastRow; row++) {
        var text = rowText(row);
        if (mirrorRows[row].textContent !== text) mirrorRows[row].textContent = text;
      }
    }
    cursor.column = cursorColumn;
    cursor.row = cursorRow;
    cursor.colour = colour === 0 ? '' :
      'rgb(' + (colour & 255) + ',' + ((colour >>> 8) & 255) + ',' + ((colour >>> 16) & 255) + ')';
    drawCursor();
    var now = performance.now();
    if (timing.frames === 0) timing.firstFrameMs = now;
    if (timing.keyMs) timing.keyToFrameMs.push(now - timing.keyMs);
    timing.keyMs = 0;
    timing.frames++;
  }

  // Whatever the program left in its folder (the form's application file) goes to the reader
  // as a download under its own name.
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

  function programEnded(code) {
    ended = true;
    exitCode = code;
    var name = document.body.dataset.program;
    var files = offerFiles();
    statusLine.textContent = name + (code === 0 ? ' has ended' : ' has ended with exit code ' + code);
    files.forEach(function (link, i) {
      statusLine.append(i === 0 ? '; its file: ' : ', ', link);
    });
    // Browsers save no file whose name starts with a dot as such: they drop the dot.
    if (files.some(function (link) { return link.download.charAt(0) === '.'; }))
      statusLine.append(' (your browser may save it without its leading dot)');
    statusLine.append('. Press a key or tap the screen to start it again.');
    files.forEach(function (link) { link.click(); });
    // A click, not a pointer press, so that the tap is over before the page reloads.
    canvas.addEventListener('click', restart);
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
    canvas = document.getElementById('screen');
    canvas.width = geometry.columns * geometry.cellWidth;
    canvas.height = geometry.rows * geometry.cellHeight;
    window.dispatchEvent(new Event('resize'));  // the page fits the screen's new size
    context = canvas.getContext('2d');
    statusLine = document.getElementById('status');
    var mirror = document.getElementById('mirror');
    for (var row = 0; row < geometry.rows; row++) {
      mirrorRows.push(document.createElement('div'));
      mirror.append(mirrorRows[row]);
    }
    window.addEventListener('keydown', onKeyDown, true);
    setInterval(drawCursor, kCursorPhaseMs / 2);
  }

  return {
    start: start,
    takeKey: function () {
      if (breakSeen) return kBreak;
      return keys.length > 0 ? keys.shift() : kNoKey;
    },
    waitKey: function (wakeUp) { wake = wakeUp; },
    breakRequested: function () { return breakSeen; },
    dropKeys: function () { keys.length = 0; },
    showFrame: showFrame,
    beep: beep,
    programEnded: programEnded,
    giveKeys: giveKeys,
    ended: function () { return ended; },
    restart: restart,
    // For tests and the benchmark: what the canvas shows, and when.
    cells: function () { return Array.from(shownCells); },
    cursor: function () { return { column: cursor.column, row: cursor.row }; },
    holdCursor: function (state) { cursor.held = state; drawCursor(); },
    timing: timing,
    exitCode: function () { return exitCode; },
  };
})();
window.textConsole = WebConsole;
