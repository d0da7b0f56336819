// The page around the program: canvas, keys, sound, focus and the page's address. The C++ host
// calls into Module.estirpe (host/web/Page.cpp); this file is built into estirpe.js, before
// the runtime.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  // The canvas holds the frame blown up by whole numbers, sharp; the browser stretches it
  // smoothly the last bit to the 4:3 picture it is laid out as.
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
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

  // ---- sound: the program's synthesis renders blocks; a worklet plays them from a queue ----
  const workletCode = `
    class Speaker extends AudioWorkletProcessor {
      constructor() {
        super();
        this.blocks = []; this.offset = 0; this.queued = 0; this.playing = false;
        this.start = Math.round(sampleRate * 0.08);  // what to gather before playing
        this.most = Math.round(sampleRate * 0.25);   // more than this is dropped, oldest first
        this.port.onmessage = (e) => {
          // After a rest the queue starts afresh, so that the next sound gathers its own head
          // start (which also covers the context's resume) rather than trail old silence.
          if (e.data === 'restart') {
            this.blocks = []; this.offset = 0; this.queued = 0; this.playing = false;
            return;
          }
          this.blocks.push(e.data); this.queued += e.data.length;
        };
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        while (this.queued > this.most) {
          const first = this.blocks.shift();
          this.queued -= first.length - this.offset; this.offset = 0;
        }
        if (!this.playing && this.queued < this.start) { out.fill(0); return true; }
        this.playing = true;
        let i = 0;
        while (i < out.length && this.blocks.length) {
          const block = this.blocks[0];
          const n = Math.min(out.length - i, block.length - this.offset);
          out.set(block.subarray(this.offset, this.offset + n), i);
          i += n; this.offset += n; this.queued -= n;
          if (this.offset >= block.length) { this.blocks.shift(); this.offset = 0; }
        }
        if (i < out.length) { out.fill(0, i); this.playing = false; }
        return true;
      }
    }
    registerProcessor('estirpe-speaker', Speaker);`;

  // { context, node, rest, lastSound }; rest is 'awake', 'asleep' (suspended in a silence) or
  // 'waking' (resuming from that).
  let audio = null;
  let muted = false;
  // A running context keeps the browser's audio threads busy even for silence. After this long
  // with nothing but exact zeros (the synthesis at rest: notes fade out by themselves, and
  // everything queued has long been played) it is suspended, until a block sounds again.
  const restAfterMs = 1000;

  function restAudio() {
    audio.rest = 'asleep';
    audio.context.suspend();
  }

  function wakeAudio() {
    audio.rest = 'waking';
    audio.node.port.postMessage('restart');
    audio.context.resume().then(() => {
      if (audio && audio.rest === 'waking') audio.rest = 'awake';
    });
  }

  // Browsers let a page sound only after the player's first key or click.
  function startAudio() {
    if (audio || muted) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || typeof AudioWorkletNode === 'undefined') return;
    try {
      const ctx = new AudioContextClass({ sampleRate: 48000, latencyHint: 'playback' });
      audio = { context: ctx, node: null, rest: 'awake', lastSound: performance.now() };
      const url = URL.createObjectURL(new Blob([workletCode], { type: 'application/javascript' }));
      ctx.audioWorklet.addModule(url).then(() => {
        const node = new AudioWorkletNode(ctx, 'estirpe-speaker',
                                          { numberOfInputs: 0, outputChannelCount: [1] });
        node.connect(ctx.destination);
        audio.node = node;
      }).catch((error) => console.warn('Estirpe: no sound:', error));
      ctx.resume();
    } catch (error) {
      console.warn('Estirpe: no sound:', error);
    }
  }

  function setMuted(value) {
    muted = value;
    $('mute').textContent = muted ? 'Sonido: no' : 'Sonido: sí';
    if (audio) {
      audio.rest = 'awake';
      audio.lastSound = performance.now();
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

  function onKey(event, down) {
    if (!running) return;
    startAudio();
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
  window.addEventListener('mousedown', () => startAudio(), true);
  window.addEventListener('touchstart', () => startAudio(), true);
  window.addEventListener('focus', () => { focused = true; poke(); });
  window.addEventListener('blur', () => { focused = false; releaseHeld(); poke(); });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseHeld();
    poke();
  });
  window.addEventListener('resize', () => { sizeChanged = true; poke(); });
  document.addEventListener('fullscreenchange', () => { sizeChanged = true; poke(); });

  $('mute').addEventListener('click', (e) => { e.currentTarget.blur(); setMuted(!muted); });
  $('fullscreen').addEventListener('click', (e) => { e.currentTarget.blur(); toggleFullscreen(); });
  $('again').addEventListener('click', () => location.reload());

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
      const ratio = window.devicePixelRatio || 1;
      const width = Math.max(1, Math.round(document.documentElement.clientWidth * ratio));
      const height = Math.max(1, Math.round(document.documentElement.clientHeight * ratio));
      if (width !== pageWidth || height !== pageHeight) {
        pageWidth = width;
        pageHeight = height;
        sizeChanged = true;
      }
      HEAP32[widthPtr >> 2] = width;
      HEAP32[heightPtr >> 2] = height;
      const changed = sizeChanged;
      sizeChanged = false;
      return changed ? 1 : 0;
    },
    draw(rgba, width, height, dx, dy, dw, dh, px, py, pw, ph, whole) {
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
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0, dx, dy, dw, dh);
    },
    audioRate() {
      if (!audio || !audio.node || muted) return 0;
      // Suspended in a silence, the sound still runs: the synthesis keeps its place.
      if (audio.context.state !== 'running' && audio.rest === 'awake') return 0;
      return audio.context.sampleRate;
    },
    playAudio(samples, count) {
      if (!audio || !audio.node) return;
      const block = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
      const now = performance.now();
      if (block.some((value) => value !== 0)) {
        audio.lastSound = now;
        if (audio.rest === 'asleep') wakeAudio();
      } else if (audio.rest === 'asleep') {
        return;
      } else if (audio.rest === 'awake' && now - audio.lastSound > restAfterMs) {
        restAudio();
        return;
      }
      audio.node.port.postMessage(block, [block.buffer]);
    },
    report(line) {
      const report = $('report');
      report.textContent = line;
      report.hidden = false;
      console.error(line);
    },
    showEnd() {
      running = false;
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
