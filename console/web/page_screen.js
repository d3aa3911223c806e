// The screen on the page: the canvas the program's frames are drawn to, and its cursor, which
// blinks as the VGA's did while the page has the keys and holds still otherwise.
var PageScreen = (function () {
  'use strict';

  var kCursorPhaseMs = 8000 / 70;  // eight frames on, eight off, at the VGA's 70 Hz
  var steadyCursor = window.matchMedia('(prefers-reduced-motion: reduce)');

  var canvas, context, screenImage;
  var geometry;  // cells, their pixels and the cursor's lines, from the device
  var cursor = { column: 0, row: 0, colour: '', drawn: false, held: null };

  // The top left of the cursor's lines in the cell at (column, row).
  function cursorPlace(column, row) {
    return [(column - 1) * geometry.cellWidth,
            (row - 1) * geometry.cellHeight + geometry.cursorFirstLine];
  }

  function eraseCursor() {
    if (!cursor.drawn) return;
    var at = cursorPlace(cursor.column, cursor.row);
    context.putImageData(screenImage, 0, 0, at[0], at[1], geometry.cellWidth,
                         geometry.cursorLines);
    cursor.drawn = false;
  }

  // Blinking only while the page has the keys: the blink says where they go.
  function hasKeys() {
    return document.hasFocus() && document.activeElement === document.getElementById('typing');
  }

  function cursorOn() {
    if (cursor.held !== null) return cursor.held;
    if (steadyCursor.matches || !hasKeys()) return true;
    return Math.floor(performance.now() / kCursorPhaseMs) % 2 === 0;
  }

  function drawCursor() {
    var on = cursorOn() && cursor.colour !== '';
    if (on === cursor.drawn) return;
    if (!on) return eraseCursor();
    var at = cursorPlace(cursor.column, cursor.row);
    context.fillStyle = cursor.colour;
    context.fillRect(at[0], at[1], geometry.cellWidth, geometry.cursorLines);
    cursor.drawn = true;
  }

  // The frame's rows firstRow..lastRow (from 1; 0: none) from the pixels at rgba in the module's
  // memory, and the cursor at (column, row) in colour (0xBBGGRR; 0: none).
  function draw(rgba, firstRow, lastRow, column, row, colour) {
    var cellHeight = geometry.cellHeight;
    if (!screenImage) {
      screenImage = new ImageData(
        new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4), canvas.width);
    }
    eraseCursor();
    if (firstRow > 0) {
      context.putImageData(screenImage, 0, 0, 0, (firstRow - 1) * cellHeight, canvas.width,
                           (lastRow - firstRow + 1) * cellHeight);
    }
    cursor.column = column;
    cursor.row = row;
    cursor.colour = colour === 0 ? '' :
      'rgb(' + (colour & 255) + ',' + ((colour >>> 8) & 255) + ',' + ((colour >>> 16) & 255) + ')';
    drawCursor();
  }

  function start(screenGeometry) {
    geometry = screenGeometry;
    canvas = document.getElementById('screen');
    // The markup gives the canvas the screen's size already; a new size would clear it.
    var width = geometry.columns * geometry.cellWidth, height = geometry.rows * geometry.cellHeight;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      window.dispatchEvent(new Event('resize'));  // the page fits the screen's new size
    }
    context = canvas.getContext('2d');
    setInterval(drawCursor, kCursorPhaseMs / 2);
    // The keys gone or back: the cursor steady, or blinking again, at once. Drawn in the event
    // itself (the focus is already where it goes), and again after it for a blur that leaves
    // the focus nowhere: a timer alone can run after a reader, or a test, has looked.
    ['focusin', 'focusout'].forEach(function (type) {
      document.addEventListener(type, function () {
        drawCursor();
        setTimeout(drawCursor);
      });
    });
    window.addEventListener('blur', drawCursor);
  }

  return {
    start: start,
    draw: draw,
    canvas: function () { return canvas; },
    cursor: function () { return { column: cursor.column, row: cursor.row }; },
    // Holds the cursor on (true) or off (false), or lets it blink again (null).
    holdCursor: function (state) { cursor.held = state; drawCursor(); },
  };
})();
