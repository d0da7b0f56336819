// The record table kept in the browser's storage between visits, as the text of a record file,
// and the page's one-line notice. The C++ side (host/web/Page.cpp) reads, merges and decides;
// this only reaches the storage, under a lock that the site's other tabs respect. Built into
// estirpe.js after page.js, whose Module.estirpe it adds to.
(function () {
  'use strict';

  const KEY = 'estirpe-records';
  const ASIDE = 'estirpe-records-damaged';
  // What a damaged table too large to keep twice in the storage is downloaded as.
  const DOWNLOADED = 'estirpe-records-damaged.txt';

  // The storage, or null where the browser keeps none or will not let this page use it.
  function storage() {
    try {
      return window.localStorage || null;
    } catch (error) {
      return null;
    }
  }

  // Lets the lock go; null while this tab does not hold it.
  let release = null;

  // Hands `data` (text or bytes) to the browser as a file called `name`.
  function offerDownload(data, name, type = 'text/plain') {
    const url = URL.createObjectURL(new Blob([data], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  Object.assign(Module.estirpe, {
    offerDownload,
    // Calls wakeUp once this tab holds the lock: it keeps it, by a promise not yet resolved,
    // until recordsUnlock. Without locks, or when the browser refuses one, it goes on at once.
    recordsLock(wakeUp) {
      let woken = false;
      const wake = () => {
        if (woken) return;
        woken = true;
        wakeUp();
      };
      if (!navigator.locks) {
        wake();
        return;
      }
      try {
        navigator.locks.request(KEY, () => new Promise((resolve) => {
          release = resolve;
          wake();
        })).catch(wake);
      } catch (error) {
        wake();
      }
    },
    recordsUnlock() {
      const letGo = release;
      release = null;
      if (letGo) letGo();
    },
    // 0: nothing stored, 1: the text (its bytes' count at lengthPtr), 2: no storage to be used,
    // -N: a buffer of N bytes is needed.
    recordsRead(buffer, size, lengthPtr) {
      let text = null;
      try {
        const store = storage();
        if (!store) return 2;
        text = store.getItem(KEY);
      } catch (error) {
        return 2;
      }
      if (text === null) return 0;
      const need = lengthBytesUTF8(text) + 1;
      if (need > size) return -need;
      HEAP32[lengthPtr >> 2] = stringToUTF8(text, buffer, size);
      return 1;
    },
    // 1 once stored; 0 when the storage refuses (disabled, or full).
    recordsWrite(text) {
      try {
        const store = storage();
        if (!store) return 0;
        store.setItem(KEY, text);
        return 1;
      } catch (error) {
        return 0;
      }
    },
    // Moves the stored text under the first key of ASIDE, ASIDE-2, ASIDE-3... that holds
    // nothing, so that nothing kept aside before is overwritten: 1 and that key. A text too
    // large to be kept twice within the storage's quota is downloaded instead, and the stored
    // one removed, so that a new table can start: 2 and the file's name. 0 when the storage
    // refuses (the text then stays where it is), -N: a buffer of N bytes is needed.
    recordsSetAside(buffer, size) {
      let store = null;
      let key = ASIDE;
      let text = null;
      try {
        store = storage();
        if (!store) return 0;
        for (let n = 2; store.getItem(key) !== null; n++) key = ASIDE + '-' + n;
        text = store.getItem(KEY);
      } catch (error) {
        return 0;
      }
      const need = Math.max(lengthBytesUTF8(key), lengthBytesUTF8(DOWNLOADED)) + 1;
      if (need > size) return -need;
      if (text === null) {
        stringToUTF8(key, buffer, size);
        return 1;
      }
      try {
        store.setItem(key, text);
        store.removeItem(KEY);
        stringToUTF8(key, buffer, size);
        return 1;
      } catch (error) {
        // Not kept twice: the player gets it as a file.
      }
      try {
        offerDownload(text, DOWNLOADED);
        store.removeItem(KEY);
      } catch (error) {
        return 0;
      }
      stringToUTF8(DOWNLOADED, buffer, size);
      return 2;
    },
    notice(line) {
      const notice = document.getElementById('notice');
      notice.textContent = line;
      notice.hidden = false;
      console.warn(line);
    },
  });
})();
