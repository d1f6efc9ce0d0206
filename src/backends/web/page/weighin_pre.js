// Runs before the game's main on the page: the data file is put in place, the stored values'
// folder is filled from the browser's storage (IndexedDB) first, and Module.weighinPersist writes
// it back.
// A browser that refuses the storage (private mode, no IndexedDB, a quota) makes the folder refuse
// what the game writes, as a disk that refuses it would: the game's store then plays from memory
// and says so with its own lines, and takes changes again if the browser later keeps them.
Module.preRun = Module.preRun || [];
// The page's data file (the font), fetched by the page beside the wasm, is put at the path the
// game's settings name (Module.weighinDataPath, written by the build) before main runs. A file
// the page cannot fetch stops the start with the page's "cannot start" line.
Module.preRun.push(function () {
  addRunDependency('weighin-data');
  Promise.resolve(Module.weighinData).then(function (bytes) {
    if (!bytes) throw new Error('weighin.data was not fetched by the page');
    var path = Module.weighinDataPath;
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, new Uint8Array(bytes), { canOwn: true });
    removeRunDependency('weighin-data');
  }).catch(function (why) {
    if (Module.weighinCannotStart) Module.weighinCannotStart(String(why));
    else err('page: the game cannot start: ' + why);
  });
});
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
  // The files written during a frame are written back as soon as the frame ends, in one
  // transaction of their own (no full comparison first), so that a tab closed right after a level
  // keeps the level; the whole folder is compared and written back every half second and when
  // the tab is hidden or left. While the browser refuses to keep the folder, writes to its files
  // fail as on a full disk.
  var writesRefused = false, reading = true, writing = false, again = false;
  var written = {}, writeSoon = false, inFlight = 0;
  // How many frames' writes are not yet in the browser's storage (for the page's tests: a tab
  // closed once it is 0 keeps everything the game stored).
  // A comparison of the whole folder that is under way may write back older contents of a file
  // written meanwhile: such files are written back again once it is done.
  var writtenDuringComparison = {};
  Module.weighinWritesPending = function () {
    return Object.keys(written).length + inFlight + Object.keys(writtenDuringComparison).length;
  };
  var kept = function (ok, error) {
    if (!ok) {
      if (!writesRefused) err('stored values: the browser refused to keep them (' + error + '); playing from memory');
      writesRefused = true;
    } else if (writesRefused) {
      out('stored values: the browser keeps them again');
      writesRefused = false;
    }
  };
  var writeBackWritten = function () {
    writeSoon = false;
    var paths = Object.keys(written);
    written = {};
    if (reading || !paths.length) return;
    IDBFS.getDB(folder, function (error, db) {
      if (error) return kept(false, error);
      try {
        var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        inFlight++;
        transaction.oncomplete = function () { inFlight--; kept(true); };
        transaction.onabort = function () { inFlight--; kept(false, transaction.error || 'the transaction was aborted'); };
        transaction.onerror = function (e) { e.preventDefault(); };
        paths.forEach(function (path) {
          IDBFS.loadLocalEntry(path, function (missing, entry) {
            // A file gone since (a journal) is left to the next comparison of the folder.
            if (!missing) store.put(entry, path);
          });
        });
        // Committed now rather than after the puts' answers come back: the browser finishes a
        // committed transaction even if the tab is closed right after.
        if (typeof transaction.commit === 'function') transaction.commit();
      } catch (e) {
        kept(false, e);
      }
    });
  };
  // The page's host calls it at the end of every frame, before the browser draws the frame: a
  // tab closed at once after a frame still has its writes on their way.
  Module.weighinWriteBackWritten = writeBackWritten;
  var write = FS.write;
  FS.write = function (stream) {
    var stored = stream && typeof stream.path === 'string' && stream.path.indexOf(folder + '/') === 0;
    if (stored && writesRefused) throw new FS.ErrnoError(kNoSpace);
    var count = write.apply(this, arguments);
    if (stored) {
      written[stream.path] = true;
      if (writing) writtenDuringComparison[stream.path] = true;
      if (!writeSoon) { writeSoon = true; setTimeout(writeBackWritten, 0); }
    }
    return count;
  };
  Module.weighinPersist = function () {
    if (reading) return;
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      kept(!error, error);
      var rewrite = Object.keys(writtenDuringComparison);
      writtenDuringComparison = {};
      if (rewrite.length) {
        rewrite.forEach(function (path) { written[path] = true; });
        writeBackWritten();
      }
      if (!error && again) {
        again = false;
        Module.weighinPersist();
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
