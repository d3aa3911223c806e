#!/bin/sh
# Walks the web pages with the Orca screen reader in Firefox ESR on a virtual X display, from a
# fresh load and with real key presses (xdotool), never Orca+A: the main menu, a review and the
# form to its end, and the issue to its end. Orca's debug file holds every SPEECH OUTPUT line;
# the walk checks those for the entries, the lines and both endings, and prints them.
#   sh tools/orca-walk.sh [pages folder, build/web] [transcript file]
# Needs orca, speech-dispatcher, espeak-ng, at-spi2-core, xdotool, xvfb, firefox-esr
# (tools/ensure-deps.sh reader). Every step waits for its own event (a display, a bus name, a
# window, words in a SPEECH OUTPUT line), each with its own bound and all within the walk's
# (ORCA_WALK_SECONDS, 360), so a stuck walk ends by itself and says where it was: the step log
# (also kept in ORCA_WALK_STEPS when set) and the end of Orca's debug file. What the machine
# cannot give (a tool, the display, the accessibility bus, Orca, Firefox's window or its
# accessible) skips the walk with exit 77; a page that is not read as it must be fails it.
set -eu

pages=$(cd "${1:-build/web}" && pwd)
transcript=${2:-}
budget=${ORCA_WALK_SECONDS:-360}
for tool in orca speech-dispatcher xdotool Xvfb firefox-esr dbus-run-session dbus-send python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "orca-walk: $tool is missing; skipped" >&2
        exit 77
    fi
done

work=$(mktemp -d /tmp/orca-walk.XXXXXX)
steps=${ORCA_WALK_STEPS:-$work/steps}
: >"$steps"
started=$(date +%s)
deadline=$((started + budget))
# What the walk was doing, and the end of what Orca logged: printed whenever it does not pass.
report() {
    echo "orca-walk: the steps (seconds since the start):" >&2
    cat "$steps" >&2
    if [ -s "$work/debug_at_miss" ]; then
        echo "orca-walk: the end of Orca's debug file at the first miss:" >&2
        cat "$work/debug_at_miss" >&2
    elif [ -s "$work/orca.txt" ]; then
        echo "orca-walk: the end of Orca's debug file:" >&2
        tail -n 25 "$work/orca.txt" | cut -c1-240 >&2
    fi
}
# Everything the walk started ends with it, and is gone before it returns.
stop_all() {
    pids=$(cat "$work/pids" 2>/dev/null || true)
    [ -n "$pids" ] && { kill $pids 2>/dev/null || true; }
    for i in $(seq 50); do
        alive=
        for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    [ -n "$alive" ] && { kill -KILL $pids 2>/dev/null || true; }
    rm -rf "$work"
}
trap stop_all EXIT
stopped() {
    echo "orca-walk: stopped by a signal after $(($(date +%s) - started)) s, at its last step" >&2
    report
    exit 1
}
trap stopped INT TERM
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME/.config/speech-dispatcher" "$XDG_RUNTIME_DIR" "$work/profile"
chmod 700 "$XDG_RUNTIME_DIR"
# No sound card: speech goes to ALSA's null device, so speech-dispatcher runs as with one.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
cat >"$HOME/.config/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
LanguageDefaultModule "en" "espeak-ng"
CONF
# Firefox as on a first start, minus its welcome pages and questions.
cat >"$work/profile/user.js" <<'PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.download.useDownloadDir", true);
user_pref("browser.download.dir", "WORK/downloads");
user_pref("browser.download.folderList", 2);
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("browser.startup.homepage", "about:blank");
user_pref("browser.newtabpage.enabled", false);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("datareporting.policy.firstRunURL", "");
PREFS
sed -i "s|WORK|$work|" "$work/profile/user.js"

# The settings of the desktop (read by the bus launcher and Orca's toolkit) from memory: no
# dconf service to start on the session bus.
export GSETTINGS_BACKEND=memory

# Waits for one event; logs the step, how long it waited, and whether it came:
#   wait_for SECONDS WHAT KIND ARGS...  (KIND: a mode of wait.py, or "run" for a command that
# succeeds once the event has come). Exit 0 when it came, 1 when its bound passed, 2 when the
# walk's own time did.
cat >"$work/wait.py" <<'PY'
import re, subprocess, sys, time
bound, kind, args = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
end = time.monotonic() + bound
said_re = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*\{", re.S)
# Orca's events that can change where it is and in which mode: a focus, a window made
# active, a document loaded.
settling_re = re.compile(r"Queueing (focus:|window:activate|document:load-complete)")
mode_re = re.compile(r"_inFocusMode(?::| to) (True|False)")

def text_since(path, offset):
    with open(path, 'rb') as log:
        log.seek(offset)
        return log.read().decode('utf-8', 'replace')

quiet_since, last_settling = time.monotonic(), -1
while True:
    if kind == 'said':  # debug offset words: a SPEECH OUTPUT after offset holds the words
        if any(args[2] in said for said in said_re.findall(text_since(args[0], int(args[1])))):
            sys.exit(0)
    elif kind == 'logged':  # debug offset text: the debug file has the text after offset
        if args[2] in text_since(args[0], int(args[1])):
            sys.exit(0)
    elif kind == 'settled':  # debug offset quiet: Orca in focus mode, no settling event for quiet s
        text = text_since(args[0], int(args[1]))
        settling = [m.start() for m in settling_re.finditer(text)]
        at = settling[-1] if settling else -1
        if at != last_settling:
            last_settling, quiet_since = at, time.monotonic()
        modes = mode_re.findall(text)
        if modes and modes[-1] == 'True' and time.monotonic() - quiet_since >= float(args[2]):
            sys.exit(0)
    elif kind == 'gone':  # pid: the process has ended (a zombie has too)
        try:
            with open('/proc/%s/stat' % args[0]) as stat:
                if stat.read().rsplit(')', 1)[1].split()[0] == 'Z':
                    sys.exit(0)
        except FileNotFoundError:
            sys.exit(0)
    elif kind == 'run':  # a command that succeeds once the event has come
        if subprocess.run(args, capture_output=True).returncode == 0:
            sys.exit(0)
    if time.monotonic() > end:
        if kind == 'settled':  # which of the two it lacked
            print('Orca last in focus mode: %s, the last focus or load %.0f s before the end'
                  % (modes[-1] == 'True' if modes else 'never said',
                     time.monotonic() - quiet_since))
        sys.exit(1)
    time.sleep(0.05 if kind != 'run' else 0.2)
PY
cat >"$work/wait.sh" <<'SH'
wait_for() {  # seconds what kind args... (its names begin with w_: the caller's stay as they are)
    w_own=$1 w_what=$2
    shift 2
    w_bound=$((deadline - $(date +%s)))
    [ "$w_own" -lt "$w_bound" ] && w_bound=$w_own
    if [ "$w_bound" -le 0 ]; then
        echo "$(($(date +%s) - started)) the walk's ${budget} s were spent: $w_what" >>"$steps"
        return 2
    fi
    w_from=$(date +%s)
    # Stands last in the log while it waits, for a walk cut from outside; replaced by the outcome.
    echo "$((w_from - started)) $w_what: waiting, for up to ${w_bound} s" >>"$steps"
    w_status=0
    w_why=$(python3 "$work/wait.py" "$w_bound" "$@") || w_status=$?
    sed -i '$d' "$steps"
    if [ "$w_status" = 0 ]; then
        echo "$((w_from - started)) $w_what: after $(($(date +%s) - w_from)) s" >>"$steps"
        return 0
    fi
    if [ "$w_bound" -lt "$w_own" ]; then
        echo "$((w_from - started)) $w_what: not within the walk's last ${w_bound} s" >>"$steps"
        return 2
    fi
    echo "$((w_from - started)) $w_what: not within ${w_own} s${w_why:+ ($w_why)}" >>"$steps"
    return 1
}
SH
. "$work/wait.sh"

# The X server takes the first free display and says which (-displayfd), so that walks side
# by side, even in other mount namespaces that share the abstract sockets, never share one.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
echo $! >>"$work/pids"
if ! wait_for 30 "the X server's display" run grep -q '^[0-9][0-9]*$' "$work/display"; then
    tail -5 "$work/xvfb.log" >&2
    echo "orca-walk: the X server did not start; skipped" >&2
    report
    exit 77
fi
export DISPLAY=":$(cat "$work/display")"

# Orca as it is, but with its debug file written line by line (it opens it with a block buffer),
# so that the walk sees each SPEECH OUTPUT as it happens. Orca runs once a user, counting every
# process named orca; this one has a display, buses and a home of its own, so it counts none
# of the others (started with --replace it would end them).
cat >"$work/orca_lined.py" <<'PY'
import builtins, runpy, sys
orca, debug_file = sys.argv[1], sys.argv[2]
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
PY
cat >"$work/session.sh" <<'SESSION'
set -eu
work=$1 pages=$2
debug=$work/orca.txt
. "$work/wait.sh"
skip() {  # why: the machine could not give what the walk needs
    echo "orca-walk: $1; skipped" >&2
    exit 77
}
# The accessibility bus: its launcher answers on the session bus with the bus's address once
# it is up, and the registry is on it once it has taken its name there.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
echo $! >>"$work/pids"
wait_for 30 "the accessibility bus's launcher" run dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus ||
    skip "the accessibility bus's launcher did not start"
a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
wait_for 30 "the accessibility bus" run dbus-send --bus="$a11y" --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames ||
    skip "the accessibility bus did not come up"
/usr/libexec/at-spi2-registryd >"$work/registry.log" 2>&1 &
echo $! >>"$work/pids"
wait_for 30 "the accessibility registry" run dbus-send --bus="$a11y" --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
    string:org.a11y.atspi.Registry || skip "the accessibility registry did not start"

export GTK_MODULES=gail:atk-bridge GNOME_ACCESSIBILITY=1 NO_AT_BRIDGE=0
: >"$debug"
orca=$(command -v orca)
"$(sed -n '1s/^#! *//p' "$orca")" "$work/orca_lined.py" "$orca" "$debug" >"$work/orca.log" 2>&1 &
echo $! >>"$work/pids"
if ! wait_for 60 "Orca: Screen reader on" said "$debug" 0 "Screen reader on"; then
    tail -5 "$work/orca.log" >&2
    skip "Orca did not start"
fi

missed() {  # what: a page not read as it must be
    # Orca's debug file as it was at the first miss: what it heard and did just then.
    [ -s "$work/missed" ] || tail -n 60 "$debug" | cut -c1-240 >"$work/debug_at_miss"
    echo "$1" >>"$work/missed"
    echo "$(($(date +%s) - started)) MISSED: $1" >>"$steps"
}
# A wait whose miss is the page's: noted, and the rest of the page is not waited for.
page_wait() {  # seconds what kind args...
    status=0
    wait_for "$@" || status=$?
    [ "$status" = 0 ] && return 0
    : >"$work/page_missed"
    [ "$status" = 2 ] && { missed "the walk's time ran out at: $2"; exit 1; }
    missed "$page: $2"
    return 1
}
# A key, then the words it must bring.
step() {  # key words
    [ -e "$work/page_missed" ] && return  # the rest of the page would only wait in vain
    from=$(stat -c %s "$debug")
    xdotool key --clearmodifiers "$1"
    page_wait 20 "after $1: $2" said "$debug" "$from" "$2" || true
}
# What the machine must give is Firefox's window and its accessible (Orca hears from it): when
# either does not come, the walk is skipped, unless a page has already missed.
machine_wait() {  # seconds what kind args...
    status=0
    wait_for "$@" || status=$?
    [ "$status" = 0 ] && return 0
    [ "$status" = 2 ] && { missed "the walk's time ran out at: $2"; exit 1; }
    [ -s "$work/missed" ] && { missed "$page: $2"; exit 1; }
    skip "$2 did not come for $page"
}
open_page() {  # page, words of the field that takes the keys, words of the first screen
    page=$1
    rm -f "$work/page_missed"
    from=$(stat -c %s "$debug")
    firefox-esr --no-remote --profile "$work/profile" "file://$pages/$1" >"$work/firefox.log" 2>&1 &
    firefox=$!
    echo "$firefox" >>"$work/pids"
    echo "$(($(date +%s) - started)) $page: Firefox started" >>"$steps"
    machine_wait 90 "Firefox's window" run xdotool search --pid "$firefox" --name "Mozilla Firefox"
    machine_wait 60 "Firefox's accessible" logged "$debug" "$from" "[application | Firefox]"
    page_wait 60 "the field: $2" said "$debug" "$from" "$2" &&
        page_wait 60 "the first screen: $3" said "$debug" "$from" "$3" || return 0
    # The page moves the focus off its field and back a moment after the load and after the
    # window takes the focus, for a reader that went back to its reading mode as the window
    # settled; Orca says the field again only if it did. Keys wait for all that. On a loaded
    # machine Orca can lag so far behind the load that it lands in browse mode after the page's
    # last move (seen in about 1 walk in 10 on two busy cores): the page is opened once more,
    # as a reader would reload it, and only a second miss is the page's.
    status=0
    wait_for 30 "Orca in focus mode, the focus settled for 2 s" settled "$debug" "$from" 2 ||
        status=$?
    [ "$status" = 2 ] && { missed "the walk's time ran out at: Orca settling on $page"; exit 1; }
    if [ "$status" != 0 ] && [ "${4:-}" != again ]; then
        echo "$(($(date +%s) - started)) $page: Orca not in focus mode after the load; opened again" >>"$steps"
        close_page
        open_page "$1" "$2" "$3" again
        return 0
    fi
    [ "$status" = 0 ] || { : >"$work/page_missed"; missed "$page: Orca in focus mode, the focus settled for 2 s"; }
    return 0
}
close_page() {
    kill "$firefox" 2>/dev/null || true
    wait_for 15 "$page: Firefox gone" gone "$firefox" || {
        kill -KILL "$firefox" 2>/dev/null || true
        wait_for 5 "$page: Firefox killed" gone "$firefox" || true
    }
}
# The issue: Game Reviews, a move, the first review, lines and pages of it to its end, back,
# and Esc to the issue's end.
# The first screen's words that the place said on coming back to the field has too: on a
# loaded machine that can take the first screen's turn in Orca's queue, and says it as well.
open_page index.html "Keys go to the program" "Introduction, 1 of 4"
step Down "Game Reviews"
step Return "Bloodwych"
step Down "Bloodwych"
step Up "D/Generation"
step Return "Name: D/Generation"
step Down "each room is a little puzzle"
step Down "fences blink on and off"
step Next "across the room"
step End "The gripes are few"
step Next "end of article"
step Escape "Game Reviews: D/Generation, 1 of 9"
step Escape "Main menu: Game Reviews, 2 of 4"
step Escape "issueview has ended"
close_page
# The form: a few answers, Enter through the rest, and its end.
open_page siteapp.html "Your answers go to the form" "Board's Name:"
for k in T e s t; do step "$k" "$k"; done
for field in "Real Name/Age:" "Board #:" "Address:" "City, ST/Cntry:" "Modem speed:" \
    "Computer/HD:" "How fast warez:" "Board's Year:" "Home/HQ/Dist. Site/Member: 1."; do
    step Return "$field"
done
step M "M"
step Return "2."
step Return "3."
step Return "SysOp(s)/Co-SysOp(s): 1."
step C "C"
for line in 2. 3. "Boards on: (Name/#/NUP/SysOp) 1." 2. 3. "Notes to Grey Falcon"; do
    step Return "$line"
done
for n in 2 3 4 5; do step Return "line $n"; done
step Return "siteapp has ended"
close_page
SESSION

session=0
export started deadline budget steps
dbus-run-session -- sh "$work/session.sh" "$work" "$pages" 2>>"$work/session.log" || session=$?
if [ "$session" = 77 ]; then
    grep -v "^dbus-daemon" "$work/session.log" >&2 || true
    report
    exit 77
fi
# Each SPEECH OUTPUT: 'text' {voice}, the text running over lines where it has line breaks.
python3 - "$work/orca.txt" >"$work/speech.txt" <<'PY' || true
import re, sys
log = open(sys.argv[1], encoding='utf-8', errors='replace').read()
for said in re.findall(r"SPEECH OUTPUT: '(.*?)'\s*\{", log, re.S):
    print(said.replace('\n', ' / '))
PY
[ -n "$transcript" ] && cp "$work/speech.txt" "$transcript" && cp "$work/orca.txt" "$transcript.debug"
cat "$work/speech.txt"

# What a reader must have heard, in order of the walk.
status=0
[ "$session" = 0 ] || { echo "orca-walk: the walk ended early (exit $session)" >&2; status=1; }
for want in "Keys go to the program" "Game Reviews" "Bloodwych" "Name: D/Generation" \
    "end of article" "issueview has ended" "Your answers go to the form" \
    "Board's Name:" "Home/HQ/Dist. Site/Member: 1." "SysOp(s)/Co-SysOp(s): 1." \
    "Boards on:" "Notes to Grey Falcon" "Send your application" "siteapp has ended"; do
    if ! grep -aqF "$want" "$work/speech.txt"; then
        echo "orca-walk: never said: $want" >&2
        status=1
    fi
done
if [ -s "$work/missed" ]; then
    sed 's/^/orca-walk: missed: /' "$work/missed" >&2
    status=1
fi
[ "$status" = 0 ] || { grep -v '^dbus-daemon' "$work/session.log" >&2 || true; report; }
echo "orca-walk: $(($(date +%s) - started)) s"
exit $status
