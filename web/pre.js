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
  // Read only once this tab owns the store, so it reads what the last owner left.
  claimStore(function () {
    FS.syncfs(true, function (err) {
      if (err) {
        console.error('quillmarsh: the saved progress could not be read from the browser (' + err +
                      '); it is left as it is, and this visit saves nothing');
      }
      // Only now may anything be copied out: before, an empty folder would replace the save.
      Module.qmStoreReady = !err && !Module.qmHandedOver;
      removeRunDependency('qm-store');
    });
  });
});

// One tab owns the store. Every tab copies its whole store folder out, so a second tab writing
// would put back the progress the store had when that tab opened. The owner holds a Web Lock
// for the page's life; another tab waits behind a message (Module.qmElsewhere, index.html)
// until the player takes over there: the owner is told (BroadcastChannel), copies out what it
// has, stops writing and lets go, and the new owner reads the store and starts. A browser
// without either has no way to tell the tabs apart and keeps one store per tab, as before.
var claimStore = (function () {
  var kName = 'quillmarsh-store';
  var kTakeOver = 'qmTakeOver';  // sessionStorage: this tab asked to play here, then reloaded
  if (!navigator.locks || typeof BroadcastChannel !== 'function') {
    return function (then) { then(); };
  }
  var channel = new BroadcastChannel(kName);
  var letGo = null;
  function owning(then) {
    return function (lock) {
      if (!lock) {
        return null;
      }
      then();
      return new Promise(function (resolve) { letGo = resolve; });
    };
  }
  channel.onmessage = function (e) {
    if (e.data !== 'take-over' || !letGo) {
      return;
    }
    var release = letGo;
    letGo = null;
    Module.qmStoreHandOver(release);
    if (Module._qm_hold) {
      Module._qm_hold(1);
    }
    // Coming back means reading the store again, and the game holds it in memory: reload.
    if (Module.qmElsewhere) {
      Module.qmElsewhere(function () {
        sessionStorage.setItem(kTakeOver, '1');
        location.reload();
      });
    }
  };
  return function (then) {
    function takeOver() {
      channel.postMessage('take-over');
      navigator.locks.request(kName, owning(then));
    }
    if (sessionStorage.getItem(kTakeOver)) {
      sessionStorage.removeItem(kTakeOver);
      takeOver();
      return;
    }
    // On a reload the page before may hold the lock a moment longer: ask twice.
    function ask(tries) {
      navigator.locks.request(kName, { ifAvailable: true }, function (lock) {
        if (lock) {
          return owning(then)(lock);
        }
        if (tries > 1) {
          setTimeout(function () { ask(tries - 1); }, 400);
        } else if (Module.qmElsewhere) {
          Module.qmElsewhere(takeOver);
        } else {
          navigator.locks.request(kName, owning(then));  // a page without the message waits
        }
        return null;
      });
    }
    ask(2);
  };
})();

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
  var handedOver = null;
  function copyOut() {
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        console.error('quillmarsh: progress could not be saved in the browser: ' + err);
      }
      if (again) {
        again = false;
        copyOut();
        return;
      }
      Module.qmSyncs = (Module.qmSyncs || 0) + 1;
      askToKeep();
      if (handedOver) {
        var done = handedOver;
        handedOver = null;
        done();
      }
    });
  }
  Module.qmStoreWritten = function () {
    if (!Module.qmStoreReady) {
      return;
    }
    if (busy) {
      again = true;
      return;
    }
    copyOut();
  };
  // Another tab takes the store: nothing more is copied out once what is on its way is out.
  Module.qmStoreHandOver = function (done) {
    Module.qmStoreReady = false;
    Module.qmHandedOver = true;
    if (busy) {
      handedOver = done;
    } else {
      done();
    }
  };
  // A phone may close a tab in the background without warning: copy once more on the way out.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module.qmStoreWritten();
    }
  });
})();
