// Where the program's module comes from. Over HTTP(S) it is program.wasm, compiled while it
// downloads (the loader's own streaming). Opened from disk, where browsers fetch no file but do
// run the page's scripts, it is the bytes that program.disk.js holds.
(function () {
  'use strict';
  if (location.protocol !== 'file:') return;
  var script = document.currentScript.src.replace(/\.js$/, '.disk.js');

  function bytesOf(text) {
    var bytes = new Uint8Array(text.length / 2);
    for (var i = 0; i < bytes.length; i++) bytes[i] = parseInt(text.substr(i * 2, 2), 16);
    return bytes;
  }

  Module.instantiateWasm = function (imports, receive) {
    var holder = document.createElement('script');
    holder.src = script;
    holder.onload = function () {
      WebAssembly.instantiate(bytesOf(self.webModuleFromDisk), imports).then(function (result) {
        self.webModuleFromDisk = null;  // its text is no longer needed
        receive(result.instance);
      });
    };
    document.head.append(holder);
    return {};
  };
})();
