#!/usr/bin/env bash
# Usage: install_tests.sh BUILD_DIR
set -uo pipefail

build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The installed program must not lean on the build tree's settings.
unset TOLVANE_RESOURCES TOLVANE_HOME
export TOLVANE_SHARED_PASTEBOARDS=$scratch/pasteboards
export TALLY_PRIMARY_HOST= TALLY_FALLBACK_HOST=

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# Everything where a desktop, man and bash look for it.
for file in bin/tolvane \
    share/tolvane/resources/MOVA.sqlite share/tolvane/resources/piechart_data.plist \
    share/tolvane/resources/Info.plist share/tolvane/resources/images/icon.png \
    share/tolvane/resources/images/rate.png share/tolvane/resources/images/help.png \
    share/applications/org.tolvane.Tolvane.desktop share/metainfo/org.tolvane.Tolvane.metainfo.xml \
    share/man/man1/tolvane.1 share/bash-completion/completions/tolvane; do
    [[ -s $prefix/$file ]] || fail "missing $file"
done
[[ -x $prefix/bin/tolvane ]] || fail "bin/tolvane is not executable"
[[ -x $prefix/bin/tolvane-window ]] || fail "bin/tolvane-window is not installed"
language_module=$(find "$prefix" -name libtolvane-language.so -path '*/tolvane/*')
[[ -n $language_module ]] || fail "the language module is not installed"
# The command line loads neither Qt nor libcurl; the window program does.
readelf -d "$prefix/bin/tolvane" | grep -Eq 'NEEDED.*(libQt|libcurl)' && fail "bin/tolvane needs Qt or libcurl"
readelf -d "$prefix/bin/tolvane-window" | grep -q 'NEEDED.*libQt6Widgets' || fail "bin/tolvane-window lacks Qt Widgets"

# The application icon in each of the theme's sizes, each PNG really that size.
for side in 16 22 24 32 48 64 128 256 512; do
    icon=$prefix/share/icons/hicolor/${side}x${side}/apps/org.tolvane.Tolvane.png
    if [[ ! -s $icon ]]; then
        fail "missing icon ${side}x${side}"
        continue
    fi
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [[ $width == "$side" && $height == "$side" ]] || fail "icon ${side}x${side} is ${width}x${height}"
done

desktop-file-validate "$prefix/share/applications/org.tolvane.Tolvane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tolvane.Tolvane.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/tolvane.1" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man -l warns: $warnings"
[[ $(MANPATH=$prefix/share/man man -w tolvane 2>/dev/null) == "$prefix/share/man/man1/tolvane.1" ]] ||
    fail "man does not find tolvane under the prefix"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/tolvane.1" 2>/dev/null | grep -q 'goal add DATE TEXT' ||
    fail "the manual page does not list the commands"

completions=$(bash -c 'source "$1"; COMP_WORDS=(tolvane go); COMP_CWORD=1; _tolvane; echo "${COMPREPLY[*]}"' _ \
    "$prefix/share/bash-completion/completions/tolvane")
[[ $completions == "goals goal" ]] || fail "bash completion of \"tolvane go\" gives \"$completions\""
# complete LANGUAGE WORD...: what the installed completion offers for the last word.
complete_words() {
    local language=$1
    shift
    TOLVANE_LANG=$language bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tolvane
        printf "%s|" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/tolvane" "$@"
}
# Categories in the language in use, one word each; ends only after the start.
[[ $(complete_words en tolvane record 2026-05-04 9:00 10:00 x Pro) == 'Productive\ work|' ]] ||
    fail "English categories: $(complete_words en tolvane record 2026-05-04 9:00 10:00 x Pro)"
[[ $(complete_words en tolvane record 2026-05-04 9:00 10:00 x 'Forced\ w') == 'Forced\ work|' ]] ||
    fail "a category with a blank: $(complete_words en tolvane record 2026-05-04 9:00 10:00 x 'Forced\ w')"
[[ $(complete_words zh tolvane import x --category 休) == '休息放松|' ]] ||
    fail "Chinese categories: $(complete_words zh tolvane import x --category 休)"
[[ $(complete_words zh tolvane record 2026-05-04 22:30 '') == '23:00|23:30|24:00|' ]] ||
    fail "ends after 22:30: $(complete_words zh tolvane record 2026-05-04 22:30 '')"
[[ $(complete_words zh tolvane delete 2026-05-04 23) == '23:00|23:30|' ]] ||
    fail "starts of delete: $(complete_words zh tolvane delete 2026-05-04 23)"
[[ $(complete_words zh tolvane goal de) == 'delete|' ]] || fail "goal delete: $(complete_words zh tolvane goal de)"
[[ $(complete_words zh tolvane sync --) == *'--folder|'* && $(complete_words zh tolvane sync --) == *'--status|'* ]] ||
    fail "bash completion of \"tolvane sync --\" gives $(complete_words zh tolvane sync --)"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/tolvane.1" 2>/dev/null | grep -q 'sync \[--folder DIR\]' ||
    fail "the manual page does not know sync"

# The installed program copies its seed database from the prefix: a seed that
# already holds a record shows that record in a fresh home.
day=2026-05-04
first=$scratch/first second=$scratch/second
TOLVANE_HOME=$first "$prefix/bin/tolvane" record $day 9:00 10:00 安装检查 高效工作 >/dev/null ||
    fail "the installed program cannot record"
cp "$first/Documents/MOVA.sqlite" "$prefix/share/tolvane/resources/MOVA.sqlite"
output=$(TOLVANE_HOME=$second "$prefix/bin/tolvane" day $day) || fail "the installed program's day fails"
grep -q '9:00 - 9:30.*安装检查' <<<"$output" || fail "the installed program did not start from the installed seed: $output"
# English comes from the installed language module.
output=$(TOLVANE_LANG=en TOLVANE_HOME=$second "$prefix/bin/tolvane" day $day) || fail "the installed program's English day fails"
grep -q '9:00 - 9:30.*安装检查 *Productive work' <<<"$output" ||
    fail "the installed program does not speak English: $output"

# The window starts offscreen from the prefix and ends cleanly on SIGTERM.
QT_QPA_PLATFORM=offscreen TOLVANE_HOME=$scratch/window timeout --preserve-status -s TERM 6 \
    "$prefix/bin/tolvane" >"$scratch/window.out" 2>"$scratch/window.err"
status=$?
[[ $status == 0 ]] || { cat "$scratch/window.err" >&2; fail "the installed window ended with status $status"; }
[[ -s $scratch/window/Documents/MOVA.sqlite ]] || fail "the installed window did not open its store"
! grep -q '暂无状态' "$scratch/window.out" || fail "the installed program printed the day list instead of a window"

if ((failures > 0)); then
    echo "$failures install checks failed" >&2
    exit 1
fi
echo "install checks passed under $prefix"
