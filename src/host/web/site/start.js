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

  const program = document.createElement('script');
  program.src = 'estirpe.js';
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
