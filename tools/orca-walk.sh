#!/bin/sh
# Walks the web pages with the Orca screen reader in Firefox ESR on a virtual X display, from a
# fresh load and with real key presses (xdotool), never Orca+A: the main menu, a review and the
# form to its end, and the issue to its end. Orca's debug file holds every SPEECH OUTPUT line;
# the walk checks those for the entries, the lines and both endings, and prints them.
#   sh tools/orca-walk.sh [pages folder, build/web] [transcript file]
# Needs orca, speech-dispatcher, espeak-ng, at-spi2-core, xdotool, xvfb, firefox-esr
# (tools/ensure-deps.sh reader); exits 77 when they are missing or Orca does not start. Each key
# waits for the words it must bring (polling the debug file, with a deadline), not a fixed time.
set -eu

pages=$(cd "${1:-build/web}" && pwd)
transcript=${2:-}
for tool in orca speech-dispatcher xdotool Xvfb firefox-esr dbus-run-session; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "orca-walk: $tool is missing; skipped" >&2
        exit 77
    fi
done

work=$(mktemp -d /tmp/orca-walk.XXXXXX)
# Everything the walk started ends with it, and is gone before it returns: Orca runs once a user.
stop_all() {
    pids=$(cat "$work/pids" 2>/dev/null || true)
    [ -n "$pids" ] && { kill $pids 2>/dev/null || true; }
    for i in $(seq 50); do
        alive=
        for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 1' INT TERM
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

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
echo $! >>"$work/pids"
export DISPLAY="$display"
for i in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

# Orca as it is, but with its debug file written line by line (it opens it with a block buffer),
# so that the walk sees each SPEECH OUTPUT as it happens. Started without --replace, which would
# end every other Orca of this user.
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
runpy.run_path(orca, run_name='__main__')
PY
# Waits until a SPEECH OUTPUT after byte offset of the debug file holds the words, or the
# deadline (seconds) passes: exit 0 or 1.
cat >"$work/wait_said.py" <<'PY'
import re, sys, time
debug, offset, words, deadline = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
end = time.monotonic() + deadline
while True:
    with open(debug, 'rb') as log:
        log.seek(offset)
        text = log.read().decode('utf-8', 'replace')
    if any(words in said for said in re.findall(r"SPEECH OUTPUT: '(.*?)'\s*\{", text, re.S)):
        sys.exit(0)
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.05)
PY

cat >"$work/session.sh" <<'SESSION'
set -eu
work=$1 pages=$2
debug=$work/orca.txt
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
echo $! >>"$work/pids"
sleep 0.5
/usr/libexec/at-spi2-registryd >"$work/registry.log" 2>&1 &
echo $! >>"$work/pids"
export GTK_MODULES=gail:atk-bridge GNOME_ACCESSIBILITY=1 NO_AT_BRIDGE=0
: >"$debug"
orca=$(command -v orca)
"$(sed -n '1s/^#! *//p' "$orca")" "$work/orca_lined.py" "$orca" "$debug" >"$work/orca.log" 2>&1 &
echo $! >>"$work/pids"

said_since() {  # offset words deadline
    python3 "$work/wait_said.py" "$debug" "$1" "$2" "$3"
}
if ! said_since 0 "Screen reader on" 30; then
    tail -5 "$work/orca.log" >&2
    echo "orca-walk: Orca did not start; skipped" >&2
    exit 77
fi

# A key, then the words it must bring within a deadline; a miss is noted and the walk goes on.
step() {  # key words
    [ -e "$work/page_missed" ] && return  # the rest of the page would only wait in vain
    from=$(stat -c %s "$debug")
    xdotool key --clearmodifiers "$1"
    if ! said_since "$from" "$2" 10; then
        echo "after $1: never said: $2" >>"$work/missed"
        : >"$work/page_missed"
    fi
}
open_page() {  # page, words of the field that takes the keys, words of the first screen
    from=$(stat -c %s "$debug")
    firefox-esr --no-remote --profile "$work/profile" "file://$pages/$1" >"$work/firefox.log" 2>&1 &
    echo $! >"$work/firefox.pid"
    echo $! >>"$work/pids"
    rm -f "$work/page_missed"
    for words in "$2" "$3"; do
        if ! said_since "$from" "$words" 45; then
            echo "$1: never said: $words" >>"$work/missed"
        fi
    done
    # The page puts the focus on its field again a second after the load (page_layout.js), for
    # a reader that went back to its reading mode as the window settled: Orca says the field again.
    from=$(stat -c %s "$debug")
    if ! said_since "$from" "$2" 10; then
        echo "$1: the field was not said again after the load" >>"$work/missed"
    fi
}
close_page() {
    kill "$(cat "$work/firefox.pid")" 2>/dev/null || true
    while kill -0 "$(cat "$work/firefox.pid")" 2>/dev/null; do sleep 0.1; done
}

# The issue: Game Reviews, a move, the first review, lines and pages of it to its end, back,
# and Esc to the issue's end.
open_page index.html "Keys go to the program" "Issue #3 - 10/19/1991"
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
open_page siteapp.html "Your answers go to the form" "Quasar Art Xchange"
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

started=$(date +%s)
session=0
dbus-run-session -- sh "$work/session.sh" "$work" "$pages" || session=$?
[ "$session" = 77 ] && exit 77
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
    cat "$work/missed" >&2
    status=1
fi
echo "orca-walk: $(($(date +%s) - started)) s"
exit $status
