// The browser's side of engine/platform/BrowserStorage: a copy of a folder of the page's files in
// IndexedDB, one record per folder holding every file, written in one transaction.
mergeInto(LibraryManager.library, {
  $browserStorage: {
    db: null,
    store: 'folders',

    // The folder's key: its path without a trailing slash.
    key: function(folder) {
      return folder.replace(/\/+$/, '') || '/';
    },

    // Holds the page's lock on the save for as long as the page lives; false when another page
    // holds it. Browsers without locks let every page through.
    lock: function(name) {
      if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);
      return new Promise(function(resolve) {
        navigator.locks.request('save:' + name, {ifAvailable: true}, function(lock) {
          resolve(!!lock);
          return lock ? new Promise(function() {}) : undefined;
        }).catch(function() { resolve(true); });
      });
    },

    open: function(name) {
      return new Promise(function(resolve, reject) {
        if (typeof indexedDB === 'undefined') {
          reject(new Error('no IndexedDB'));
          return;
        }
        var request = indexedDB.open(name, 1);
        request.onupgradeneeded = function() {
          request.result.createObjectStore(browserStorage.store);
        };
        request.onsuccess = function() { resolve(request.result); };
        request.onerror = function() { reject(request.error); };
        request.onblocked = function() { reject(new Error('the storage is held by an older page')); };
      });
    },

    read: function(db, key) {
      return new Promise(function(resolve, reject) {
        var tx = db.transaction(browserStorage.store, 'readonly');
        var request = tx.objectStore(browserStorage.store).get(key);
        request.onsuccess = function() { resolve(request.result); };
        request.onerror = function() { reject(request.error); };
      });
    },

    // 1: restored (or nothing kept yet), 0: nothing can be kept, -1: another page holds the save.
    restore: function(name, folder) {
      var key = browserStorage.key(folder);
      return browserStorage.lock(name + ':' + key).then(function(locked) {
        if (!locked) return -1;
        return browserStorage.open(name).then(function(db) {
          return browserStorage.read(db, key).then(function(record) {
            FS.mkdirTree(key);
            var files = record && record.files ? record.files : [];
            files.forEach(function(file) { FS.writeFile(key + '/' + file[0], file[1]); });
            browserStorage.db = db;
            db.onversionchange = function() { db.close(); browserStorage.db = null; };
            return 1;
          });
        }, function(e) {
          err('storage: the browser keeps nothing for this page (' + (e && e.message || e) + ')');
          return 0;
        });
      });
    },

    describe: function(error) {
      if (error && error.name === 'QuotaExceededError') return "the browser's storage for this page is full";
      return "the browser's storage failed (" + (error ? error.name + ': ' + error.message : 'aborted') + ')';
    },

    report: function(ok, why) {
      var text = browserText(why || '');
      _browserStorageWritten(ok ? 1 : 0, text);
      _free(text);
    },
  },

  browserStorageRestore__deps: ['$browserStorage'],
  browserStorageRestore: function(name, folder) {
    name = UTF8ToString(name);
    folder = UTF8ToString(folder);
    return Asyncify.handleSleep(function(wakeUp) {
      browserStorage.restore(name, folder).then(wakeUp, function(e) {
        err('storage: cannot restore ' + folder + ' (' + (e && e.message || e) + ')');
        wakeUp(0);
      });
    });
  },

  // Copies every file of the folder now (between frames, so they hold whole events) and writes
  // them in one transaction; the answer comes later through browserStorageWritten. 0: nothing
  // was started.
  browserStorageWrite__deps: ['$browserStorage', '$browserText', 'free', 'browserStorageWritten'],
  browserStorageWrite: function(folder, durable) {
    if (!browserStorage.db) return 0;
    var key = browserStorage.key(UTF8ToString(folder));
    var files = [];
    FS.readdir(key).forEach(function(name) {
      if (name === '.' || name === '..') return;
      var path = key + '/' + name;
      if (!FS.isFile(FS.stat(path).mode)) return;
      files.push([name, FS.readFile(path)]);
    });
    var tx;
    try {
      tx = browserStorage.db.transaction(browserStorage.store, 'readwrite',
                                         {durability: durable ? 'strict' : 'default'});
      tx.objectStore(browserStorage.store).put({files: files, savedAt: Date.now()}, key);
    } catch (e) {
      setTimeout(function() { browserStorage.report(false, browserStorage.describe(e)); }, 0);
      return 1;
    }
    tx.oncomplete = function() { browserStorage.report(true, ''); };
    tx.onabort = function() { browserStorage.report(false, browserStorage.describe(tx.error)); };
    return 1;
  },
});
