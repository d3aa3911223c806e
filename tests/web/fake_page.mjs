// The page's script modules run under node, each in a page of its own made of small fakes: the
// few elements of the page's markup they use, focus, events, timers on a clock the test moves,
// and the program's module answering as its own functions do (web_key_table).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const kScriptDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../console/web');
const kKeyTable = process.env.KEY_TABLE || 'build/tests/web_key_table';

let table = null;
export function keyTable() {
  table = table || JSON.parse(execFileSync(path.resolve(kKeyTable)).toString());
  return table;
}

// Values made in the page's realm, as plain values of the test's (arrays of another realm are
// never deepStrictEqual to the test's own).
export function plain(value) {
  return value === undefined ? value : JSON.parse(JSON.stringify(value));
}

class FakeElement {
  constructor(page, tag, id) {
    this.page = page;
    this.tagName = tag.toUpperCase();
    this.id = id || '';
    this.parent = null;
    this.childNodes = [];  // strings for text, elements
    this.attributes = {};
    this.listeners = [];
    this.dataset = {};
    this.laidOut = true;  // false: display none, as a control hidden on this screen
  }

  get textContent() {
    return this.childNodes.map((node) => (typeof node === 'string' ? node : node.textContent))
      .join('');
  }

  set textContent(text) {
    this.childNodes = [String(text)];
  }

  get offsetParent() {
    return this.laidOut ? this.page.document.body : null;
  }

  append(...nodes) {
    for (const node of nodes) {
      if (typeof node !== 'string') node.parent = this;
      this.childNodes.push(node);
    }
  }

  before(node) {
    const siblings = this.parent.childNodes;
    node.parent = this.parent;
    siblings.splice(siblings.indexOf(this), 0, node);
  }

  setAttribute(name, value) { this.attributes[name] = String(value); }
  getAttribute(name) { return name in this.attributes ? this.attributes[name] : null; }
  addEventListener(type, listener) { this.listeners.push({ type, listener }); }

  dispatchEvent(event) {
    event.target = event.target || this;
    for (const { type, listener } of this.listeners.slice()) if (type === event.type) listener(event);
  }

  focus() { this.page.focus(this); }

  // Only by id, as the scripts ask.
  closest(selector) {
    for (let element = this; element; element = element.parent)
      if (selector === `#${element.id}`) return element;
    return null;
  }

  descendants() {
    return this.childNodes.filter((node) => typeof node !== 'string')
      .flatMap((node) => [node, ...node.descendants()]);
  }
}

class EventTarget {
  constructor() { this.listeners = []; }
  addEventListener(type, listener, capture) { this.listeners.push({ type, listener, capture }); }
  dispatchEvent(event) {
    for (const { type, listener } of this.listeners.slice()) if (type === event.type) listener(event);
    return !event.defaultPrevented;
  }
}

// A page with the markup the scripts touch (page.html.in): the field that takes the keys, the
// canvas, the controls below with their status line and a checkbox and a button, the screen
// text and the live line. media: the media queries that match.
export class FakePage {
  constructor({ media = {}, files = null } = {}) {
    this.now = 0;
    this.timers = [];
    this.reloads = 0;
    this.windowFocused = true;
    this.document = new EventTarget();
    this.window = new EventTarget();
    const document = this.document;
    const byId = {};
    const make = (tag, id, parent) => {
      const element = new FakeElement(this, tag, id);
      if (id) byId[id] = element;
      if (parent) parent.append(element);
      return element;
    };
    document.body = make('body');
    document.body.dataset.program = 'siteapp';
    this.typing = make('input', 'typing', document.body);
    this.canvas = make('canvas', 'screen', document.body);
    this.canvas.width = 720;
    this.canvas.height = 400;
    this.canvas.drawn = [];
    const context = {
      fillStyle: '',
      putImageData: (image, dx, dy, x, y, width, height) =>
        this.canvas.drawn.push({ put: [x, y, width, height] }),
      fillRect: (x, y, width, height) =>
        this.canvas.drawn.push({ fill: [x, y, width, height], style: context.fillStyle }),
    };
    this.canvas.getContext = () => context;
    const below = make('section', 'below', document.body);
    this.status = make('div', 'status', below);
    this.shape = make('input', 'shape', below);
    this.keybarButton = make('button', '', below);
    const screenText = make('section', '', document.body);
    this.mirror = make('div', 'mirror', screenText);
    this.spoken = make('div', 'spoken', document.body);
    document.activeElement = document.body;
    document.readyState = 'complete';
    document.getElementById = (id) => byId[id] || null;
    document.createElement = (tag) => make(tag);
    document.hasFocus = () => this.windowFocused;
    // "#id tag, #id tag": the elements of those tags inside the one of that id.
    document.querySelectorAll = (selectors) => selectors.split(',').flatMap((selector) => {
      const [scope, tag] = selector.trim().split(/\s+/);
      return byId[scope.slice(1)].descendants().filter((e) => e.tagName === tag.toUpperCase());
    });
    this.window.matchMedia = (query) => ({ matches: !!media[query] });
    this.files = files;
    this.memory = new Uint8Array(1 << 21);  // the module's memory: room for the screen's pixels
    this.context = vm.createContext(this.globals());
  }

  globals() {
    const page = this;
    const globals = {
      window: this.window,
      document: this.document,
      location: { reload() { page.reloads++; } },
      performance: { now: () => page.now },
      setTimeout: (run, ms = 0) => page.addTimer(run, ms, false),
      setInterval: (run, ms) => page.addTimer(run, ms, true),
      clearTimeout: (timer) => { page.timers = page.timers.filter((t) => t !== timer); },
      Event: class { constructor(type) { this.type = type; } },
      ImageData: class { constructor(data, width) { this.data = data; this.width = width; } },
      Blob: class { constructor(parts) { this.parts = parts; } },
      URL: { createObjectURL: () => 'blob:kept' },
      UTF8ToString: (text) => text,
      Module: fakeModule(keyTable()),
      HEAPU8: this.memory,
      HEAPU32: new Uint32Array(this.memory.buffer),
    };
    if (this.files) globals.FS = this.fakeFs();  // a program without files has none
    return globals;
  }

  fakeFs() {
    const files = this.files;
    return {
      cwd: () => '/home',
      readdir: () => ['.', '..', ...Object.keys(files)],
      stat: (name) => ({ mode: files[name] === null ? 'folder' : 'file' }),
      isFile: (mode) => mode === 'file',
      readFile: (name) => files[name],
    };
  }

  // The page's scripts of these names, in this order, as the page's script holds them.
  load(...names) {
    for (const name of names)
      vm.runInContext(fs.readFileSync(path.join(kScriptDir, name), 'utf8'), this.context, { filename: name });
    return this.context;
  }

  addTimer(run, ms, repeat) {
    const timer = { run, at: this.now + ms, every: repeat ? ms : 0 };
    this.timers.push(timer);
    return timer;
  }

  // Moves the clock on by ms, running each timer that comes due, in the order they do.
  advance(ms) {
    const end = this.now + ms;
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.now = due.at;
      if (due.every) due.at += due.every;
      else this.timers = this.timers.filter((t) => t !== due);
      due.run();
    }
    this.now = end;
  }

  focus(element) {
    const document = this.document;
    if (document.activeElement === element) return;
    const left = document.activeElement;
    document.activeElement = element;
    document.dispatchEvent({ type: 'focusout', target: left });
    element.dispatchEvent({ type: 'focus', target: element });
    document.dispatchEvent({ type: 'focusin', target: element });
  }

  // A keydown as the browser sends it to the window; gives back whether the page kept it.
  keyDown(key, { code = '', ctrl = false, alt = false, shift = false, meta = false, altGraph = false,
                 repeat = false, composing = false } = {}) {
    const event = {
      type: 'keydown', key, code, ctrlKey: ctrl, altKey: alt, shiftKey: shift, metaKey: meta,
      repeat, isComposing: composing, keyCode: composing ? 229 : 0, timeStamp: this.now,
      getModifierState: (name) => name === 'AltGraph' && altGraph,
      defaultPrevented: false,
      preventDefault() { this.defaultPrevented = true; },
    };
    this.window.dispatchEvent(event);
    return event.defaultPrevented;
  }
}

// The program's module as the page's scripts ask it: its key map, the keys the page names and
// its words as the module's own functions answer them (web_key_table), Alt's scan codes from the
// PC's table, and code page 437 for the few characters beyond ASCII the tests type.
export function fakeModule(t) {
  const pageKeys = Object.keys(t.page);
  const phrases = Object.keys(t.phrases);
  const cp437 = { 0xe9: 130, 0x2591: 176, 0x2500: 196, 0x263a: 1 };
  return {
    _WebKeyName: (i) => (t.map[i] ? t.map[i].key : 0),
    _WebKeyCode: (i, shift, alt, ctrl) => t.map[i].codes[shift | (alt << 1) | (ctrl << 2)],
    _WebUnicodeToCp437: (point) => (point < 128 ? point : cp437[point] || 0),
    _WebAltScanCode: (character) => (t.alt.find((k) => k.character === character) || { scan: 0 }).scan,
    _WebPageKeyName: (i) => pageKeys[i] || 0,
    _WebPageKeyCode: (i) => t.page[pageKeys[i]],
    _WebPhraseName: (i) => phrases[i] || 0,
    _WebPhraseText: (i) => t.phrases[phrases[i]],
  };
}
