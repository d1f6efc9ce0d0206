// Runs before the game's main on the page: the stored values' folder is filled from the
// browser's storage (IndexedDB) first, and Module.weighinPersist writes it back.
// A browser that refuses the storage (private mode, no IndexedDB, a quota) makes the folder refuse
// what the game writes, as a disk that refuses it would: the game's store then plays from memory
// and says so with its own lines, and takes changes again if the browser later keeps them.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/weighin-data';
  // r-x for everyone: nothing can be created in the folder.
  var kReadOnlyFolder = 365;  // 0555
  // Emscripten's number for "no space left on the device".
  var kNoSpace = 51;
  FS.mkdir(folder);
  var refuseFolder = function (why) {
    err('stored values: the browser storage cannot be used (' + why + '); playing from memory');
    FS.chmod(folder, kReadOnlyFolder);
  };
  if (typeof indexedDB === 'undefined' || indexedDB === null) {
    refuseFolder('this browser has no IndexedDB');
    return;
  }
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    refuseFolder(e);
    return;
  }
  // A write to a file in the folder is written back as soon as the frame that made it ends, so
  // that a tab closed right after a level keeps the level. While the browser refuses to keep the
  // folder, such writes fail as on a full disk.
  var writesRefused = false, persistSoon = false;
  var write = FS.write;
  FS.write = function (stream) {
    var stored = stream && typeof stream.path === 'string' && stream.path.indexOf(folder + '/') === 0;
    if (stored && writesRefused) throw new FS.ErrnoError(kNoSpace);
    var written = write.apply(this, arguments);
    if (stored && !persistSoon) {
      persistSoon = true;
      setTimeout(function () { persistSoon = false; Module.weighinPersist(); }, 0);
    }
    return written;
  };
  var reading = true, writing = false, again = false;
  Module.weighinPersist = function () {
    if (reading) return;
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) {
        if (!writesRefused) err('stored values: the browser refused to keep them (' + error + '); playing from memory');
        writesRefused = true;
      } else {
        if (writesRefused) out('stored values: the browser keeps them again');
        writesRefused = false;
        if (again) {
          again = false;
          Module.weighinPersist();
        }
      }
    });
  };
  addRunDependency('weighin-stored-values');
  FS.syncfs(true, function (error) {
    if (error) {
      // Nothing was read, and nothing written now could be kept.
      refuseFolder(error);
    } else {
      reading = false;
    }
    removeRunDependency('weighin-stored-values');
  });
});
