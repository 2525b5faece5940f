// The browser build's start-up and storage glue (linked with --pre-js; see engine/app/Web.h).
//
// Before main runs, the persistent folder is mounted from the page's storage (IndexedDB) and read
// in: the game starts on the player's save, preferences, masks and cached pictures. Afterwards
// Module.lexipicPersist() writes the folder back; the engine asks for it after every change there.
// One flush runs at a time; asks meanwhile are merged into one more flush after it, so the last
// change is always written.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var folder = '/persistent';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('lexipic-persistent');
  FS.syncfs(true, function (err) {
    if (err) console.warn('The saved progress could not be read from the browser storage: ' + err);
    removeRunDependency('lexipic-persistent');
  });
});

(function () {
  var running = false;
  var again = false;
  var flushes = 0;
  function flush() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn('The progress could not be written to the browser storage: ' + err);
      else Module['lexipicFlushes'] = ++flushes;
      if (again) {
        again = false;
        flush();
      }
    });
  }
  Module['lexipicPersist'] = flush;
  Module['lexipicFlushPending'] = function () { return running || again; };

  // A hidden page may be thrown away without another event: pause and write everything now.
  function hidden(isHidden) {
    if (Module['calledRun'] && Module['_lexipic_visibility']) Module['_lexipic_visibility'](isHidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { hidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { hidden(true); });
})();
