// The page around the program: canvas, keys, sound, focus and the page's address. The C++ host
// calls into Module.estirpe (host/web/Page.cpp); this file is built into estirpe.js, before
// the runtime.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  // The canvas holds the frame blown up by whole numbers, sharp; the browser stretches it
  // smoothly the last bit to the 4:3 picture it is laid out as.
  const canvas = $('screen');
  // Desynchronized, a change goes to the screen without a turn of the page's own drawing:
  // without a GPU, that costs the browser half as much a frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The canvas's view of the program's memory, made again only when that moves or the size
  // changes, rather than once a frame.
  let pixels = null;
  let pageWidth = 0;
  let pageHeight = 0;

  const inputs = [];
  const held = new Set();
  let wake = null;
  let focused = document.hasFocus();
  let sizeChanged = true;
  let running = true;
  let swallowEnterUp = false;

  // Anything the program should notice at once ends its sleep.
  function poke() {
    if (wake) wake();
  }

  function push(kind, value) {
    if (!running) return;
    inputs.push({ kind: kind, value: value });
    poke();
  }

  // ---- sound: the speaker's own module renders it in an audio worklet ----
  // The program's thread posts the entries its PC queues and which stream sample is sounding
  // at which frame of the context; between posts the worklet counts frames on from there.
  const workletCode = `
    class Speaker extends AudioWorkletProcessor {
      constructor() {
        super();
        this.speaker = null; this.memory = null; this.block = null;
        this.clock = null; this.frozen = false; this.early = [];
        this.port.onmessage = (e) => {
          if (e.data.module) this.start(e.data.module); else if (this.speaker) this.take(e.data);
          else if (this.early) this.early.push(e.data);
        };
      }
      start(bytes) {
        // All the module asks of its host: to stop, and to hear that its memory grew (the
        // view of it is made anew when it has).
        const imports = {
          env: { emscripten_notify_memory_growth: () => {} },
          wasi_snapshot_preview1: { proc_exit: () => { throw new Error('the speaker stopped'); } },
        };
        // Without its module the worklet stays silent and stops keeping what it is sent.
        WebAssembly.instantiate(bytes, imports)
          .then(({ instance }) => {
            const speaker = instance.exports;
            speaker._initialize();
            if (!speaker.estirpe_speaker_start(sampleRate)) throw new Error('rate ' + sampleRate);
            this.memory = speaker.memory; this.speaker = speaker;
            for (const message of this.early) this.take(message);
            this.early = null;
          })
          .catch((error) => { this.early = null; console.warn('Estirpe: no sound:', error); });
      }
      take(message) {
        const entries = message.entries;
        for (let i = 0; i + 3 < entries.length; i += 4) {
          this.speaker.estirpe_speaker_add(entries[i], entries[i + 1], entries[i + 2], entries[i + 3]);
        }
        this.clock = message.clock; this.frozen = message.frozen;
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        if (!this.clock) { out.fill(0); return true; }
        const now = this.clock.sample + (currentFrame - this.clock.frame);
        const at = this.speaker.estirpe_speaker_render(now, this.frozen ? 1 : 0, out.length);
        // The block stays where it is from one call to the next: its view is made only when
        // it moves, so that this thread makes no garbage.
        const block = this.block;
        if (!block || block.buffer !== this.memory.buffer || block.byteOffset !== at ||
            block.length !== out.length) {
          this.block = new Float32Array(this.memory.buffer, at, out.length);
        }
        out.set(this.block);
        return true;
      }
    }
    registerProcessor('estirpe-speaker', Speaker);`;

  // The worklet's module, from the hex digits the build wrote into this script.
  function speakerModule() {
    const hex = Module.estirpeSpeakerModule;
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
  }

  // { context, node, rest, waking }; rest is 'awake' or 'asleep' (suspended in a silence, or
  // while the PC stands still); waking, that a resume after a gesture is on its way.
  let audio = null;
  let muted = false;

  // Browsers let a page sound only once the player has made a gesture: a context made or
  // resumed before that stays suspended. So each gesture makes it, or wakes it if it is found
  // suspended while the page wants it running (not muted, not resting in a silence).
  function startAudio() {
    if (muted) return;
    if (audio) {
      if (audio.rest === 'awake' && audio.context.state === 'suspended') wakeAudio();
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || typeof AudioWorkletNode === 'undefined') return;
    try {
      // At the device's own rate, so that the browser need not resample; the synthesis takes any.
      const ctx = new AudioContextClass({ latencyHint: 'playback' });
      audio = { context: ctx, node: null, rest: 'awake', waking: false };
      const url = URL.createObjectURL(new Blob([workletCode], { type: 'application/javascript' }));
      ctx.audioWorklet.addModule(url).then(() => {
        const node = new AudioWorkletNode(ctx, 'estirpe-speaker',
                                          { numberOfInputs: 0, outputChannelCount: [1] });
        const bytes = speakerModule();
        node.port.postMessage({ module: bytes }, [bytes.buffer]);
        node.connect(ctx.destination);
        keepAudible(ctx);
        audio.node = node;
      }).catch((error) => console.warn('Estirpe: no sound:', error));
      wakeAudio();
    } catch (error) {
      console.warn('Estirpe: no sound:', error);
    }
  }

  // A browser counts a page as playing sound while its output is above some -72 dBFS, and
  // redraws its window's audio indicator each time that changes, at a cost to the player's
  // processor that a game's silences between sounds would pay again and again. A constant
  // offset of -66 dBFS under the sound, with no pitch and far below hearing, keeps the page
  // counted as playing for as long as its context runs; a rest suspends that too.
  function keepAudible(ctx) {
    if (typeof ConstantSourceNode === 'undefined') return;
    const floor = new ConstantSourceNode(ctx, { offset: 0.0005 });
    floor.connect(ctx.destination);
    floor.start();
  }

  // A resume asked for after a gesture comes true soon, and is not asked for again meanwhile;
  // one asked for before any gesture waits for ever, so the next gesture asks again.
  function wakeAudio() {
    const current = audio;
    if (current.waking) return;
    current.waking = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    const done = () => { current.waking = false; };
    current.context.resume().then(done, done);
  }

  // The events that count as the player's gesture (a touch counts once it ends, not when it
  // starts).
  for (const name of ['keydown', 'mousedown', 'pointerup', 'touchend', 'click']) {
    window.addEventListener(name, () => startAudio(), true);
  }

  function setMuted(value) {
    muted = value;
    $('mute').textContent = muted ? 'Sonido: no' : 'Sonido: sí';
    $('mute').setAttribute('aria-pressed', muted ? 'false' : 'true');
    if (audio) {
      audio.rest = 'awake';
      if (muted) audio.context.suspend(); else audio.context.resume();
    } else if (!muted) {
      startAudio();
    }
  }

  // ---- keys ----
  function isEnter(code) {
    return code === 'Enter' || code === 'NumpadEnter';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The page's own controls keep the keys that work them: Tab moves between them, Enter and
  // the space bar press the one in focus, and the name field takes what is typed into it.
  function pageTakes(event) {
    if (event.code === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) return true;
    const focus = document.activeElement;
    if (!focus || focus === canvas || focus === document.body) return false;
    if (focus.id === 'name-entry') return true;
    return focus.tagName === 'BUTTON' && (isEnter(event.code) || event.code === 'Space');
  }

  function onKey(event, down) {
    if (!running) return;
    startAudio();
    if (pageTakes(event)) return;
    // Alt+Enter is the page's, not the game's: neither its press nor its release goes on.
    if (isEnter(event.code)) {
      if (down && event.altKey) {
        event.preventDefault();
        if (!event.repeat) toggleFullscreen();
        swallowEnterUp = true;
        return;
      }
      if (!down && swallowEnterUp) {
        swallowEnterUp = false;
        event.preventDefault();
        return;
      }
    }
    // F11 and F12 stay the browser's (full screen, tools); every other key is the game's only.
    if (event.code !== 'F11' && event.code !== 'F12') event.preventDefault();
    if (event.code) {
      push(down ? 1 : 2, event.code);
      if (down) held.add(event.code); else held.delete(event.code);
    }
    // The character the layout typed, accents and dead keys already applied.
    const typed = event.key || '';
    if (down && Array.from(typed).length === 1 && !event.metaKey &&
        !(event.ctrlKey && !event.altKey)) {
      push(3, typed);
    }
  }

  // Keys held when the focus goes would stay down for ever: they are let go.
  function releaseHeld() {
    for (const code of held) push(2, code);
    held.clear();
  }

  window.addEventListener('keydown', (e) => onKey(e, true), true);
  window.addEventListener('keyup', (e) => onKey(e, false), true);
  window.addEventListener('focus', () => { focused = true; poke(); });
  window.addEventListener('blur', () => { focused = false; releaseHeld(); poke(); });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseHeld();
    poke();
  });
  // The picture's area is read when it changes (the window, full screen, the touch controls
  // coming in): reading it at every look would make the browser lay the page out again each time.
  const view = $('view');
  function measure() {
    const ratio = window.devicePixelRatio || 1;
    pageWidth = Math.max(1, Math.round(view.clientWidth * ratio));
    pageHeight = Math.max(1, Math.round(view.clientHeight * ratio));
    sizeChanged = true;
    poke();
  }
  measure();
  if (typeof ResizeObserver !== 'undefined') new ResizeObserver(measure).observe(view);
  window.addEventListener('resize', measure);
  document.addEventListener('fullscreenchange', measure);

  // A click leaves the keys to the game; a button worked from the keyboard keeps the focus.
  function pageButton(id, action) {
    $(id).addEventListener('click', (e) => {
      if (e.detail > 0) e.currentTarget.blur();
      action();
    });
  }
  pageButton('mute', () => setMuted(!muted));
  pageButton('fullscreen', toggleFullscreen);
  $('again').addEventListener('click', () => location.reload());

  // ---- what the program waits for: the touch controls shown, the screen kept awake ----
  let wakeLock = null;
  function keepAwake(wanted) {
    if (!navigator.wakeLock) return;
    if (wanted && !wakeLock && !document.hidden) {
      wakeLock = navigator.wakeLock.request('screen').catch(() => null);
    } else if (!wanted && wakeLock) {
      wakeLock.then((lock) => lock && lock.release()).catch(() => {});
      wakeLock = null;
    }
  }
  function playing() {
    return running && document.body.dataset.panel !== 'menu' && document.body.dataset.panel !== 'none';
  }
  // The browser lets go of the lock when the page is hidden; it is asked for again on return.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) wakeLock = null; else keepAwake(playing());
  });

  // The other parts of the page (the touch controls and pads) feed the program through this.
  Module.estirpePage = {
    push: push,
    poke: poke,  // wakes the program to answer a question of the page's
    running: () => running,
    soundOn: () => !muted,
    panelShown: [],  // called with the panel's name each time it changes
  };

  // ---- for tests and measurements: what the program shows and holds, when its frames came ----
  let inspectionWanted = false;
  let inspectionAnswers = [];
  const drawTimes = [];
  window.estirpe = {
    // A promise of {state, text}: the program's variables and the screen's characters.
    inspect() {
      return new Promise((resolve) => {
        inspectionAnswers.push(resolve);
        inspectionWanted = true;
        poke();
      });
    },
    // The page's clock at each of the last frames drawn.
    drawTimes: drawTimes,
  };

  // ---- what the host calls ----
  function writeString(text, buffer, size) {
    const need = lengthBytesUTF8(text) + 1;
    if (need > size) return -need;
    stringToUTF8(text, buffer, size);
    return 1;
  }

  Module.estirpe = {
    // An input as if from the keyboard (1 a key down, 2 up, by its code; 3 a typed text), for
    // the page's own controls: the replay's bar seeks by typing G, the tick and Enter.
    pushInput: push,
    sleep(ms, wakeUp) {
      let done = false;
      let timer = 0;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        wake = null;
        wakeUp();
      };
      wake = finish;
      // Timers count whole milliseconds and would wake a fraction early.
      timer = setTimeout(finish, Math.max(0, Math.ceil(ms)));
    },
    takeInput(buffer, size) {
      if (!inputs.length) return 0;
      const input = inputs[0];
      const wrote = writeString(input.value, buffer, size);
      if (wrote < 0) return wrote;
      inputs.shift();
      return input.kind;
    },
    active() {
      return focused && !document.hidden;
    },
    viewSize(widthPtr, heightPtr) {
      HEAP32[widthPtr >> 2] = pageWidth;
      HEAP32[heightPtr >> 2] = pageHeight;
      const changed = sizeChanged;
      sizeChanged = false;
      return changed ? 1 : 0;
    },
    draw(rgba, width, height, dx, dy, dw, dh, px, py, pw, ph, whole) {
      if (!drawTimes.length) $('loading').hidden = true;
      drawTimes.push(performance.now());
      if (drawTimes.length > 5000) drawTimes.splice(0, 1000);
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        whole = 1;
      }
      if (whole) {
        dx = 0; dy = 0; dw = width; dh = height;
        const ratio = window.devicePixelRatio || 1;
        canvas.style.left = px / ratio + 'px';
        canvas.style.top = py / ratio + 'px';
        canvas.style.width = pw / ratio + 'px';
        canvas.style.height = ph / ratio + 'px';
      }
      // Straight from the program's memory, which stays put while it is read.
      if (!pixels || pixels.data.buffer !== HEAPU8.buffer || pixels.data.byteOffset !== rgba ||
          pixels.width !== width || pixels.height !== height) {
        pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                               width, height);
      }
      context.putImageData(pixels, 0, 0, dx, dy, dw, dh);
    },
    audioRate() {
      if (!audio || !audio.node || muted) return 0;
      // Suspended in a silence, the sound still runs: the synthesis keeps its place.
      if (audio.context.state !== 'running' && audio.rest === 'awake') return 0;
      return audio.context.sampleRate;
    },
    postSound(entries, count, sample, frozen, quiet) {
      if (!audio || !audio.node) return;
      // A running context keeps the browser's audio threads busy even for silence: in a long
      // one it is suspended, until the next entry. Its frames stand still meanwhile, as the
      // worklet's count of them does.
      if (quiet && audio.rest === 'awake') {
        audio.rest = 'asleep';
        audio.context.suspend();
      } else if (!quiet && audio.rest === 'asleep') {
        audio.rest = 'awake';
        audio.context.resume();
      }
      const ctx = audio.context;
      audio.node.port.postMessage({
        entries: HEAPF64.slice(entries >> 3, (entries >> 3) + count),
        clock: { sample: sample, frame: Math.round(ctx.currentTime * ctx.sampleRate) },
        frozen: frozen !== 0,
      });
    },
    showPanel(name) {
      document.body.dataset.panel = name;
      keepAwake(playing());
      for (const listener of Module.estirpePage.panelShown) listener(name);
    },
    report(line) {
      $('loading').hidden = true;
      const report = $('report');
      report.textContent = line;
      report.hidden = false;
      console.error(line);
    },
    showEnd() {
      running = false;
      Module.estirpe.showPanel('none');
      inputs.length = 0;
      $('end').hidden = false;
      if (audio) audio.context.close();
      audio = null;
    },
    publish(json) {
      window.estirpeScriptResult = JSON.parse(json);
    },
    inspectionAsked() {
      const asked = inspectionWanted;
      inspectionWanted = false;
      return asked ? 1 : 0;
    },
    answerInspection(json) {
      const answer = JSON.parse(json);
      const waiting = inspectionAnswers;
      inspectionAnswers = [];
      for (const resolve of waiting) resolve(answer);
    },
    query(name, buffer, size) {
      const value = new URLSearchParams(location.search).get(name);
      return value === null ? 0 : writeString(value, buffer, size);
    },
  };

  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
  canvas.focus();
})();
