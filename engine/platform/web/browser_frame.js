// The browser's side of engine/platform/BrowserFrame: the frame loop's waits.
mergeInto(LibraryManager.library, {
  // Suspends the game until the next animation frame, a change of the page's visibility or the
  // time-out, whichever comes first.
  browserFrameWait: function(timeoutMs) {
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

  browserFramePageVisible: function() {
    return document.hidden ? 0 : 1;
  },
});
