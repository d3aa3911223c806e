#!/usr/bin/python3
"""Walks the web pages with the Orca screen reader in Firefox ESR on a virtual X display.

From a fresh load and with real key presses (xdotool), never Orca+A: the main menu, a review and
its end, and the issue to its end; the form's answers, erasures and a full answer, and the form to
its end. Orca's debug file holds every SPEECH OUTPUT line; the walk checks those and prints them.
    python3 tools/orca_walk.py [pages folder, build/web] [transcript file]
Needs orca, speech-dispatcher, espeak-ng, at-spi2-core, xdotool, xvfb, firefox-esr
(tools/ensure-deps.sh reader). Every step waits for its own event (a display, a bus name, a
window, words in a SPEECH OUTPUT line), each with its own bound and all within the walk's
(ORCA_WALK_SECONDS, 360), so a stuck walk ends by itself and says where it was: the step log
(also kept in ORCA_WALK_STEPS when set) and the end of Orca's debug file. What the machine cannot
give (a tool, the display, the accessibility bus, Orca, Firefox's window or its accessible) skips
the walk with exit 77; a page that is not read as it must be fails it.
"""
import builtins
import os
import re
import runpy
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import namedtuple

kTools = ['orca', 'speech-dispatcher', 'xdotool', 'Xvfb', 'firefox-esr', 'dbus-daemon',
          'dbus-send']
kSkipped = 77
kSaidRe = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*\{", re.S)
# Orca's events that can change where it is and in which mode: a focus, a window made active, a
# document loaded.
kSettlingRe = re.compile(r"Queueing (focus:|window:activate|document:load-complete)")
kModeRe = re.compile(r"_inFocusMode(?::| to) (True|False)")

# One press and what it must bring: xdotool's verb and its argument (a key, or text to type), the
# words a SPEECH OUTPUT line must hold, and how long it may take. `alone`: each word of the typed
# text is said no more than once, by Orca's own key echo (the page must not say it back).
Step = namedtuple('Step', 'verb arg hear bound alone', defaults=(20, False))
# A page: its file, the words of the field that takes the keys, of the first screen, its steps.
Page = namedtuple('Page', 'file field first steps')


def Key(key, hear, bound=20):
    return Step('key', key, hear, bound)


def Typed(text, hear, bound=20, alone=False):
    return Step('type', text, hear, bound, alone)


kAnswerLimit = 126
kFormLines = ['Real Name/Age:', 'Board #:', 'Address:', 'City, ST/Cntry:', 'Modem speed:',
              'Computer/HD:', 'How fast warez:', "Board's Year:", 'Home/HQ/Dist. Site/Member: 1.']

# The issue: Game Reviews, a move, the first review, lines and pages of it to its end (said
# every time, a repeat with ", again"), back, Esc to the issue's end, and its screen text as a
# landmark of browse mode. The first screen's
# words: the place said on coming back to the field has them too, and on a loaded machine that
# can take the first screen's turn in Orca's queue.
kIssue = Page('index.html', 'Keys go to the program', 'Introduction, 1 of 4', [
    Key('Down', 'Game Reviews'),
    Key('Return', 'Bloodwych'),
    Key('Down', 'Bloodwych'),
    Key('Up', 'D/Generation'),
    Key('Return', 'Name: D/Generation'),
    Key('Down', 'each room is a little puzzle'),
    Key('Down', 'fences blink on and off'),
    Key('Next', 'across the room'),
    Key('End', 'The gripes are few'),
    Key('Next', 'end of article'),
    Key('Next', 'end of article, again'),
    Key('Escape', 'Game Reviews: D/Generation, 1 of 9'),
    Key('Escape', 'Main menu: Game Reviews, 2 of 4'),
    Key('Escape', 'issueview has ended'),
    # Browse mode from the controls, and the landmark key to the screen text's region.
    Key('Tab', 'region Controls'),
    Key('m', 'Screen text'),
])
# The form: an answer typed and heard once, erased by Backspace and Esc, a full answer refused a
# key, then a few answers, Enter through the rest, and its end.
kForm = Page('siteapp.html', 'Your answers go to the form', "Board's Name:", [
    Typed('Anna', 'a', alone=True),
    Key('BackSpace', 'a erased'),
    Key('BackSpace', 'n erased'),
    Key('Escape', 'line erased'),
    Typed('x' * kAnswerLimit, 'x', bound=90),
    Key('y', 'full: %d characters, the most an answer holds' % kAnswerLimit, bound=60),
    Key('Escape', 'line erased'),
] + [Key(k, k) for k in 'Test'] + [Key('Return', line) for line in kFormLines] + [
    Key('M', 'M'),
    Key('Return', '2.'),
    Key('Return', '3.'),
    Key('Return', 'SysOp(s)/Co-SysOp(s): 1.'),
    Key('C', 'C'),
] + [Key('Return', line) for line in
     ['2.', '3.', 'Boards on: (Name/#/NUP/SysOp) 1.', '2.', '3.', 'Notes to Grey Falcon']] +
    [Key('Return', 'line %d' % n) for n in range(2, 6)] + [
    Key('Return', 'siteapp has ended'),
])
# What a reader must have heard, in the order of the walk.
kHeard = ['Keys go to the program', 'Game Reviews', 'Bloodwych', 'Name: D/Generation',
          'end of article', 'end of article, again', 'issueview has ended', 'Screen text',
          'Your answers go to the form', "Board's Name:", 'a erased', 'line erased',
          'full: %d characters' % kAnswerLimit, 'Home/HQ/Dist. Site/Member: 1.',
          'SysOp(s)/Co-SysOp(s): 1.', 'Boards on:', 'Notes to Grey Falcon',
          'Send your application', 'siteapp has ended']

# Firefox as on a first start, minus its welcome pages and questions.
kFirefoxPrefs = {
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': False,
    'datareporting.policy.dataSubmissionEnabled': False,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'browser.tabs.warnOnClose': False,
    'browser.download.useDownloadDir': True,
    'browser.download.folderList': 2,
    'startup.homepage_welcome_url': '',
    'startup.homepage_welcome_url.additional': '',
    'browser.startup.firstrunSkipsHomepage': True,
    'browser.startup.homepage': 'about:blank',
    'browser.newtabpage.enabled': False,
    'trailhead.firstrun.didSeeAboutWelcome': True,
    'browser.sessionstore.resume_from_crash': False,
    'datareporting.policy.firstRunURL': '',
}
# No sound card: speech goes to ALSA's null device, so speech-dispatcher runs as with one.
kAsoundrc = 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n'
kSpeechdConf = '''AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
LanguageDefaultModule "en" "espeak-ng"
'''


class Skipped(Exception):
    """The machine could not give what the walk needs."""


class Ended(Exception):
    """The walk cannot go on: its time was spent, or a page missed where nothing can follow."""


class Walk:
    """What one walk has started and seen."""

    def __init__(self, work, budget, steps_path):
        self.work = work
        self.budget = budget
        self.started = time.monotonic()
        self.deadline = self.started + budget
        self.steps_path = steps_path
        self.steps = []
        self.missed = []
        self.debug_at_miss = ''
        self.processes = []
        self.debug = os.path.join(work, 'orca.txt')
        self.page = ''
        self.page_missed = False
        self.alone_from = (None, None)

    def since(self):
        return int(time.monotonic() - self.started)

    def log(self, line, replace_last=False):
        if replace_last:
            self.steps.pop()
        self.steps.append('%d %s' % (self.since(), line))
        with open(self.steps_path, 'w') as steps:
            steps.write(''.join(s + '\n' for s in self.steps))

    def start(self, args, log_name, **kwargs):
        """A process of the walk's own, in a group of its own that ends with the walk."""
        with open(os.path.join(self.work, log_name), 'ab') as out:
            process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def debug_size(self):
        return os.path.getsize(self.debug)

    def debug_since(self, offset):
        with open(self.debug, 'rb') as debug:
            debug.seek(offset)
            return debug.read().decode('utf-8', 'replace')

    def said_since(self, offset):
        return kSaidRe.findall(self.debug_since(offset))


def Signal(process, signum):
    try:
        os.killpg(process.pid, signum)
    except ProcessLookupError:  # the group has ended already
        pass


def Stop(process, seconds):
    """Ends one of the walk's processes with its group (Firefox's content processes, Orca's
    helpers): asked first, killed after seconds."""
    if process.poll() is not None:
        return
    Signal(process, signal.SIGTERM)
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        Signal(process, signal.SIGKILL)
        process.wait()


def StopAll(walk):
    for process in reversed(walk.processes):
        Stop(process, 5)


def WaitFor(walk, own, what, came, why=lambda: ''):
    """Polls came() for an event within its own bound and the walk's time; logs the step, how long
    it waited and whether it came: 'came', 'bound' (its own bound passed) or 'spent' (the
    walk's)."""
    left = int(walk.deadline - time.monotonic())
    bound = min(own, left)
    if bound <= 0:
        walk.log("the walk's %d s were spent: %s" % (walk.budget, what))
        return 'spent'
    start = time.monotonic()
    # Stands last in the log while it waits, for a walk cut from outside; replaced by the outcome.
    walk.log('%s: waiting, for up to %d s' % (what, bound))
    end = start + bound
    while True:
        if came():
            walk.log('%s: after %d s' % (what, time.monotonic() - start), replace_last=True)
            return 'came'
        if time.monotonic() > end:
            break
        time.sleep(0.05)
    if bound < own:
        walk.log("%s: not within the walk's last %d s" % (what, bound), replace_last=True)
        return 'spent'
    reason = why()
    walk.log('%s: not within %d s%s' % (what, own, ' (%s)' % reason if reason else ''),
             replace_last=True)
    return 'bound'


def Succeeds(args):
    return lambda: subprocess.run(args, capture_output=True).returncode == 0


def Said(walk, offset, words, exact=False):
    if exact:  # a key's echo: a line of its own, not a letter of other words
        return lambda: words in (said.strip() for said in walk.said_since(offset))
    return lambda: any(words in said for said in walk.said_since(offset))


def Logged(walk, offset, text):
    return lambda: text in walk.debug_since(offset)


def Gone(process):
    return lambda: process.poll() is not None


def Settled(walk, offset, quiet):
    """Orca in focus mode, and no settling event for quiet seconds; says which it lacked."""
    state = {'at': -1, 'since': time.monotonic(), 'mode': None}

    def came():
        text = walk.debug_since(offset)
        settling = [m.start() for m in kSettlingRe.finditer(text)]
        at = settling[-1] if settling else -1
        if at != state['at']:
            state['at'], state['since'] = at, time.monotonic()
        modes = kModeRe.findall(text)
        state['mode'] = modes[-1] if modes else None
        return state['mode'] == 'True' and time.monotonic() - state['since'] >= quiet

    def why():
        mode = {'True': 'True', 'False': 'False', None: 'never said'}[state['mode']]
        return ('Orca last in focus mode: %s, the last focus or load %.0f s before the end'
                % (mode, time.monotonic() - state['since']))

    return came, why


def Missed(walk, what):
    if not walk.missed:  # Orca's debug file as it was at the first miss: what it heard just then
        lines = walk.debug_since(0).splitlines()[-60:]
        walk.debug_at_miss = ''.join(line[:240] + '\n' for line in lines)
    walk.missed.append(what)
    walk.log('MISSED: ' + what)


def MachineWait(walk, own, what, came):
    """A wait for what the machine must give: a miss skips the walk, unless a page has missed."""
    outcome = WaitFor(walk, own, what, came)
    if outcome == 'came':
        return
    if outcome == 'spent':
        Missed(walk, "the walk's time ran out at: " + what)
        raise Ended()
    if walk.missed:
        Missed(walk, '%s: %s' % (walk.page, what))
        raise Ended()
    raise Skipped('%s did not come for %s' % (what, walk.page))


def PageWait(walk, own, what, came, why=lambda: ''):
    """A wait whose miss is the page's: noted, and the rest of the page is not waited for."""
    outcome = WaitFor(walk, own, what, came, why)
    if outcome == 'came':
        return True
    walk.page_missed = True
    if outcome == 'spent':
        Missed(walk, "the walk's time ran out at: " + what)
        raise Ended()
    Missed(walk, '%s: %s' % (walk.page, what))
    return False


def Press(walk, step):
    if walk.page_missed:  # the rest of the page would only wait in vain
        return
    offset = walk.debug_size()
    if step.verb == 'key':
        subprocess.run(['xdotool', 'key', '--clearmodifiers', step.arg], check=True)
    else:
        # Slow enough for each key to be echoed before the next, as a person types.
        subprocess.run(['xdotool', 'type', '--delay', '120', '--clearmodifiers', step.arg],
                       check=True)
    shown = step.arg if len(step.arg) <= 12 else '%s... (%d)' % (step.arg[:4], len(step.arg))
    what = 'after %s: %s' % (shown, step.hear)
    exact = step.verb == 'type' or len(step.hear) == 1
    if not PageWait(walk, step.bound, what, Said(walk, offset, step.hear, exact)):
        return
    if step.alone:  # checked once the next key's words have come, by when the page has spoken
        walk.alone_from = (offset, step.arg)


def CheckAlone(walk):
    """Each character of a typed answer said once: Orca's echo, and the page never again."""
    offset, text = walk.alone_from
    if offset is None:
        return
    walk.alone_from = (None, None)
    said = [s.strip() for s in walk.said_since(offset)]
    for char in sorted(set(text)):
        heard, typed = said.count(char), text.count(char)
        if heard > typed:
            Missed(walk, '%s: "%s" said %d times for %d typed' % (walk.page, char, heard, typed))


def OpenPage(walk, pages, page, again=False):
    walk.page = page.file
    walk.page_missed = False
    offset = walk.debug_size()
    firefox = walk.start(['firefox-esr', '--no-remote', '--profile',
                          os.path.join(walk.work, 'profile'),
                          'file://' + os.path.join(pages, page.file)], 'firefox.log')
    walk.log('%s: Firefox started' % page.file)
    MachineWait(walk, 90, "Firefox's window",
                Succeeds(['xdotool', 'search', '--pid', str(firefox.pid), '--name',
                          'Mozilla Firefox']))
    MachineWait(walk, 60, "Firefox's accessible", Logged(walk, offset, '[application | Firefox]'))
    if not (PageWait(walk, 60, 'the field: ' + page.field, Said(walk, offset, page.field)) and
            PageWait(walk, 60, 'the first screen: ' + page.first, Said(walk, offset, page.first))):
        return firefox
    # The page moves the focus off its field and back a moment after the load and after the
    # window takes the focus, for a reader that went back to its reading mode as the window
    # settled; Orca says the field again only if it did. Keys wait for all that. On a loaded
    # machine Orca can lag so far behind the load that it lands in browse mode after the page's
    # last move (seen in about 1 walk in 10 on two busy cores): the page is opened once more, as
    # a reader would reload it, and only a second miss is the page's.
    came, why = Settled(walk, offset, 2)
    what = 'Orca in focus mode, the focus settled for 2 s'
    outcome = WaitFor(walk, 30, what, came, why)
    if outcome == 'spent':
        Missed(walk, "the walk's time ran out at: Orca settling on " + page.file)
        raise Ended()
    if outcome == 'bound' and not again:
        walk.log('%s: Orca not in focus mode after the load; opened again' % page.file)
        ClosePage(walk, firefox)
        return OpenPage(walk, pages, page, again=True)
    if outcome == 'bound':
        walk.page_missed = True
        Missed(walk, '%s: %s' % (page.file, what))
    return firefox


def ClosePage(walk, firefox):
    Signal(firefox, signal.SIGTERM)
    if WaitFor(walk, 15, walk.page + ': Firefox gone', Gone(firefox)) != 'came':
        Signal(firefox, signal.SIGKILL)
        WaitFor(walk, 5, walk.page + ': Firefox killed', Gone(firefox))
    firefox.wait()


def WalkPage(walk, pages, page):
    firefox = OpenPage(walk, pages, page)
    for step in page.steps:
        Press(walk, step)
        if not step.alone:
            CheckAlone(walk)
    CheckAlone(walk)
    ClosePage(walk, firefox)


def SetUpHome(work):
    home = os.path.join(work, 'home')
    run = os.path.join(work, 'run')
    os.makedirs(os.path.join(home, '.config', 'speech-dispatcher'))
    os.makedirs(run, mode=0o700)
    os.makedirs(os.path.join(work, 'profile'))
    with open(os.path.join(home, '.asoundrc'), 'w') as asoundrc:
        asoundrc.write(kAsoundrc)
    with open(os.path.join(home, '.config', 'speech-dispatcher', 'speechd.conf'), 'w') as conf:
        conf.write(kSpeechdConf)
    prefs = dict(kFirefoxPrefs, **{'browser.download.dir': os.path.join(work, 'downloads')})
    with open(os.path.join(work, 'profile', 'user.js'), 'w') as user:
        for name, value in prefs.items():
            shown = ('true' if value else 'false') if isinstance(value, bool) else (
                str(value) if isinstance(value, int) else '"%s"' % value)
            user.write('user_pref("%s", %s);\n' % (name, shown))
    os.environ.update(HOME=home, XDG_RUNTIME_DIR=run,
                      XDG_CONFIG_HOME=os.path.join(home, '.config'),
                      # The desktop's settings (read by the bus launcher and Orca's toolkit) from
                      # memory: no dconf service to start on the session bus.
                      GSETTINGS_BACKEND='memory')


def StartDisplay(walk):
    """The X server takes the first free display and says which (-displayfd), so that walks side
    by side, even in other mount namespaces that share the abstract sockets, never share one."""
    path = os.path.join(walk.work, 'display')
    with open(path, 'w') as display:
        walk.start(['Xvfb', '-displayfd', str(display.fileno()), '-screen', '0', '1280x800x24',
                    '-nolisten', 'tcp'], 'xvfb.log', pass_fds=[display.fileno()])

    def told():
        with open(path) as display:
            return re.fullmatch(r'[0-9]+\n', display.read()) is not None

    if WaitFor(walk, 30, "the X server's display", told) != 'came':
        raise Skipped('the X server did not start')
    with open(path) as display:
        os.environ['DISPLAY'] = ':' + display.read().strip()


def StartBuses(walk):
    """A session bus of the walk's own, then the accessibility bus and its registry on it."""
    read_end, write_end = os.pipe()
    walk.start(['dbus-daemon', '--session', '--nofork', '--print-address=%d' % write_end],
               'dbus.log', pass_fds=[write_end])
    os.close(write_end)
    with os.fdopen(read_end, 'rb') as told:  # its address, once it listens; nothing if it ended
        address = told.readline().strip()
    if not address:
        raise Skipped('the session bus did not start')
    os.environ['DBUS_SESSION_BUS_ADDRESS'] = address.decode()
    walk.start(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], 'bus.log')
    if WaitFor(walk, 30, "the accessibility bus's launcher", Succeeds(
            ['dbus-send', '--session', '--print-reply', '--dest=org.freedesktop.DBus', '/',
             'org.freedesktop.DBus.GetNameOwner', 'string:org.a11y.Bus'])) != 'came':
        raise Skipped("the accessibility bus's launcher did not start")
    a11y = subprocess.run(['dbus-send', '--session', '--print-reply=literal',
                           '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress'],
                          capture_output=True, text=True).stdout.replace(' ', '').strip()
    on_a11y = ['dbus-send', '--bus=' + a11y, '--print-reply', '--dest=org.freedesktop.DBus', '/']
    if WaitFor(walk, 30, 'the accessibility bus',
               Succeeds(on_a11y + ['org.freedesktop.DBus.ListNames'])) != 'came':
        raise Skipped('the accessibility bus did not come up')
    walk.start(['/usr/libexec/at-spi2-registryd'], 'registry.log')
    if WaitFor(walk, 30, 'the accessibility registry', Succeeds(
            on_a11y + ['org.freedesktop.DBus.GetNameOwner',
                       'string:org.a11y.atspi.Registry'])) != 'came':
        raise Skipped('the accessibility registry did not start')


def StartOrca(walk):
    """Orca as it is, but with its debug file written line by line (see RunOrcaLined)."""
    os.environ.update(GTK_MODULES='gail:atk-bridge', GNOME_ACCESSIBILITY='1', NO_AT_BRIDGE='0')
    open(walk.debug, 'w').close()
    orca = shutil.which('orca')
    with open(orca) as launcher:
        interpreter = re.sub(r'^#! *', '', launcher.readline()).split()
    walk.start(interpreter + [os.path.abspath(__file__), '--orca-lined', orca, walk.debug],
               'orca.log')
    if WaitFor(walk, 60, 'Orca: Screen reader on',
               Said(walk, 0, 'Screen reader on')) != 'came':
        with open(os.path.join(walk.work, 'orca.log'), errors='replace') as log:
            sys.stderr.write(''.join(log.readlines()[-5:]))
        raise Skipped('Orca did not start')


def RunOrcaLined(orca, debug_file):
    """Orca opens its debug file with a block buffer: opened line-buffered here, the walk sees each
    SPEECH OUTPUT as it happens. Orca runs once a user, counting every process named orca; this
    one has a display, buses and a home of its own, so it counts none of the others (started with
    --replace it would end them)."""
    sys.argv = [orca, '--debug-file=' + debug_file]
    plain_open = builtins.open

    def open_lined(file, mode='r', *args, **kwargs):
        if file == debug_file and mode == 'w':
            return plain_open(file, mode, 1)
        return plain_open(file, mode, *args, **kwargs)

    builtins.open = open_lined
    launcher = runpy.run_path(orca, run_name='orca_launcher')
    launcher['main'].__globals__['otherOrcas'] = lambda: []
    sys.exit(launcher['main']())


def Report(walk):
    """What the walk was doing, and the end of what Orca logged: printed whenever it fails."""
    sys.stderr.write('orca-walk: the steps (seconds since the start):\n')
    sys.stderr.write(''.join(s + '\n' for s in walk.steps))
    if walk.debug_at_miss:
        sys.stderr.write("orca-walk: the end of Orca's debug file at the first miss:\n")
        sys.stderr.write(walk.debug_at_miss)
    elif os.path.exists(walk.debug) and walk.debug_size():
        sys.stderr.write("orca-walk: the end of Orca's debug file:\n")
        lines = walk.debug_since(0).splitlines()[-25:]
        sys.stderr.write(''.join(line[:240] + '\n' for line in lines))


def Verdict(walk, ended, transcript):
    """Prints what was said and checks what a reader must have heard; the walk's exit status."""
    said = [s.replace('\n', ' / ') for s in walk.said_since(0)] if os.path.exists(walk.debug) \
        else []
    if transcript:
        with open(transcript, 'w') as out:
            out.write(''.join(s + '\n' for s in said))
        shutil.copy(walk.debug, transcript + '.debug')
    print('\n'.join(said), flush=True)
    failed = False
    if ended:
        sys.stderr.write('orca-walk: the walk ended early\n')
        failed = True
    for want in kHeard:
        if not any(want in s for s in said):
            sys.stderr.write('orca-walk: never said: %s\n' % want)
            failed = True
    for miss in walk.missed:
        sys.stderr.write('orca-walk: missed: %s\n' % miss)
        failed = True
    if failed:
        Report(walk)
    print('orca-walk: %d s' % walk.since())
    return 1 if failed else 0


def Stopped(signum, frame):
    raise KeyboardInterrupt()


def Main(args):
    pages = os.path.abspath(args[0] if args else 'build/web')
    transcript = args[1] if len(args) > 1 else ''
    for tool in kTools:
        if not shutil.which(tool):
            sys.stderr.write('orca-walk: %s is missing; skipped\n' % tool)
            return kSkipped
    work = tempfile.mkdtemp(prefix='orca-walk.')
    walk = Walk(work, int(os.environ.get('ORCA_WALK_SECONDS', '360')),
                os.environ.get('ORCA_WALK_STEPS') or os.path.join(work, 'steps'))
    open(walk.steps_path, 'w').close()
    signal.signal(signal.SIGTERM, Stopped)
    try:
        SetUpHome(work)
        StartDisplay(walk)
        StartBuses(walk)
        StartOrca(walk)
        ended = False
        try:
            for page in (kIssue, kForm):
                WalkPage(walk, pages, page)
        except Ended:
            ended = True
        return Verdict(walk, ended, transcript)
    except Skipped as skipped:
        sys.stderr.write('orca-walk: %s; skipped\n' % skipped)
        Report(walk)
        return kSkipped
    except KeyboardInterrupt:
        sys.stderr.write('orca-walk: stopped by a signal after %d s, at its last step\n'
                         % walk.since())
        Report(walk)
        return 1
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        StopAll(walk)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    if sys.argv[1:2] == ['--orca-lined']:
        RunOrcaLined(sys.argv[2], sys.argv[3])
    sys.exit(Main(sys.argv[1:]))
