// The page's half of the browser front end, linked in with --js-library:
// - the two runtime helpers SDL's emscripten backends call (emscripten's own SDL port would have
//   pulled them in; a library built from source does not),
// - starting the sound at the first touch when the browser held it back,
// - window.tinyvet, what the page reports about the running game (see shell.html).
mergeInto(LibraryManager.library, {
  // SDL hands its new AudioContext to this helper, which would resume it at a touchstart or
  // mousedown; Safari on iOS refuses that outside touchend and click. The page resumes it
  // itself, in tinyvet_page_watch_audio below, so this one does nothing.
  $autoResumeAudioContext: function (context, elements) {},

  tinyvet_page_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  tinyvet_page_runtime: function () {
    // tinyvet.frameStats('level 1'): the median, 99th percentile and longest of the game's work
    // per frame (input, steps and drawing, not the browser's wait) and of the gaps between
    // frames on that screen, in ms.
    window.tinyvet.frameStats = function (name) {
      var t = window.tinyvet.frameTimes[name];
      if (!t) return null;
      function spread(values) {
        var sorted = values.slice().sort(function (a, b) { return a - b; });
        function at(share) { return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))]; }
        return sorted.length ? {p50: at(0.5), p99: at(0.99), max: sorted[sorted.length - 1]} : null;
      }
      return {frames: t.frames, workMs: spread(t.workMs), gapMs: spread(t.gapMs)};
    };
  },

  // Browsers keep a page's audio suspended until a user gesture. Safari on iOS lets it start
  // only inside a touchend or click handler (not touchstart, pointerdown or mousedown), so the
  // context is asked to resume there, and at a key press for the keyboard, until it runs. The
  // mixer has not moved meanwhile: the title music starts from its beginning at the first touch.
  tinyvet_page_watch_audio: function () {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (!context) return;
    var gestures = ['touchend', 'click', 'keydown'];
    var held = context.state !== 'running';
    window.tinyvet.audio = context.state;
    function stop() {
      gestures.forEach(function (name) { window.removeEventListener(name, resume, true); });
    }
    function resume() {
      if (context.state === 'running') return stop();
      context.resume().then(function () {
        if (context.state !== 'running') return;
        stop();
        if (held) out('audio: sound started at the first touch');
        held = false;
      }, function () {});
    }
    context.addEventListener('statechange', function () { window.tinyvet.audio = context.state; });
    if (held) {
      out('audio: the browser holds sound back until the first touch');
      gestures.forEach(function (name) { window.addEventListener(name, resume, true); });
    }
  },

  tinyvet_page_frame: function (steps, drawn, screen, view, settled, music, workMs) {
    var page = window.tinyvet;
    var now = performance.now();
    var name = UTF8ToString(screen);
    page.steps = steps;
    page.frames = drawn;
    page.screen = name;
    page.view = UTF8ToString(view);
    page.settled = !!settled;
    page.music = ['none', 'paused', 'playing'][music];
    if (drawn >= 1 && page.firstFrameMs === null) {
      page.firstFrameMs = now;
      var status = document.getElementById('status');
      if (status) status.style.display = 'none';
      out('first frame drawn ' + Math.round(now) + ' ms after the page started loading');
    }
    var t = page.frameTimes[name];
    if (!t) t = page.frameTimes[name] = {frames: 0, meanWorkMs: 0, maxWorkMs: 0, meanIntervalMs: 0,
                                         totalWorkMs: 0, totalIntervalMs: 0, intervals: 0,
                                         workMs: [], gapMs: []};
    t.frames += 1;
    if (t.workMs.length < 36000) t.workMs.push(workMs);  // ten minutes of frames
    t.totalWorkMs += workMs;
    t.meanWorkMs = t.totalWorkMs / t.frames;
    if (workMs > t.maxWorkMs) t.maxWorkMs = workMs;
    if (page.lastFrameAt !== undefined && page.lastScreen === name) {
      t.intervals += 1;
      t.totalIntervalMs += now - page.lastFrameAt;
      t.meanIntervalMs = t.totalIntervalMs / t.intervals;
      if (t.gapMs.length < 36000) t.gapMs.push(now - page.lastFrameAt);
    }
    page.lastFrameAt = now;
    page.lastScreen = name;
  },

  tinyvet_page_autoplay: function (status) {
    window.tinyvet.autoplay = UTF8ToString(status);
  },

  // Instead of "Loading…" for ever when the game cannot start.
  tinyvet_page_failed: function (what) {
    var status = document.getElementById('status');
    if (status) {
      status.textContent = UTF8ToString(what);
      status.style.display = '';
    }
  },
});
