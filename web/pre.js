// Runs before the game starts, inside the game's own script: the store's folder on the
// browser's persistent storage, read in before the game starts and written out after every
// save (the store calls Module.qmStoreWritten).
Module.arguments = Module.arguments || ['--data-dir', '/persist/Quillmarsh'];
// ?log=debug (or info, warning, error) shows more or less of the game's log on the console.
(function () {
  var level = new URLSearchParams(location.search).get('log');
  if (['debug', 'info', 'warning', 'error'].indexOf(level) >= 0) {
    Module.arguments = Module.arguments.concat(['--log-level', level]);
  }
})();
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('qm-store');
  FS.syncfs(true, function (err) {
    if (err) {
      console.error('quillmarsh: the saved progress could not be read from the browser (' + err +
                    '); it is left as it is, and this visit saves nothing');
    }
    // Only now may anything be copied out: before, an empty folder would replace the save.
    Module.qmStoreReady = !err;
    removeRunDependency('qm-store');
  });
});

// One copy at a time; writes that come in meanwhile are copied by one more after it.
(function () {
  // Without persistent storage the browser may clear the site's data when space runs low. Once
  // there is progress to lose (a level completed), ask for it, once a visit; the browser
  // decides (Chromium grants it to an installed or often used page, and never asks the player).
  function askToKeep() {
    if (Module.qmPersistAsks || !navigator.storage || !navigator.storage.persist ||
        !Module['_qm_stored_int'] || ccall('qm_stored_int', 'number', ['string', 'number'],
                                           ['Levels', 0]) < 1) {
      return;
    }
    Module.qmPersistAsks = 1;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (kept) {
      Module.qmPersisted = kept;
      if (!kept) {
        console.log('quillmarsh: the browser keeps the saved progress only while it has room');
      }
    }, function (err) {
      console.warn('quillmarsh: could not ask to keep the saved progress: ' + err);
    });
  }
  // A returning player's progress is there from the start.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(askToKeep);
  var busy = false;
  var again = false;
  Module.qmStoreWritten = function () {
    if (!Module.qmStoreReady) {
      return;
    }
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        console.error('quillmarsh: progress could not be saved in the browser: ' + err);
      }
      if (again) {
        again = false;
        Module.qmStoreWritten();
      } else {
        Module.qmSyncs = (Module.qmSyncs || 0) + 1;
        askToKeep();
      }
    });
  };
  // A phone may close a tab in the background without warning: copy once more on the way out.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module.qmStoreWritten();
    }
  });
})();
