// Runs before the game's main on the page: the stored values' folder is filled from the
// browser's storage (IndexedDB) first, and Module.weighinPersist writes it back. The reading
// starts as soon as this script has run, while the wasm is still arriving and compiling. A browser that
// refuses the storage (private mode, quota) leaves the folder empty: the game plays from a fresh
// store and says so in its log.
Module.preInit = Module.preInit || [];
if (typeof Module.preInit === 'function') Module.preInit = [Module.preInit];
Module.preInit.push(function () {
  var folder = '/weighin-data';
  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    err('stored values: the browser storage cannot be used (' + e + '); playing from memory');
    return;
  }
  var writing = false, again = false, refused = false;
  Module.weighinPersist = function () {
    if (refused) return;
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) {
        refused = true;
        err('stored values: the browser refused to keep them (' + error + '); playing from memory');
      } else if (again) {
        again = false;
        Module.weighinPersist();
      }
    });
  };
  addRunDependency('weighin-stored-values');
  FS.syncfs(true, function (error) {
    if (error) err('stored values: the browser storage cannot be read (' + error + '); playing from a fresh store');
    removeRunDependency('weighin-stored-values');
  });
});
