// The page around the game (shell.html): the loading bar, saves kept in
// IndexedDB, the player's first touch (sound, fullscreen, motion sensors),
// the browser's back as the game's back key, and the cover shown when the
// game ends. Runs before the game's own code, in its module.
var tricksSaveDir = '/libsdl/twentyeight/tricks';

Module.canvas = document.getElementById('canvas');
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };

// ---- the loading bar: the files' download, then the game's start ----
(function () {
  var fill = document.getElementById('fill'), percent = document.getElementById('percent');
  var bar = document.getElementById('bar');
  Module.tricksProgress = function (fraction) {
    var p = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
    fill.style.width = p + '%';
    percent.textContent = p + '%';
    bar.setAttribute('aria-valuenow', String(p));
  };
  // Emscripten reports the content file's download as "... (got/total)".
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m && +m[2] > 0) Module.tricksProgress(0.9 * (+m[1] / +m[2]));
  };
  Module.monitorRunDependencies = function (left) { if (left === 0) Module.tricksProgress(0.95); };
  Module.tricksFirstFrame = function () {
    Module.tricksProgress(1);
    window.tricksFirstFrameAt = performance.now();
    document.getElementById('loading').style.display = 'none';
  };
})();

// ---- a line at the bottom of the page, over the game ----
function tricksNote(text, seconds) {
  var note = document.getElementById('note');
  note.textContent = text;
  note.style.display = 'block';
  clearTimeout(tricksNote.timer);
  if (seconds) tricksNote.timer = setTimeout(function () { note.style.display = 'none'; }, seconds * 1000);
}

// ---- saves: the store's folder lives in IndexedDB ----
var tricksStorage = { ok: true, busy: false, again: false, rastersDue: false };
function tricksStorageRefused(err) {
  if (!tricksStorage.ok) return;
  tricksStorage.ok = false;
  console.warn('progress is not kept in this browser: ' + err);
  tricksNote(tricksWords[tricksLanguage].noStorage, 12);
}
// Written after every save of the store, one write at a time.
function tricksPersist() {
  if (!tricksStorage.ok) return;
  if (tricksStorage.busy) { tricksStorage.again = true; return; }
  tricksStorage.busy = true;
  FS.syncfs(false, function (err) {
    tricksStorage.busy = false;
    if (err) tricksStorageRefused(err);
    else if (tricksStorage.again) { tricksStorage.again = false; tricksPersist(); }
  });
}
Module.tricksPersist = tricksPersist;
Module.tricksReadSave = function () {
  try { return FS.readFile(tricksSaveDir + '/store.json', { encoding: 'utf8' }); } catch (e) { return null; }
};
Module.preRun = (Module.preRun || []).concat(function () {
  // ?log=debug shows the game's debug lines in the console, as --log
  // debug does on the desktop.
  var log = new URLSearchParams(location.search).get('log');
  if (log) ENV.TRICKS_LOG = log;
  FS.mkdirTree(tricksSaveDir);
  FS.mount(IDBFS, {}, tricksSaveDir);
  addRunDependency('tricks-saves');
  try {
    FS.syncfs(true, function (err) {
      if (err) tricksStorageRefused(err);
      removeRunDependency('tricks-saves');
    });
  } catch (err) {
    tricksStorageRefused(err);
    removeRunDependency('tricks-saves');
  }
  // A save ends with its file closed or renamed into place; the game's
  // file code stays as on the desktop. Pictures kept in the raster cache
  // are written later, together, when the page has time: copying them into
  // IndexedDB in the frame that rasterised them would lengthen it.
  var inSaves = function (path) { return typeof path === 'string' && path.indexOf(tricksSaveDir + '/') === 0; };
  var inRasters = function (path) { return path.indexOf(tricksSaveDir + '/rasters/') === 0; };
  var persistRasters = function () {
    if (tricksStorage.rastersDue) return;
    tricksStorage.rastersDue = true;
    var later = window.requestIdleCallback || function (fn) { return setTimeout(fn, 1000); };
    later(function () { tricksStorage.rastersDue = false; tricksPersist(); }, { timeout: 3000 });
  };
  var written = function (path) {
    if (!inSaves(path)) return;
    if (inRasters(path)) persistRasters();
    else queueMicrotask(tricksPersist);
  };
  var close = FS.close, rename = FS.rename;
  FS.close = function (stream) {
    var r = close.apply(this, arguments);
    if (stream && (stream.flags & 3)) written(stream.path);
    return r;
  };
  FS.rename = function (from, to) {
    var r = rename.apply(this, arguments);
    written(to);
    return r;
  };
});
// A tab closed or put away right after a save still keeps it.
addEventListener('pagehide', tricksPersist);
document.addEventListener('visibilitychange', function () { if (document.hidden) queueMicrotask(tricksPersist); });

// ---- the player's first touch ----
Module.tricksTouched = false;
(function () {
  function first(e) {
    if (Module.tricksTouched) return;
    Module.tricksTouched = true;
    // The game's own history entry, so that the browser's back comes to it.
    history.pushState({ tricks: 'game' }, '');
    if (e.pointerType === 'touch' || e.type === 'touchstart') {
      var root = document.documentElement;
      var full = root.requestFullscreen || root.webkitRequestFullscreen;
      if (full && !document.fullscreenElement) {
        try { var p = full.call(root, { navigationUI: 'hide' }); if (p && p.catch) p.catch(function () {}); } catch (err) {}
      }
    }
    // Some browsers give motion readings only after the player allows them.
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function')
      DeviceMotionEvent.requestPermission().catch(function () {});
  }
  addEventListener('pointerdown', first, true);
  addEventListener('touchstart', first, true);
  addEventListener('keydown', first, true);
})();

// ---- the browser's back is the game's back key ----
addEventListener('popstate', function () {
  if (Module.tricksTouched && Module._tricks_history_back) Module._tricks_history_back();
});
Module.tricksRearmHistory = function () { history.pushState({ tricks: 'game' }, ''); };

// ---- the page's own words follow the game's language (shell.html) ----
Module.tricksPageLanguage = function (code) { tricksShowWords(code); };

// ---- the game ended (back on the main menu): a cover to start again ----
Module.tricksEnded = function () {
  tricksPersist();
  var ended = document.getElementById('ended');
  ended.style.display = 'flex';
  ended.addEventListener('click', function () { location.reload(); });
};
