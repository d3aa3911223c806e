// Where the program's module comes from. Over HTTP(S) it is program.wasm, fetched and compiled
// while it downloads from the first line of the script on, so that the rest of the script and
// the page's first layout do not wait in front of it. Opened from disk, where browsers fetch no
// file but do run the page's scripts, it is the bytes that program.disk.js holds.
(function () {
  'use strict';
  var script = document.currentScript.src;
  var compiled;

  // Hex digits by their character codes: a substring and a parseInt for each byte took longer
  // than compiling the module. '0'-'9' keep their low four bits, 'a'-'f' and 'A'-'F' add 9.
  function digit(code) {
    return (code & 0xF) + (code >> 6) * 9;
  }

  function bytesOf(text) {
    var bytes = new Uint8Array(text.length / 2);
    for (var i = 0; i < bytes.length; i++)
      bytes[i] = digit(text.charCodeAt(2 * i)) << 4 | digit(text.charCodeAt(2 * i + 1));
    return bytes;
  }

  if (location.protocol === 'file:') {
    compiled = new Promise(function (resolve, reject) {
      var holder = document.createElement('script');
      holder.src = script.replace(/\.js$/, '.disk.js');
      holder.onload = function () {
        var bytes = bytesOf(self.webModuleFromDisk);
        self.webModuleFromDisk = null;  // its text is no longer needed
        resolve(WebAssembly.compile(bytes));
      };
      holder.onerror = reject;
      document.head.append(holder);
    });
  } else {
    var url = script.replace(/\.js$/, '.wasm');
    // As the page's preload asks for it (a plain same-origin request), so that this is answered
    // by what the preload has already fetched.
    var asPreloaded = { mode: 'no-cors', credentials: 'include' };
    compiled = WebAssembly.compileStreaming(fetch(url, asPreloaded))
      .catch(function () {
        // A host that does not say application/wasm: compiled once it is all there.
        return fetch(url, asPreloaded).then(function (response) {
          if (!response.ok) throw new Error(url + ': ' + response.status);
          return response.arrayBuffer();
        }).then(function (bytes) { return WebAssembly.compile(bytes); });
      });
  }

  Module.instantiateWasm = function (imports, receive) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports);
    }).then(function (instance) { receive(instance); }, function (reason) { abort(reason); });
    return {};
  };
})();
