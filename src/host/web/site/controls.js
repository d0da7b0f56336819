// The touch controls and the pads. They press keys through the program: the page says which
// control or pad input is down ("club", "0 start") and the host asks the program which key that
// means now (the keys as redefined, the menu's choices), as the desktop does for its pads.
// This file is built into estirpe.js after page.js.
(function () {
  'use strict';

  const page = Module.estirpePage;
  const CONTROL_DOWN = 4, CONTROL_UP = 5, PAD_DOWN = 6, PAD_UP = 7;
  const $ = (id) => document.getElementById(id);

  // ---- touch: shown from the first touch on, never for a mouse or a keyboard ----
  // Each finger on a control: { control, element, directions (the pad's, a Set) }.
  const fingers = new Map();
  // How many fingers hold each control: two on one control press it once.
  const holders = new Map();

  function press(control, element) {
    const count = holders.get(control) || 0;
    holders.set(control, count + 1);
    if (count > 0) return;
    if (element) element.classList.add('down');
    page.push(CONTROL_DOWN, control);
  }

  function lift(control, element) {
    const count = holders.get(control) || 0;
    if (count === 0) return;
    holders.set(control, count - 1);
    if (count > 1) return;
    if (element) element.classList.remove('down');
    page.push(CONTROL_UP, control);
  }

  // A control is felt as it is pressed by touch, where the device can, unless the sound is off.
  const BUZZ_MS = 12;
  function buzz() {
    if (page.soundOn() && navigator.vibrate) navigator.vibrate(BUZZ_MS);
  }

  // What ends the program (Esc in a game, the menu's "5") takes a deliberate hold on touch,
  // shown filling: a graze, or a thumb that slips onto it, presses nothing.
  const DELIBERATE = new Set(['esc', 'menu-5']);
  const HOLD_MS = 500;

  function startHold(finger) {
    finger.element.classList.add('holding');
    finger.timer = setTimeout(() => {
      finger.timer = 0;
      stopFilling(finger);
      press(finger.control, finger.element);
      buzz();
    }, HOLD_MS);
  }

  // The fill empties when the last finger filling it goes.
  function stopFilling(finger) {
    for (const other of fingers.values()) {
      if (other !== finger && other.element === finger.element && other.timer) return;
    }
    finger.element.classList.remove('holding');
  }

  // A finger let go of: its control goes up, or its hold, not yet through, comes to nothing.
  function release(finger) {
    if (finger.control === 'pad') {
      for (const name of finger.directions) lift(name, arms[name]);
    } else if (finger.timer) {
      clearTimeout(finger.timer);
      finger.timer = 0;
      stopFilling(finger);
    } else {
      lift(finger.control, finger.element);
    }
  }

  const pad = document.querySelector('[data-control="pad"]');
  const arms = {};
  for (const arm of pad.querySelectorAll('[data-arm]')) arms[arm.dataset.arm] = arm;

  // The directions of a point against the pad's centre: eight sectors, and nothing in the
  // middle, so that a thumb resting there walks nowhere.
  function directionsAt(x, y) {
    const box = pad.getBoundingClientRect();
    const dx = x - (box.left + box.width / 2);
    const dy = y - (box.top + box.height / 2);
    const found = new Set();
    if (Math.hypot(dx, dy) < box.width * 0.12) return found;
    const sector = (Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) + 8) % 8;
    const names = [['right'], ['right', 'down'], ['down'], ['down', 'left'], ['left'],
                   ['left', 'up'], ['up'], ['up', 'right']][sector];
    for (const name of names) found.add(name);
    return found;
  }

  function aim(finger, x, y) {
    const now = directionsAt(x, y);
    for (const name of finger.directions) if (!now.has(name)) lift(name, arms[name]);
    for (const name of now) if (!finger.directions.has(name)) press(name, arms[name]);
    finger.directions = now;
  }

  function controlAt(touch) {
    const element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element ? element.closest('[data-control]') : null;
  }

  // A touch screen's layout is there from the start where the main pointer is a finger, so
  // that the controls coming in move nothing under it; elsewhere it comes with the first touch.
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
    document.body.classList.add('touch-layout');
  }

  // The first touch only wakes the page (its sound, its controls): until every finger of it has
  // been lifted, nothing is pressed, not even the control that has just appeared under one.
  let waking = false;

  function touchMode() {
    if (document.body.classList.contains('touch')) return false;
    document.body.classList.add('touch', 'touch-layout');
    waking = true;
    return true;
  }

  function onTouchStart(event) {
    if (touchMode() || waking) {
      // Nor does it scroll, zoom or click what lies under it.
      if (event.cancelable) event.preventDefault();
      return;
    }
    if (!page.running()) return;
    let handled = false;
    for (const touch of event.changedTouches) {
      const element = controlAt(touch);
      if (!element) continue;
      handled = true;
      const control = element.dataset.control;
      const finger = { control: control, element: element, directions: new Set(), timer: 0 };
      fingers.set(touch.identifier, finger);
      if (control === 'pad') {
        aim(finger, touch.clientX, touch.clientY);
        buzz();
      } else if (DELIBERATE.has(control)) {
        startHold(finger);
      } else {
        press(control, element);
        buzz();
      }
    }
    // No scrolling, zooming or mouse clicks made up from the touch, on a control or the picture.
    if (handled || event.target.closest('#stage')) event.preventDefault();
  }

  // A finger on the pad slides from one direction to the next; one on a button stays on it.
  function onTouchMove(event) {
    if (waking) {
      if (event.cancelable) event.preventDefault();
      return;
    }
    for (const touch of event.changedTouches) {
      const finger = fingers.get(touch.identifier);
      if (finger && finger.control === 'pad') aim(finger, touch.clientX, touch.clientY);
    }
    if (event.cancelable) event.preventDefault();
  }

  function onTouchEnd(event) {
    if (waking) {
      waking = event.touches.length > 0;
      return;
    }
    for (const touch of event.changedTouches) {
      const finger = fingers.get(touch.identifier);
      if (!finger) continue;
      release(finger);
      fingers.delete(touch.identifier);
      if (finger.control === 'menu-1' && event.type === 'touchend') fullScreenToPlay();
    }
  }

  // On a phone a game plays best on the whole screen; the first game asks for it, as a tap
  // lets a page do, and the player leaves it with the browser's own gesture.
  let askedFullScreen = false;
  function fullScreenToPlay() {
    if (askedFullScreen || document.fullscreenElement) return;
    askedFullScreen = true;
    const root = document.documentElement;
    if (root.requestFullscreen) root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }

  function liftEveryFinger() {
    for (const finger of Array.from(fingers.values())) release(finger);
    fingers.clear();
  }

  const options = { passive: false, capture: true };
  window.addEventListener('touchstart', onTouchStart, options);
  window.addEventListener('touchmove', onTouchMove, options);
  window.addEventListener('touchend', onTouchEnd, options);
  window.addEventListener('touchcancel', onTouchEnd, options);
  window.addEventListener('blur', liftEveryFinger);
  document.addEventListener('visibilitychange', () => { if (document.hidden) liftEveryFinger(); });
  // What a long press would bring up (a menu, a magnifier) has no place on the controls.
  window.addEventListener('contextmenu', (e) => {
    if (document.body.classList.contains('touch')) e.preventDefault();
  });

  // ---- the bar, folded on touch screens into "Menú", which opens its buttons over the page ----
  const more = $('more');
  function openBar(open) {
    document.body.classList.toggle('bar-open', open);
    more.setAttribute('aria-expanded', open ? 'true' : 'false');
    more.textContent = open ? 'Volver' : 'Menú';
  }
  $('bar').addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    if (button === more) openBar(!document.body.classList.contains('bar-open'));
    else openBar(false);
  });

  // ---- the name of a record, typed on the device's own keyboard ----
  // The field shows on touch screens only, while the program asks for the name. What is typed
  // into it goes to the program as typed characters; what is taken back, as Backspace; so the
  // device's keyboard may compose and correct as it likes.
  const nameField = $('name-entry');
  let sent = [];  // the characters the program has been sent, one code point each

  function key(code) {
    page.push(1, code);
    page.push(2, code);
  }

  // The field holds what the record will keep, as it will keep it: NAME_LENGTH characters at
  // most, case and all, each as the PC's code page has it (a capital with an accent the code
  // page lacks loses the accent, any other missing character is a "?"), and neither blanks
  // before the name nor commas, which the line input would drop with all that follows them.
  const NAME_LENGTH = 8;
  const CODE_PAGE = new Set(Array.from(
    ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~' +
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
    '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0'));
  const PLAIN_CAPITALS = { Á: 'A', À: 'A', Â: 'A', Ã: 'A', Í: 'I', Ì: 'I', Î: 'I', Ó: 'O',
                           Ò: 'O', Ô: 'O', Õ: 'O', Ú: 'U', Ù: 'U', Û: 'U', È: 'E', Ê: 'E' };

  function asKept(text) {
    const characters = Array.from(text)
      .map((c) => (CODE_PAGE.has(c) ? c : PLAIN_CAPITALS[c] || '?'));
    while (characters.length && characters[0] === ' ') characters.shift();
    return characters.filter((c) => c !== ',').slice(0, NAME_LENGTH);
  }

  nameField.addEventListener('input', () => {
    const now = asKept(nameField.value);
    if (now.join('') !== nameField.value) nameField.value = now.join('');
    let same = 0;
    while (same < sent.length && same < now.length && sent[same] === now[same]) same++;
    for (let i = same; i < sent.length; i++) key('Backspace');
    for (let i = same; i < now.length; i++) page.push(3, now[i]);
    sent = now;
  });
  nameField.addEventListener('keydown', (e) => {
    if (e.code === 'Escape' || e.key === 'Escape') {
      e.preventDefault();
      key('Escape');
      nameField.value = '';
      sent = [];
    }
  });
  $('name-form').addEventListener('submit', (e) => {
    e.preventDefault();
    key('Enter');
  });

  page.panelShown.push((panel) => {
    if (panel === 'name') {
      nameField.value = '';
      sent = [];
      // Where the browser allows it without a tap, the keyboard comes up at once; elsewhere a
      // tap on the field brings it.
      if (document.body.classList.contains('touch')) nameField.focus({ preventScroll: true });
    } else if (document.activeElement === nameField) {
      nameField.blur();
    }
  });

  // ---- pads, through the Gamepad API, in its standard layout ----
  const BUTTONS = { 0: 'a', 1: 'b', 2: 'x', 3: 'y', 8: 'back', 9: 'start',
                    12: 'up', 13: 'down', 14: 'left', 15: 'right' };
  // A stick half is pressed past half its travel and let go below 30%, as on the desktop.
  const PRESS_TRAVEL = 0.5, RELEASE_TRAVEL = 0.3;
  // A pad in use is looked at every 10 ms; one that has lain still for two seconds, every 50.
  const IN_USE_MS = 10, STILL_MS = 50, STILL_AFTER_MS = 2000;

  // By the pad's index: { buttons: [bool], levers: [bool x4], holders: {input: count} }.
  const pads = new Map();
  let padTimer = 0;
  let lastPadChange = 0;

  function hold(index, state, input) {
    const count = state.holders[input] || 0;
    state.holders[input] = count + 1;
    if (count === 0) page.push(PAD_DOWN, index + ' ' + input);
  }

  function letGo(index, state, input) {
    const count = state.holders[input] || 0;
    if (count === 0) return;
    state.holders[input] = count - 1;
    if (count === 1) page.push(PAD_UP, index + ' ' + input);
  }

  function change(index, state, input, down) {
    lastPadChange = performance.now();
    if (down) hold(index, state, input); else letGo(index, state, input);
  }

  function readPad(gamepad) {
    let state = pads.get(gamepad.index);
    if (!state) {
      state = { buttons: [], levers: [false, false, false, false], holders: {} };
      pads.set(gamepad.index, state);
    }
    gamepad.buttons.forEach((button, i) => {
      const down = typeof button === 'object' ? button.pressed : button > 0.5;
      if (down === !!state.buttons[i]) return;
      state.buttons[i] = down;
      change(gamepad.index, state, BUTTONS[i] || 'other', down);
    });
    // The left stick: up, down, left, right.
    const x = gamepad.axes[0] || 0, y = gamepad.axes[1] || 0;
    [-y, y, -x, x].forEach((travel, i) => {
      const down = travel >= (state.levers[i] ? RELEASE_TRAVEL : PRESS_TRAVEL);
      if (down === state.levers[i]) return;
      state.levers[i] = down;
      change(gamepad.index, state, ['up', 'down', 'left', 'right'][i], down);
    });
  }

  function forget(index) {
    const state = pads.get(index);
    if (!state) return;
    for (const input of Object.keys(state.holders)) {
      if (state.holders[input] > 0) page.push(PAD_UP, index + ' ' + input);
    }
    pads.delete(index);
  }

  function lookAtPads() {
    padTimer = 0;
    const seen = new Set();
    for (const gamepad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!gamepad || !gamepad.connected) continue;
      seen.add(gamepad.index);
      if (page.running() && document.hasFocus()) readPad(gamepad);
    }
    for (const index of Array.from(pads.keys())) if (!seen.has(index)) forget(index);
    // The last pad gone: none is read again until one connects.
    padConnected = seen.size > 0;
    if (!padConnected) return;
    const still = performance.now() - lastPadChange > STILL_AFTER_MS;
    padTimer = setTimeout(lookAtPads, still ? STILL_MS : IN_USE_MS);
  }

  function startPads() {
    if (!padTimer) lookAtPads();
  }

  // Listening for pads, or reading them once, sets the browser polling them in a thread of its
  // own, pad or no pad. Until a pad has been seen here the page listens only in short windows
  // (a pad shows itself at a press, so one held or pressed again falls into a window within
  // seconds); once one has, it listens all the time, on later visits too, and reads the pads
  // only while one is connected.
  const WINDOW_MS = 250, WINDOW_EVERY_MS = 5000;
  const PAD_SEEN_KEY = 'estirpe-pad-seen';
  function padSeenBefore() {
    try { return localStorage.getItem(PAD_SEEN_KEY) === '1'; } catch (e) { return false; }
  }
  function rememberPad() {
    try { localStorage.setItem(PAD_SEEN_KEY, '1'); } catch (e) { /* not kept: windows again */ }
  }
  let padSeen = padSeenBefore();
  let padConnected = false;
  let listening = false;
  let windowTimer = 0;

  function padConnectedNow() {
    padConnected = true;
    if (!padSeen) {
      padSeen = true;
      rememberPad();
      clearTimeout(windowTimer);
      windowTimer = 0;
    }
    startPads();
  }
  function padDisconnected(e) {
    forget(e.gamepad.index);
  }
  function listen(on) {
    if (on === listening) return;
    listening = on;
    const method = on ? 'addEventListener' : 'removeEventListener';
    window[method]('gamepadconnected', padConnectedNow);
    window[method]('gamepaddisconnected', padDisconnected);
  }
  function openWindow() {
    listen(true);
    windowTimer = setTimeout(closeWindow, WINDOW_MS);
  }
  function closeWindow() {
    if (padSeen) return;
    listen(false);
    windowTimer = setTimeout(openWindow, WINDOW_EVERY_MS - WINDOW_MS);
  }

  // A pad let go of with the focus; its buttons are read afresh on return.
  window.addEventListener('blur', () => { for (const index of Array.from(pads.keys())) forget(index); });
  window.addEventListener('focus', () => { if (padConnected) startPads(); });
  if (padSeen) listen(true); else openWindow();
})();
