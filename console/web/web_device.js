// The functions web_device.cpp imports, passed on to the page's console (web_console.js).
// A key wait suspends the program through Asyncify, so it is named in ASYNCIFY_IMPORTS.
mergeInto(LibraryManager.library, {
  web_device_start: function (glyphCodePoints, columns, rows, cellWidth, cellHeight,
                              cursorFirstLine, cursorLines) {
    WebConsole.start(glyphCodePoints, {
      columns: columns, rows: rows, cellWidth: cellWidth, cellHeight: cellHeight,
      cursorFirstLine: cursorFirstLine, cursorLines: cursorLines,
    });
  },
  web_take_key: function () {
    return WebConsole.takeKey();
  },
  web_wait_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      WebConsole.waitKey(wakeUp);
    });
  },
  web_break_requested: function () {
    return WebConsole.breakRequested() ? 1 : 0;
  },
  web_drop_keys: function () {
    WebConsole.dropKeys();
  },
  web_show_frame: function (rgba, cells, firstRow, lastRow, cursorColumn, cursorRow, colour) {
    WebConsole.showFrame(rgba, cells, firstRow, lastRow, cursorColumn, cursorRow, colour);
  },
  web_speak: function (said, saidLength, phrase, phraseLength, placeWords, placeWordsLength,
                      placeKind, title, titleLength, entry, entryLength, number) {
    var place = !placeKind ? null : {
      kind: UTF8ToString(placeKind),
      title: HEAPU8.subarray(title, title + titleLength),
      entry: HEAPU8.subarray(entry, entry + entryLength),
      number: number,
      words: HEAPU8.subarray(placeWords, placeWords + placeWordsLength),
    };
    WebConsole.speak(HEAPU8.subarray(said, said + saidLength),
                     HEAPU8.subarray(phrase, phrase + phraseLength), place);
  },
  web_beep: function () {
    WebConsole.beep();
  },
  web_calendar_date: function () {
    var now = new Date();
    return (now.getFullYear() << 16) | ((now.getMonth() + 1) << 8) | now.getDate();
  },
  // The program has ended: it stays suspended for good, its last screen on the page.
  web_program_ended: function (exitCode) {
    return Asyncify.handleSleep(function () {
      WebConsole.programEnded(exitCode);
    });
  },
});
