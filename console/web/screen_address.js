// The address follows its screen (index.html#reviews/spellcasting-201, #news/..,
// #credits), and an address opened, or reached with Back and Forward, is shown by the keys a
// reader would press: Esc up to the menu they share, then Down to each entry and Enter. The
// page knows the screen as a reader does: Enter on the highlighted entry opened it when the
// screen changed, and Esc left it.
(function () {
  'use strict';

  // The main menu's entries by the words of their addresses; the others are their labels.
  var kSectionWords = {
    'Introduction': 'introduction', 'Game Reviews': 'reviews', 'News/Releases': 'news',
    'Credits': 'credits',
  };
  var kEnter = [13], kEsc = [27], kDown = [0, 80];
  var kMostEntries = 300;  // more than any menu holds: a walk that finds nothing stops

  var trail = [];  // the words of the screens opened, from the main menu down
  var walking = false;

  function word(label, depth) {
    if (depth === 0 && kSectionWords[label]) return kSectionWords[label];
    return label.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  }

  function addressOf(words) {
    return words.length > 0 ? '#' + words.join('/') : '';
  }

  function wanted() {
    return decodeURIComponent(location.hash.replace(/^#/, '')).split('/').filter(Boolean);
  }

  function showAddress(push) {
    var address = addressOf(trail.map(function (entry) { return entry.word; }));
    if (address === location.hash) return;
    var url = location.pathname + location.search + address;
    if (push) history.pushState(null, '', url);
    else history.replaceState(null, '', url);
  }

  var shownPhrase = '';
  var firstFrame = true;
  function onFrame(phrase, keys) {
    if (firstFrame) {
      // An address opened directly is walked to once the program waits on its first screen.
      firstFrame = false;
      shownPhrase = phrase;
      var target = wanted();
      if (target.length > 0) setTimeout(function () { walkTo(target); }, 0);
      return;
    }
    if (keys.length === 1 && keys[0] === kEnter[0] && shownPhrase)
      trail.push({ word: word(shownPhrase, trail.length) });
    else if (keys.length === 1 && keys[0] === kEsc[0])
      trail.pop();
    shownPhrase = phrase;
    if (!walking && !WebConsole.ended()) showAddress(true);
  }

  function press(keys) {
    WebConsole.giveKeys(keys, true);
    return WebConsole.waiting();  // the program took the keys and waits for the next
  }

  // Down through the menu shown until the entry of that word is highlighted; false if none is.
  function highlight(target) {
    var first = WebConsole.phrase();
    for (var step = 0; step < kMostEntries; step++) {
      if (word(WebConsole.phrase(), trail.length) === target) return true;
      if (!press(kDown) || WebConsole.phrase() === first) return false;
    }
    return false;
  }

  function sharedDepth(target) {
    var depth = 0;
    while (depth < trail.length && depth < target.length && trail[depth].word === target[depth])
      depth++;
    return depth;
  }

  function walkTo(target) {
    walking = true;
    WebConsole.setQuiet(true);
    var depth = sharedDepth(target);
    while (trail.length > depth) {
      var deeper = trail.length;
      if (!press(kEsc) || trail.length === deeper) break;
    }
    while (trail.length < target.length) {
      var before = trail.length;
      if (!highlight(target[trail.length]) || !press(kEnter) || trail.length === before) break;
    }
    WebConsole.setQuiet(false);  // and says what the last step brought
    walking = false;
    showAddress(false);
  }

  window.addEventListener('DOMContentLoaded', function () {
    if (document.body.dataset.program !== 'issueview') return;
    WebConsole.onFrame(onFrame);
    window.addEventListener('popstate', function () {
      if (!WebConsole.ended() && WebConsole.waiting()) walkTo(wanted());
    });
  });
})();
