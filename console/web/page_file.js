// The program's end on the page: the status line says it has ended and how, and offers whatever
// the program left in its folder (the form's application file) as a link that saves it under its
// own name; nothing is saved unless the reader takes it.
var PageFile = (function () {
  'use strict';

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

  // Fills the status line for program's end with exit code, with notice (what the page had to
  // tell, or ''), and gives back what is said of the end.
  function showEnd(program, code, notice) {
    var say = PageCodes.phrase;
    var statusLine = document.getElementById('status');
    var files = offerFiles();
    var ending = program + (code === 0 ? say('ended') : say('endedWithCode') + code);
    statusLine.textContent = ending;
    files.forEach(function (link, i) {
      statusLine.append(i === 0 ? say('itsFile') : say('nextFile'), link);
    });
    // Browsers save no file whose name starts with a dot as such: they drop the dot.
    if (files.some(function (link) { return link.download.charAt(0) === '.'; }))
      statusLine.append(say('dotDropped'));
    statusLine.append(say('startAgain'));
    if (notice) statusLine.append(' ' + notice);
    return ending + (files.length > 0 ? say('fileBelow') : '') + say('enterAgain');
  }

  return { showEnd: showEnd };
})();
