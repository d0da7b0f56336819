// An audio worklet that writes silence to the speakers, its context running: what a page with
// sound costs the browser while nothing is heard. The context starts at the first key or
// click, as a page's must where the browser asks for a gesture.
'use strict';
(function () {
  const code = `registerProcessor('silence', class extends AudioWorkletProcessor {
    process(inputs, outputs) { outputs[0][0].fill(0); return true; } });`;
  let audio = null;
  function start() {
    if (audio) {
      audio.resume();
      return;
    }
    audio = new AudioContext({ latencyHint: 'playback' });
    const url = URL.createObjectURL(new Blob([code], { type: 'application/javascript' }));
    audio.audioWorklet.addModule(url).then(() => {
      new AudioWorkletNode(audio, 'silence', { numberOfInputs: 0, outputChannelCount: [1] })
        .connect(audio.destination);
      audio.resume();
    });
  }
  for (const name of ['keydown', 'mousedown', 'pointerup', 'touchend']) {
    window.addEventListener(name, start, true);
  }
  window.bareAudioState = () => (audio ? audio.state : 'none');
})();
