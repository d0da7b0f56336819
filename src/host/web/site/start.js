// Starts the page: loads the program's script, and installs the service worker that keeps the
// site for offline play. Opened as a file, the browser would refuse the program's module, so
// the page says instead how to serve it.
(function () {
  'use strict';

  if (location.protocol === 'file:') {
    const notice = document.getElementById('needs-server');
    for (const element of document.body.children) element.hidden = element !== notice;
    return;
  }

  // The program's module is most of the site: while it comes, the page says so, and how far.
  // It is fetched here, beside the script, and handed to the runtime when both are in.
  const loading = document.getElementById('loading');
  function loaded(bytes, total) {
    loading.textContent = total > 0
      ? 'Cargando el juego… ' + Math.min(99, Math.floor((100 * bytes) / total)) + ' %'
      : 'Cargando el juego… ' + Math.round(bytes / 1024) + ' KB';
  }
  function failed(error) {
    loading.hidden = true;
    const report = document.getElementById('report');
    report.textContent = 'No se pudo cargar el juego: ' + error;
    report.hidden = false;
    // The page's script may be missing too: the button to try again is made to work here.
    const again = document.getElementById('again');
    again.onclick = () => location.reload();
    again.parentElement.hidden = false;
    console.error('Estirpe:', error);
  }

  function fetchCounted(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      const total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      const reader = response.body.getReader();
      const parts = [];
      let bytes = 0;
      const next = () => reader.read().then(({ done, value }) => {
        if (done) return new Blob(parts).arrayBuffer();
        parts.push(value);
        bytes += value.length;
        loaded(bytes, total);
        return next();
      });
      return next();
    });
  }

  loaded(0, 1);
  const module = fetchCounted('estirpe.wasm');
  window.Module = {
    instantiateWasm(imports, done) {
      module.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((made) => done(made.instance, made.module))
        .catch(failed);
      return {};
    },
  };
  module.catch(() => {});

  const program = document.createElement('script');
  program.src = 'estirpe.js';
  program.onerror = () => failed('estirpe.js');
  document.body.appendChild(program);

  // Said beside whatever the page says already, which it does not hide.
  function notice(line) {
    const shown = document.getElementById('notice');
    shown.textContent = shown.hidden || !shown.textContent ? line : shown.textContent + ' · ' + line;
    shown.hidden = false;
    console.warn(line);
  }
  const notOffline = 'Esta página no se puede guardar para jugar sin conexión';

  // After the page has loaded, so that filling the worker's cache does not slow the first one.
  // A first install that fails leaves no worker: the next start registers it again, and tries
  // the whole install anew.
  if (!('serviceWorker' in navigator)) {
    notice(notOffline + ' en este navegador.');
    return;
  }
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').then((registration) => {
      const worker = registration.installing;
      if (!worker || registration.active) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'redundant' && !registration.active) {
          notice(notOffline + ' ahora: se intentará otra vez la próxima vez que se abra.');
        }
      });
    }).catch((error) => {
      console.warn('Estirpe: sin juego fuera de línea:', error);
      notice(notOffline + ' ahora: se intentará otra vez la próxima vez que se abra.');
    });
  });
})();
