// The browser's side of engine/platform/BrowserFrame: the frame loop's waits.
mergeInto(LibraryManager.library, {
  // SDL's audio asks for these: the browser's audio context is resumed at the player's first touch.
  browserFrameWait__deps: ['$autoResumeAudioContext', '$dynCall'],
  // Suspends the game until the next animation frame, a change of the page's visibility or the
  // time-out, whichever comes first.
  browserFrameWait: function(timeoutMs) {
    // The first wait follows the first frame drawn; the page may want to know when that was.
    if (!Module.firstFrameTold) {
      Module.firstFrameTold = true;
      if (Module.onFirstFrame) Module.onFirstFrame();
    }
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var frame = 0, timer = 0;
      function wake() {
        if (done) return;
        done = true;
        if (frame) cancelAnimationFrame(frame);
        if (timer) clearTimeout(timer);
        document.removeEventListener('visibilitychange', wake);
        wakeUp();
      }
      if (!document.hidden) frame = requestAnimationFrame(wake);
      timer = setTimeout(wake, timeoutMs);
      document.addEventListener('visibilitychange', wake);
    });
  },

  // A copy of a string in the game's memory, for its C side; the caller frees it.
  $browserText__deps: ['malloc'],
  $browserText: function(text) {
    var length = lengthBytesUTF8(text) + 1;
    var copy = _malloc(length);
    stringToUTF8(text, copy, length);
    return copy;
  },

  browserFramePageVisible: function() {
    return document.hidden ? 0 : 1;
  },

  browserFrameTellPage: function(event, value) {
    var handler = Module['on' + UTF8ToString(event)];
    if (handler) handler(value);
  },

  browserFramePageFolder__deps: ['$browserText'],
  browserFramePageFolder: function() {
    return browserText(new URL('.', location.href).href);
  },
});
