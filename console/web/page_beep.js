// The PC speaker's beep, as the page's sound.
var PageBeep = (function () {
  'use strict';

  var audio = null;

  function beep() {
    // Made at the first beep, which a key brings about: browsers let a page sound after one.
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (!audio) return;
    var tone = audio.createOscillator();
    var volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 896;  // the BIOS's bell: timer divisor 533h
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.25);
  }

  return { beep: beep };
})();
