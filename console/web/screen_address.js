// The address follows its screen (index.html#reviews/spellcasting-201, #news/..,
// #credits), and an address opened, or reached with Back and Forward, is shown by the keys a
// reader would press: Esc up to the menu they share, then Down to each entry and Enter. The
// program says where the reader is (the menu or page by its name, the entry, the article), so
// the address is made from that.
(function () {
  'use strict';

  // The words of the addresses of the main menu's screens, by their names; an entry's word is
  // its label in small letters.
  var kScreenWords = {
    'Game Reviews': 'reviews', 'News/Releases': 'news', 'Introduction': 'introduction',
    'Credits': 'credits',
  };
  var kMostEntries = 300;  // more than any menu holds: a walk that finds nothing stops

  var trail = [];   // the words of the screens open, from the main menu down
  var section = ''; // the word of the section menu last open, which an article belongs to
  var walking = false;

  function word(label) {
    return label.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  }

  // The trail of the place the program reports.
  function trailOf(place) {
    if (!place) return trail;
    if (place.kind === 'menu' && kScreenWords[place.title]) {
      section = kScreenWords[place.title];
      return [section];
    }
    if (place.kind === 'menu') return [];
    if (place.kind === 'page') return kScreenWords[place.title] ? [kScreenWords[place.title]] : [];
    if (place.kind === 'article') return [section, word(place.title)];
    return trail;
  }

  // The word of the highlighted entry, as its screen's address has it.
  function highlighted() {
    var place = WebConsole.place();
    if (!place || place.kind !== 'menu') return '';
    var entry = place.entry.replace(/^[\s\u2500]+/, '');
    return trail.length === 0 && kScreenWords[entry] ? kScreenWords[entry] : word(entry);
  }

  function addressOf(words) {
    return words.length > 0 ? '#' + words.join('/') : '';
  }

  function wanted() {
    return decodeURIComponent(location.hash.replace(/^#/, '')).split('/').filter(Boolean);
  }

  function showAddress(push) {
    var address = addressOf(trail);
    if (address === location.hash) return;
    var url = location.pathname + location.search + address;
    if (push) history.pushState(null, '', url);
    else history.replaceState(null, '', url);
  }

  var firstFrame = true;
  function onFrame() {
    trail = trailOf(WebConsole.place());
    if (firstFrame) {
      // An address opened directly is walked to once the program waits on its first screen.
      firstFrame = false;
      var target = wanted();
      if (target.length > 0) setTimeout(function () { walkTo(target); }, 0);
      return;
    }
    if (!walking && !WebConsole.ended()) showAddress(true);
  }

  function press(key) {
    WebConsole.giveKeys(WebConsole.keyCodes(key), true);
    return WebConsole.waiting();  // the program took the keys and waits for the next
  }

  // Down through the menu shown until the entry of that word is highlighted; false if none is.
  function highlight(target) {
    var first = WebConsole.place() && WebConsole.place().number;
    for (var step = 0; step < kMostEntries; step++) {
      if (highlighted() === target) return true;
      if (!press('down') || WebConsole.place().number === first) return false;
    }
    return false;
  }

  function sharedDepth(target) {
    var depth = 0;
    while (depth < trail.length && depth < target.length && trail[depth] === target[depth])
      depth++;
    return depth;
  }

  function walkTo(target) {
    walking = true;
    WebConsole.setQuiet(true);
    var depth = sharedDepth(target);
    while (trail.length > depth) {
      var deeper = trail.length;
      if (!press('esc') || trail.length === deeper) break;
    }
    while (trail.length < target.length) {
      var before = trail.length;
      if (!highlight(target[trail.length]) || !press('enter') || trail.length === before) break;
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
