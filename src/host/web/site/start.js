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

  // After the page has loaded, so that filling the worker's cache does not slow the first one.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn('Estirpe: sin juego fuera de línea:', error);
      });
    });
  }
})();
