// Recordings in the page: the session's own (window.estirpe.recording(), "Descargar la partida",
// "Compartir"), and one to replay: carried in the page's address (#replay=DATA, the recording
// deflated in the zlib format and written in base64url), dropped on the page, or picked with
// "Abrir partida". The C++ side (host/web/Page.cpp) records, checks and replays; this only
// carries the text. Built into estirpe.js after records.js, whose Module.estirpe it adds to.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  // A file dropped or picked waits here for the reload that replays it: an address could be
  // too long for it.
  const KEPT = 'estirpe-replay';
  // What a recording from the address is called in messages; a file keeps its own name.
  const ADDRESS_NAME = 'partida.rec';

  const VIEWER_KEYS = 'Teclas: espacio, pausa; «.», un tic; 1 a 5, x1 x2 x4 x8 y máx.; ' +
    '← →, 5 s; ↓ ↑, 1 min; Inicio y Fin; T, tomar la partida';
  let keysShown = false;

  function notice(line) {
    Module.estirpe.notice(line);
  }

  // ---- the text, deflated and in base64url, and back ----
  async function deflate(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new TextDecoder().decode(await new Response(stream).arrayBuffer());
  }

  function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Null for text that is not base64url without padding.
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // This page's address with `text` to replay in it.
  async function addressOf(text) {
    return location.origin + location.pathname + '#replay=' + toBase64url(await deflate(text));
  }

  // ---- the recording to replay, if the page was given one ----
  // {name, text}, {name, refusal}, or null: read as soon as the page starts, before the program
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
        return Promise.resolve({ name: String(file.name), text: String(file.text) });
      } catch (error) {
        // Not ours: nothing to replay.
      }
    }
    const data = new URLSearchParams(location.hash.slice(1)).get('replay');
    if (data === null) return Promise.resolve(null);
    const refused = (why) => ({ name: ADDRESS_NAME, refusal: 'the recording in the page\'s address ' + why });
    const bytes = fromBase64url(data);
    if (!bytes) return Promise.resolve(refused('is not base64url'));
    return inflate(bytes).then((text) => ({ name: ADDRESS_NAME, text: text }),
                               () => refused('is damaged: it does not inflate'));
  }
  const toReplay = carried();
  let replay = null;

  // Replays `text` (from a file called `name`): the page starts again with it.
  function startReplay(name, text) {
    try {
      window.sessionStorage.setItem(KEPT, JSON.stringify({ name: name, text: text }));
    } catch (error) {
      notice('No se puede abrir la partida: el navegador no la guarda.');
      return;
    }
    history.replaceState(null, '', location.pathname + location.search);
    location.reload();
  }

  function openFile(file) {
    if (!file) return;
    file.text().then((text) => startReplay(file.name, text),
                     () => notice('No se puede leer ' + file.name + '.'));
  }

  // ---- the session's recording ----
  let asked = false;
  let waiting = [];
  // Once the program has ended: its recording's text for good, or null for a run not recorded.
  let last;

  function answer(text) {
    const resolves = waiting;
    waiting = [];
    for (const resolve of resolves) resolve(text);
  }

  // A promise of the session's recording so far, as a file of it would hold it; null for a
  // scripted run, which is not recorded.
  function recording() {
    if (last !== undefined) return Promise.resolve(last);
    return new Promise((resolve) => {
      waiting.push(resolve);
      asked = true;
      Module.estirpePage.poke();
    });
  }
  window.estirpe.recording = recording;

  function pad(n) {
    return String(n).padStart(2, '0');
  }

  function download() {
    recording().then((text) => {
      if (text === null) {
        notice('Esta partida no se graba.');
        return;
      }
      const now = new Date();
      const name = 'estirpe-' + now.getFullYear() + pad(now.getMonth() + 1) + pad(now.getDate()) +
                   '-' + pad(now.getHours()) + pad(now.getMinutes()) + pad(now.getSeconds()) + '.rec';
      const url = URL.createObjectURL(new Blob([text], { type: 'application/octet-stream' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    });
  }

  function share() {
    recording().then((text) => {
      if (text === null) {
        notice('Esta partida no se graba.');
        return;
      }
      return addressOf(text).then((address) => {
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

  // ---- what the host calls ----
  Object.assign(Module.estirpe, {
    // The viewer's line while a replay is watched; its keys are listed in the notice.
    showReplayStatus(line) {
      const status = document.getElementById('replay-status');
      status.textContent = line;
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
    answerRecording(text, final) {
      if (final) last = text;
      answer(text);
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
    // `part`: 0 the name, 1 the text, 2 the reason for refusing it; -N asks for N bytes.
    replayRead(part, buffer, size) {
      const value = [replay.name, replay.text, replay.refusal][part] || '';
      const need = lengthBytesUTF8(value) + 1;
      if (need > size) return -need;
      stringToUTF8(value, buffer, size);
      return 1;
    },
    replayPublish(json) {
      window.estirpeReplayResult = JSON.parse(json);
    },
  });
})();
