#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the programs run from
# the prefix, nothing is written outside it, the desktop entry, the AppStream metainfo and the
# MIME type pass their validators and agree with each other, every icon has its size, and the
# shell completion offers what pixlorn-cli itself lists. A check whose tool is missing is
# reported as skipped (scripts/install-deps.sh installs them all).
#
# Usage: check-install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: check-install.sh BUILD_DIR}
app_id=io.github.pixlorn.Pixlorn

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pixlorn-install-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The install goes through a staging folder (DESTDIR): a rule with an absolute destination then
# lands in the stage beside the prefix, where it is found, instead of in the real system.
stage=$tmp/stage
prefix=$tmp/prefix
root=$stage$prefix

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() { echo "SKIP: $*"; }
have() { command -v "$1" >/dev/null 2>&1; }

if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# Nothing outside the prefix.
outside=$(find "$stage" \( -type f -o -type l \) ! -path "$root/*")
[ -z "$outside" ] || fail "installed outside the prefix: ${outside//$stage/}"

# What must be there, and nothing of the tests or benchmarks.
expected=(
  bin/pixlorn bin/pixlorn-cli
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/mime/packages/$app_id.xml
  share/icons/hicolor/scalable/apps/$app_id.svg
  share/bash-completion/completions/pixlorn-cli
)
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "missing $file"
done
for program in pixlorn pixlorn-cli; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
done
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"

# The installed command line runs from the prefix.
if ! QT_QPA_PLATFORM=offscreen "$root/bin/pixlorn-cli" --help >"$tmp/help.txt" 2>"$tmp/help.err"; then
  fail "pixlorn-cli --help from the prefix: $(cat "$tmp/help.err")"
elif ! grep -q '^Usage: pixlorn-cli' "$tmp/help.txt"; then
  fail "pixlorn-cli --help from the prefix printed no usage"
fi

# Each PNG icon has the size of the folder it is in (the width and height are bytes 16..23 of
# the PNG header, big-endian).
for size in "${sizes[@]}"; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || continue
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is $width x $height"
done

# The desktop entry: valid, starting a program and showing an icon that are installed.
desktop=$root/share/applications/$app_id.desktop
if have desktop-file-validate; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $app_id.desktop"
else
  skip "desktop-file-validate is not installed"
fi
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/bin/$exec_program" ] || fail "the desktop entry starts '$exec_program', not installed in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$app_id" ] || fail "the desktop entry shows icon '$icon', not $app_id"
grep -q '^MimeType=.*application/x-pixlorn-movie;' "$desktop" ||
  fail "the desktop entry does not open application/x-pixlorn-movie"

# The AppStream metainfo: valid, and launching the installed desktop entry.
metainfo=$root/share/metainfo/$app_id.metainfo.xml
if have appstreamcli; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $app_id.metainfo.xml"
else
  skip "appstreamcli is not installed"
fi
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$app_id.desktop" ] || fail "the metainfo launches '$launchable', not $app_id.desktop"

# The MIME type: the database built from the prefix maps a *.mproj name to it.
if have update-mime-database; then
  if XDG_DATA_DIRS=$root/share update-mime-database "$root/share/mime"; then
    grep -qx '50:application/x-pixlorn-movie:\*\.mproj' "$root/share/mime/globs2" ||
      fail "share/mime/globs2 does not map *.mproj to application/x-pixlorn-movie"
    grep -q '<comment>Pixlorn movie project</comment>' \
      "$root/share/mime/application/x-pixlorn-movie.xml" 2>/dev/null ||
      fail "the MIME database has no comment for application/x-pixlorn-movie"
  else
    fail "update-mime-database refused share/mime/packages/$app_id.xml"
  fi
else
  skip "update-mime-database is not installed"
fi

# The completion: bash reads it, and it completes what pixlorn-cli lists.
completion=$root/share/bash-completion/completions/pixlorn-cli
bash -n "$completion" || fail "bash -n on the completion"

# Prints what the completion offers for the words given, one a line.
complete_words() {
  bash -c '
    source "$1" || exit 1
    function=$(complete -p pixlorn-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    [ -n "$function" ] || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" pixlorn-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' complete_words "$completion" "$@"
}

offered=$(complete_words pixlorn-cli mo | sort | tr '\n' ' ')
[ "$offered" = "movie-csource movie-info " ] ||
  fail "completing 'pixlorn-cli mo' offers '$offered', not movie-csource and movie-info"

commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' "$tmp/help.txt")
[ -n "$commands" ] || fail "no commands found in pixlorn-cli --help"
offered_commands=$(complete_words pixlorn-cli "")
for command in $commands; do
  grep -qx -- "$command" <<<"$offered_commands" || fail "the completion does not offer the command $command"
  # Every option the command's help names is offered after a dash.
  options=$(QT_QPA_PLATFORM=offscreen "$root/bin/pixlorn-cli" "$command" --help 2>/dev/null |
    grep -oE '(^|[ [,])(-o|--[a-z][a-z0-9-]*)([^a-z0-9-]|$)' | sed -E 's/^[ [,]//; s/[^a-z0-9-]$//' |
    sort -u)
  [ -n "$options" ] || fail "no options found in pixlorn-cli $command --help"
  offered_options=$(complete_words pixlorn-cli "$command" -)
  for option in $options; do
    grep -qx -- "$option" <<<"$offered_options" ||
      fail "the completion does not offer $option for pixlorn-cli $command"
  done
done

# File names: a picture where a picture is read, a project where a project is read.
mkdir -p "$tmp/files"
touch "$tmp/files/heart.png" "$tmp/files/film.mproj" "$tmp/files/notes.txt"
offered=$(cd "$tmp/files" && complete_words pixlorn-cli csource "" | sort | tr '\n' ' ')
[ "$offered" = "heart.png " ] || fail "completing a picture for csource offers '$offered'"
offered=$(cd "$tmp/files" && complete_words pixlorn-cli movie-info "" | sort | tr '\n' ' ')
[ "$offered" = "film.mproj " ] || fail "completing a project for movie-info offers '$offered'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "The install into a temporary prefix holds what it should."
