// The page around the game: it starts kobar.js with the flags of its address, shows the loading,
// asks for landscape, and turns the browser's back gesture into the game's Back key.
//   index.html                     the game
//   index.html?args=--autoplay     the game with the flags given (as on the command line)
'use strict';

(function() {
  var canvas = document.getElementById('canvas');
  var loadingText = document.getElementById('loading-text');
  var loadingBar = document.getElementById('loading-bar');
  var running = false;

  function flagsOfAddress() {
    var text = new URLSearchParams(location.search).get('args');
    return text ? text.trim().split(/\s+/) : [];
  }

  // The game's output is the console's; the page keeps it too, for the tests that read it back.
  var lines = [];
  function keep(line) {
    lines.push(line);
    if (lines.length > 5000) lines.splice(0, lines.length - 4000);
  }

  window.Module = {
    canvas: canvas,
    arguments: flagsOfAddress(),
    print: function(text) { keep(text); console.log(text); },
    printErr: function(text) { keep(text); console.warn(text); },
    setStatus: function(text) {
      // "Downloading data... (done/total)" while the resources come in.
      var m = /\((\d+)\/(\d+)\)/.exec(text);
      if (m) {
        loadingBar.max = Number(m[2]);
        loadingBar.value = Number(m[1]);
      }
    },
    onRuntimeInitialized: function() {
      document.getElementById('loading').style.display = 'none';
      document.body.classList.add('running');
      running = true;
      holdWhileUpright();
    },
    onFirstFrame: function() {
      window.pageTimes.firstFrame = performance.now();  // from the navigation's start
    },
    onGameEnded: function(code) {
      running = false;
      window.pageTimes.ended = performance.now();
      window.pageExitCode = code;
      document.body.classList.remove('running');
      document.body.classList.add('ended');
      // The Back key on the main menu closes the game, as on the phone: the next back leaves.
      if (history.state && history.state.game) history.back();
    },
    onAbort: function(what) {
      loadingText.textContent = 'Kobar cannot run in this browser (' + what + ').';
      document.getElementById('loading').style.display = 'flex';
      loadingBar.style.display = 'none';
    },
  };
  window.pageTimes = {};
  window.pageLines = lines;

  // The browser's back gesture or button is the phone's Back key: the page keeps an entry of its
  // own in the history, and each back that takes it away goes to the game and puts it back.
  function key(type) {
    window.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', code: 'Escape', bubbles: true}));
  }
  history.replaceState({game: false}, '');
  history.pushState({game: true}, '');
  window.addEventListener('popstate', function() {
    if (!running) return;
    key('keydown');
    key('keyup');
    history.pushState({game: true}, '');
  });

  // Held upright, the game is covered and the battle waits for the player, as when the window
  // loses the focus.
  var upright = window.matchMedia('(orientation: portrait)');
  function holdWhileUpright() {
    if (!running) return;
    window.dispatchEvent(new Event(upright.matches ? 'blur' : 'focus'));
  }
  if (upright.addEventListener) upright.addEventListener('change', holdWhileUpright);

  document.getElementById('again').addEventListener('click', function() { location.reload(); });
  // No menu on a long press, no page scroll under a drag.
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
})();
