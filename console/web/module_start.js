// Starts the program's module on its way from the page's head, before the body is parsed, laid
// out and painted and before the program's own script has run: the page's script
// (module_source.js) instantiates what this has compiled. Over HTTP(S) it is program.wasm,
// compiled while it downloads. Opened from disk, where browsers fetch no file but do run the
// page's scripts, it is the bytes that program.disk.js holds. The program is the script
// element's data-module.
(function () {
  'use strict';
  var script = document.currentScript;
  var base = new URL(script.dataset.module, script.src).href;

  // Hex digits by their character codes where the engine has no decoder of its own: a substring
  // and a parseInt for each byte took longer than compiling the module. '0'-'9' keep their low
  // four bits, 'a'-'f' and 'A'-'F' add 9.
  function digit(code) {
    return (code & 0xF) + (code >> 6) * 9;
  }

  function bytesOf(text) {
    if (Uint8Array.fromHex) return Uint8Array.fromHex(text);
    var bytes = new Uint8Array(text.length / 2);
    for (var i = 0; i < bytes.length; i++)
      bytes[i] = digit(text.charCodeAt(2 * i)) << 4 | digit(text.charCodeAt(2 * i + 1));
    return bytes;
  }

  function fromDisk() {
    return new Promise(function (resolve, reject) {
      var holder = document.createElement('script');
      holder.src = base + '.disk.js';
      holder.onload = function () {
        var bytes = bytesOf(self.webModuleFromDisk);
        self.webModuleFromDisk = null;  // its text is no longer needed
        resolve(WebAssembly.compile(bytes));
      };
      holder.onerror = reject;
      document.head.append(holder);
    });
  }

  function fromHost() {
    var url = base + '.wasm';
    // As the page's preload asks for it (a plain same-origin request), so that this is answered
    // by what the preload has already fetched.
    var asPreloaded = { mode: 'no-cors', credentials: 'include' };
    return WebAssembly.compileStreaming(fetch(url, asPreloaded)).catch(function () {
      // A host that does not say application/wasm: compiled once it is all there.
      return fetch(url, asPreloaded).then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status);
        return response.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }

  self.webModule = location.protocol === 'file:' ? fromDisk() : fromHost();
})();
