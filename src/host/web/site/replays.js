// Recordings in the page: the session's own (window.estirpe.recording(), "Descargar la partida",
// "Compartir"), and one to replay: carried in the page's address (#replay=DATA, the recording
// deflated in the zlib format and written in base64url), dropped on the page, or picked with
// "Abrir partida". The C++ side (host/web/Page.cpp) records, checks and replays; this only
// carries the bytes, whole, as a file holds them. Built into estirpe.js after records.js, whose
// Module.estirpe it adds to.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  // A file dropped or picked waits here for the reload that replays it: an address could be
  // too long for it.
  const KEPT = 'estirpe-replay';
  // What a recording from the address is called in messages; a file keeps its own name.
  const ADDRESS_NAME = 'partida.rec';
  // The most an address's recording may inflate to: nine hours of play need about 5 MB (a
  // scripted player's 547 KB an hour, one playing by hand some 670 KB), and nothing longer fits
  // in an address deflated. Past it, inflating stops at once: a few bytes could make gigabytes.
  const MOST_INFLATED = 8 * 1024 * 1024;
  // What the address is fed to the inflater by: each piece inflates to a megabyte at most.
  const INFLATE_PIECE = 1024;
  // The longest address Chromium opens (its url::kMaxURLChars, 2 MB): one more and the
  // navigation fails without a word.
  const LONGEST_ADDRESS = 2 * 1024 * 1024;

  const VIEWER_KEYS = 'Teclas: espacio, pausa; «.» y «,», un tic adelante y atrás; 1 a 5, ' +
    'x1 x2 x4 x8 y máx. (- y +, también x1/2 y x1/4); ← →, 5 s; ↓ ↑, 1 min; Inicio y Fin; ' +
    'G, ir a un tic o a un tiempo (m:ss) y Intro; I, las teclas; T, tomar la partida';
  let keysShown = false;

  function notice(line) {
    Module.estirpe.notice(line);
  }

  // ---- the recording, deflated and in base64url, and back ----
  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The bytes `bytes` inflate to, or null past MOST_INFLATED. Fed a piece at a time, and read
  // as it comes, so that the page holds no more than the bound and a piece's worth.
  async function inflate(bytes) {
    let at = 0;
    const source = new ReadableStream({
      pull(controller) {
        if (at >= bytes.length) {
          controller.close();
          return;
        }
        controller.enqueue(bytes.slice(at, at + INFLATE_PIECE));
        at += INFLATE_PIECE;
      },
    }, { highWaterMark: 0 });
    const reader = source.pipeThrough(new DecompressionStream('deflate')).getReader();
    const pieces = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > MOST_INFLATED) {
        reader.cancel().catch(() => {});
        return null;
      }
      pieces.push(value);
    }
    const whole = new Uint8Array(length);
    let end = 0;
    for (const piece of pieces) {
      whole.set(piece, end);
      end += piece.length;
    }
    return whole;
  }

  // Bytes kept as a string of one character a byte, for the session's storage, and back.
  function toBinary(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return binary;
  }

  function fromBinary(binary) {
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i) & 0xFF;
    return bytes;
  }

  function toBase64url(bytes) {
    return btoa(toBinary(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Null for text that is not base64url without padding.
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // This page's address with the recording `bytes` to replay in it.
  async function addressOf(bytes) {
    return location.origin + location.pathname + '#replay=' + toBase64url(await deflate(bytes));
  }

  // ---- the recording to replay, if the page was given one ----
  // {name, bytes}, {name, refusal}, or null: read as soon as the page starts, before the program
  // asks for it.
  function carried() {
    let kept = null;
    try {
      kept = window.sessionStorage.getItem(KEPT);
      // Replayed once: the next reload plays.
      window.sessionStorage.removeItem(KEPT);
    } catch (error) {
      kept = null;
    }
    if (kept) {
      try {
        const file = JSON.parse(kept);
        // A page of an older build kept the text.
        const bytes = typeof file.bytes === 'string' ? fromBinary(file.bytes)
                                                     : new TextEncoder().encode(String(file.text));
        return Promise.resolve({ name: String(file.name), bytes: bytes });
      } catch (error) {
        // Not ours: nothing to replay.
      }
    }
    const data = new URLSearchParams(location.hash.slice(1)).get('replay');
    if (data === null) return Promise.resolve(null);
    const refused = (why) => ({ name: ADDRESS_NAME, refusal: 'the recording in the page\'s address ' + why });
    const bytes = fromBase64url(data);
    if (!bytes) return Promise.resolve(refused('is not base64url'));
    return inflate(bytes).then(
      (inflated) => inflated ? { name: ADDRESS_NAME, bytes: inflated }
        : refused('inflates to more than ' + MOST_INFLATED + ' bytes, longer than nine hours ' +
                  'of play need: it is not taken'),
      () => refused('is damaged: it does not inflate'));
  }
  const toReplay = carried();
  let replay = null;

  // A name from outside as the page shows it: at most 40 characters, controls escaped.
  function shownName(name) {
    const characters = Array.from(name);
    const shown = characters.slice(0, 40).join('')
      .replace(/[\u0000-\u001f\u007f-\u009f]/g,
               (c) => '\\x' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0'));
    return characters.length > 40 ? shown + '...' : shown;
  }

  // Replays `bytes` (from a file called `name`): the page starts again with it. A seed or a
  // script in the address stays behind: the replay is what the player asked for now.
  function startReplay(name, bytes) {
    try {
      window.sessionStorage.setItem(KEPT, JSON.stringify({ name: name, bytes: toBinary(bytes) }));
    } catch (error) {
      notice('No se puede abrir la partida: el navegador no la guarda.');
      return;
    }
    const query = new URLSearchParams(location.search);
    query.delete('seed');
    query.delete('script');
    const rest = query.toString();
    history.replaceState(null, '', location.pathname + (rest ? '?' + rest : ''));
    location.reload();
  }

  function openFile(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => startReplay(file.name, new Uint8Array(buffer)),
                            () => notice('No se puede leer «' + shownName(file.name) + '».'));
  }

  // ---- the session's recording ----
  let asked = false;
  let waiting = [];
  // Once the program has ended: its recording's bytes for good, or null for a run not recorded.
  let last;

  function answer(bytes) {
    const resolves = waiting;
    waiting = [];
    for (const resolve of resolves) resolve(bytes);
  }

  // A promise of the session's recording so far, the bytes a file of it would hold; null for a
  // scripted run, which is not recorded.
  function recording() {
    if (last !== undefined) return Promise.resolve(last);
    return new Promise((resolve) => {
      waiting.push(resolve);
      asked = true;
      Module.estirpePage.poke();
    });
  }
  // For tests: the same as text.
  window.estirpe.recording = () =>
    recording().then((bytes) => bytes === null ? null : new TextDecoder().decode(bytes));

  function pad(n) {
    return String(n).padStart(2, '0');
  }

  function download() {
    recording().then((bytes) => {
      if (bytes === null) {
        notice('Esta partida no se graba.');
        return;
      }
      const now = new Date();
      const name = 'estirpe-' + now.getFullYear() + pad(now.getMonth() + 1) + pad(now.getDate()) +
                   '-' + pad(now.getHours()) + pad(now.getMinutes()) + pad(now.getSeconds()) + '.rec';
      Module.estirpe.offerDownload(bytes, name, 'application/octet-stream');
    });
  }

  function share() {
    recording().then((bytes) => {
      if (bytes === null) {
        notice('Esta partida no se graba.');
        return;
      }
      return addressOf(bytes).then((address) => {
        if (address.length > LONGEST_ADDRESS) {
          notice('La partida es demasiado larga para una dirección (' + address.length +
                 ' caracteres; el navegador abre ' + LONGEST_ADDRESS + ' como mucho): ' +
                 'se descarga en un archivo, que se abre con «Abrir partida».');
          download();
          return;
        }
        const shown = () => window.prompt('Copia esta dirección:', address);
        if (!navigator.clipboard || !navigator.clipboard.writeText) {
          shown();
          return;
        }
        return navigator.clipboard.writeText(address).then(() => notice('Dirección copiada'), shown);
      });
    }).catch(() => notice('No se puede compartir la partida.'));
  }

  // A click leaves the keys to the game; a button worked from the keyboard keeps the focus.
  function barButton(id, action) {
    $(id).addEventListener('click', (e) => {
      if (e.detail > 0) e.currentTarget.blur();
      action();
    });
  }
  barButton('download', download);
  barButton('share', share);
  const picker = $('replay-file');
  barButton('open', () => picker.click());
  picker.addEventListener('change', () => openFile(picker.files[0]));
  const hasFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (hasFiles(e)) e.preventDefault();
  });
  document.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });

  // ---- the replay's bar: dragged to a place, it goes there once let go ----
  const seekBar = $('replay-seek');
  let dragging = false;
  seekBar.addEventListener('input', () => {
    dragging = true;
    seekBar.title = 'tic ' + seekBar.value;
  });
  seekBar.addEventListener('change', () => {
    // Read first: each input may wake the program at once, whose new line moves the bar.
    const place = seekBar.value;
    dragging = false;
    seekBar.blur();
    // As the viewer's keys would: Esc leaves a place half typed, then G, the tick and Enter.
    const put = Module.estirpe.pushInput;
    for (const code of ['Escape', 'KeyG']) {
      put(1, code);
      put(2, code);
    }
    put(3, place);
    put(1, 'Enter');
    put(2, 'Enter');
  });

  // ---- what the host calls ----
  Object.assign(Module.estirpe, {
    // The viewer's line while a replay is watched; its keys are listed in the notice.
    showReplayStatus(line) {
      const status = document.getElementById('replay-status');
      status.textContent = line;
      $('replay-strip').hidden = !line;
      // The bar stands where the line says, but while it is dragged.
      const place = /tic (\d+) de (\d+)/.exec(line);
      seekBar.hidden = !place;
      if (place && !dragging) {
        seekBar.max = place[2];
        seekBar.value = place[1];
      }
      status.title = line ? VIEWER_KEYS : '';
      if (line && !keysShown) {
        keysShown = true;
        notice(VIEWER_KEYS);
      }
    },
    recordingAsked() {
      const was = asked;
      asked = false;
      return was ? 1 : 0;
    },
    answerRecording(bytes, final) {
      if (final) last = bytes;
      answer(bytes);
    },
    noRecording() {
      last = null;
      answer(null);
    },
    // Wakes the program with 0 (nothing to replay), 1 (a recording) or 2 (one refused).
    replayWait(wakeUp) {
      toReplay.then((found) => {
        replay = found;
        wakeUp(!found ? 0 : found.refusal !== undefined ? 2 : 1);
      });
    },
    // `part`: 0 the name, 1 the bytes, 2 the reason for refusing it, their count at lengthPtr;
    // -N asks for N bytes.
    replayRead(part, buffer, size, lengthPtr) {
      if (part === 1) {
        const bytes = replay.bytes || new Uint8Array(0);
        if (bytes.length + 1 > size) return -(bytes.length + 1);
        HEAPU8.set(bytes, buffer);
        HEAP32[lengthPtr >> 2] = bytes.length;
        // The program keeps its own copy from here.
        replay.bytes = null;
        return 1;
      }
      const value = [replay.name, null, replay.refusal][part] || '';
      const need = lengthBytesUTF8(value) + 1;
      if (need > size) return -need;
      HEAP32[lengthPtr >> 2] = stringToUTF8(value, buffer, size);
      return 1;
    },
    replayPublish(json) {
      window.estirpeReplayResult = JSON.parse(json);
    },
  });
})();
