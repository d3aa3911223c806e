#!/bin/sh
# Walks the web pages with the Orca screen reader in Firefox ESR on a virtual X display, from a
# fresh load and with real key presses (xdotool), never Orca+A: the main menu, a review and the
# form to its end, and the issue to its end. Orca's debug file holds every SPEECH OUTPUT line;
# the walk checks those for the entries, the lines and both endings, and prints them.
#   sh tools/orca-walk.sh [pages folder, build/web] [transcript file]
# Needs orca, speech-dispatcher, espeak-ng, at-spi2-core, xdotool, xvfb, firefox-esr
# (tools/ensure-deps.sh screenreader); exits 77 when they are missing.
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
trap 'kill $(cat "$work"/pids 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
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
sleep 1

cat >"$work/session.sh" <<'SESSION'
set -eu
work=$1 pages=$2
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
echo $! >>"$work/pids"
sleep 1
/usr/libexec/at-spi2-registryd >"$work/registry.log" 2>&1 &
echo $! >>"$work/pids"
export GTK_MODULES=gail:atk-bridge GNOME_ACCESSIBILITY=1 NO_AT_BRIDGE=0
orca --replace --debug-file="$work/orca.txt" >"$work/orca.log" 2>&1 &
echo $! >>"$work/pids"
sleep 6

key() {  # keys, then time for the page to answer and Orca to speak
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        sleep 1.2
    done
}
open_page() {
    echo "== $1" >>"$work/marks"
    firefox-esr --no-remote --profile "$work/profile" "file://$pages/$1" >"$work/firefox.log" 2>&1 &
    echo $! >"$work/firefox.pid"
    echo $! >>"$work/pids"
    sleep 12
}
close_page() {
    kill "$(cat "$work/firefox.pid")" 2>/dev/null || true
    sleep 2
}

# The issue: Game Reviews, a move, the first review, lines and pages of it to its end, back,
# and Esc to the issue's end.
open_page index.html
key Down Return Down Up Return Down Down Next End Next Escape Escape Escape
sleep 2
close_page
# The form: a few answers, Enter through the rest, and its end.
open_page siteapp.html
key T e s t Return
key Return Return Return Return Return Return Return Return
key M Return Return Return
key C Return Return Return Return Return Return Return Return Return Return Return
sleep 3
close_page
SESSION

dbus-run-session -- sh "$work/session.sh" "$work" "$pages" || true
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
exit $status
