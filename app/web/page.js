// The page's half of the browser front end, linked in with --js-library:
// - the two runtime helpers SDL's emscripten backends call (emscripten's own SDL port would have
//   pulled them in; a library built from source does not),
// - starting the sound at the first touch when the browser held it back,
// - window.tinyvet, what the page reports about the running game (see shell.html),
// - fetching the later screens' pictures, the sounds and the 2x set after the first frame,
// - the ring shown where touches wait for them,
// - the screen kept awake while a level plays.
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
    // tinyvet.sound(): how the sound plays. path: "worklet" (an AudioWorklet, fed from this
    // thread), "script processor" (where the browser has no AudioWorklet) or "starting" (the
    // worklet's module still loading); queuedMs: what the worklet holds; depthMs: what it is
    // kept topped up to (not while the page is hidden); sentMs and playedMs: what the mixer gave
    // it and what it has played; underruns: render quanta (128 frames) it found its queue empty
    // in (a hidden page's too); outputMs: the browser's own delay after it.
    window.tinyvet.sound = function () {
      var audio = sdl.audio;
      if (!audio) return {path: 'none'};
      function ms(frames) { return frames * 1000 / context.sampleRate; }
      return {
        path: audio.port ? 'worklet' : audio.scriptProcessorNode ? 'script processor' : 'starting',
        queuedMs: audio.port ? ms(audio.sent - audio.played) : 0,
        depthMs: audio.depth ? ms(audio.depth) : 0,
        sentMs: audio.port ? ms(audio.sent) : 0,
        playedMs: audio.port ? ms(audio.played) : 0,
        underruns: audio.underruns || 0,
        outputMs: ((context.baseLatency || 0) + (context.outputLatency || 0)) * 1000
      };
    };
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
        if (held && window.tinyvet.verbose) out('audio: sound started at the first touch');
        held = false;
      }, function () {});
    }
    context.addEventListener('statechange', function () { window.tinyvet.audio = context.state; });
    if (held) {
      if (window.tinyvet.verbose) out('audio: the browser holds sound back until the first touch');
      gestures.forEach(function (name) { window.addEventListener(name, resume, true); });
    }
  },

  tinyvet_page_frame: function (steps, drawn, screen, view, settled, music, workMs, cue, atRest) {
    var page = window.tinyvet;
    var now = performance.now();
    var name = UTF8ToString(screen);
    page.steps = steps;
    page.cue = cue;
    page.atRest = !!atRest;
    page.frames = drawn;
    page.view = UTF8ToString(view);
    page.settled = !!settled;
    page.music = ['none', 'paused', 'playing'][music];
    if (drawn >= 1 && page.firstFrameMs === null) {
      page.firstFrameMs = now;
      var status = document.getElementById('status');
      if (status) status.style.display = 'none';
      if (page.verbose) out('first frame drawn ' + Math.round(now) + ' ms after the page started loading');
    }
    if (name !== page.screen) {
      page.screen = name;
      page.keepAwake(name.indexOf('level ') === 0 && name !== 'level select');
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

  // After the first frame: the later screens' pictures with the sounds, then the 2x set where
  // the window shows it (pictureScale 2). Each package's data is fetched here (tried again every
  // few seconds while the network is away) and handed to its loader (tinyvet-rest.js,
  // tinyvet-2x.js, made by emscripten's file packager), which puts the files in /assets before
  // the game is told. On a first visit (no service worker answers the page yet) the page also
  // puts each package's data in its build's cache itself, so the worker it registers next does
  // not download those megabytes again (page.keepForOffline, shell.html).
  tinyvet_page_fetch_rest: function (pictureScale) {
    var page = window.tinyvet;
    var packages = [{name: 'tinyvet-rest', set: 1}];
    if (pictureScale === 2) packages.push({name: 'tinyvet-2x', set: 2});
    page.packages = {};
    packages.forEach(function (p) { page.packages[p.name] = 'waiting'; });
    var fetched = {};
    Module['getPreloadedPackage'] = function (name) {
      var data = fetched[name] || null;
      delete fetched[name];
      return data;
    };
    function load(index) {
      if (index >= packages.length) return page.whenFilesArrived(pictureScale);
      var p = packages[index];
      var data = Module['locateFile'](p.name + '.data', '');
      var type = null;
      page.packages[p.name] = 'fetching';
      fetch(data).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        type = response.headers.get('Content-Type');
        return response.arrayBuffer();
      }).then(function (buffer) {
        page.keepForOffline(data, buffer, type);
        fetched[data] = buffer;
        var script = document.createElement('script');
        script.src = Module['locateFile'](p.name + '.js', '');
        script.onload = function () {
          page.packages[p.name] = 'in';
          Module['_tinyvet_files_arrived'](p.set);
          load(index + 1);
        };
        script.onerror = function () { retry(index, p, 'its loader did not load'); };
        document.body.appendChild(script);
      }).catch(function (error) { retry(index, p, String(error)); });
    }
    function retry(index, p, why) {
      if (page.packages[p.name] !== 'retrying')
        err('page: ' + p.name + ' could not be fetched (' + why + '); trying again');
      page.packages[p.name] = 'retrying';
      setTimeout(function () { load(index); }, 3000);
    }
    load(0);
  },

  // The game keeps touches while the later screens' files arrive (main.cpp): a ring where the
  // finger came down says something is coming; it goes when they are played.
  tinyvet_page_touches_held: function (touches) {
    window.tinyvet.heldTouches = touches;
    window.tinyvet.showWaiting(touches > 0);
  },

  // tinyvet.targets: the things that move while a child has to tap them (Level 1's live lice
  // while their close-up is open), [number, x, y] each, where a touch lands on it now, in pixels
  // of the device frame from its top left; set with the frame's other figures.
  tinyvet_page_targets: function (count, targets) {
    var list = [];
    for (var i = 0; i < count; ++i) {
      var at = (targets >> 2) + 3 * i;
      list.push([HEAPF32[at], HEAPF32[at + 1], HEAPF32[at + 2]]);
    }
    window.tinyvet.targets = list;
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
