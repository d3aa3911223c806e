// The program's module, as the page's head has compiled it (module_start.js), instantiated for
// the program's script.
(function () {
  'use strict';
  Module.instantiateWasm = function (imports, receive) {
    self.webModule.then(function (module) {
      return WebAssembly.instantiate(module, imports);
    }).then(function (instance) { receive(instance); }, function (reason) { abort(reason); });
    return {};
  };
})();
