#!/usr/bin/env bash
# One check of the Debian package a call: `build` makes it (from the test build's own
# binaries, with gzip, the quickest compression lintian accepts) and extracts it; the others
# look at the result.
set -euo pipefail
check=$1
deb_glob="$PKG_DIR/morven-console_*.deb"
root="$PKG_DIR/root"
app_id=org.morven.MorvenConsole

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
the_deb() { ls $deb_glob; }
project_version() { sed -n 's/^project(MorvenConsole VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt"; }

case $check in
build)
    rm -rf "$PKG_DIR"
    mkdir -p "$PKG_DIR"
    cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$PKG_DIR" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$PKG_DIR/cpack.log"
    dpkg-deb -x "$(the_deb)" "$root"
    ;;

contents)
    listing=$(dpkg-deb -c "$(the_deb)" | awk '{print $6}' | sed 's|^\./|/|')
    expected=(
        /usr/bin/MorvenConsole
        /usr/bin/morvenctl
        /usr/bin/camsim
        /usr/share/applications/$app_id.desktop
        /usr/share/metainfo/$app_id.metainfo.xml
        /usr/share/icons/hicolor/scalable/apps/$app_id.svg
        /usr/share/man/man1/MorvenConsole.1.gz
        /usr/share/man/man1/morvenctl.1.gz
        /usr/share/man/man1/camsim.1.gz
        /usr/share/bash-completion/completions/morvenctl
        /usr/share/doc/morven-console/copyright
        /usr/share/doc/morven-console/changelog.gz
    )
    for size in 16 32 48 64 128 256; do
        expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
    done
    for path in "${expected[@]}"; do
        grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
    done
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    for size in 16 32 48 64 128 256; do
        read -r width height < <(od -An -tu4 --endian=big -j16 -N8 \
            "$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
        [ "$width $height" = "$size $size" ] || fail "the ${size}x$size icon is ${width}x$height"
    done
    for page in MorvenConsole morvenctl camsim; do
        text=$(zcat "$root/usr/share/man/man1/$page.1.gz")
        grep -qF ".TH ${page^^} \"1\"" <<<"$text" || fail "$page(1) has no manual page header"
        grep -qF -- '\-\-version' <<<"$text" || fail "$page(1) does not list --version"
    done
    ;;

depends)
    depends=$(dpkg-deb -f "$(the_deb)" Depends)
    # Found by shlibdeps from the binaries, and what the console loads by name.
    for package in libqt6widgets6 libqt6core6 libc6 fonts-noto-cjk qt6-translations-l10n; do
        grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
    done
    ;;

runs)
    for program in MorvenConsole morvenctl camsim; do
        out=$("$root/usr/bin/$program" --version)
        [ "$out" = "$program $(project_version)" ] || fail "$program --version said '$out'"
    done
    # Usage, with no display for the console and no port for the command.
    for call in "MorvenConsole --help|Usage: MorvenConsole" "morvenctl params --help|Usage: morvenctl [OPTIONS] params"; do
        IFS='|' read -r command want <<<"$call"
        # shellcheck disable=SC2086  # the command's words
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/"$command) || fail "$command failed"
        [[ $out == "$want"* ]] || fail "$command said '$out'"
    done
    # The console is up once it has created its settings file in its folder.
    work=$(mktemp -d)
    # The console writes its remembered values as it ends: let it finish before its folder goes.
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
    mkdir "$work/ports"
    (cd "$work" && MORVEN_PORT_DIR="$work/ports" XDG_CONFIG_HOME="$work/config" exec "$root/usr/bin/MorvenConsole") \
        >"$work/out.log" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        [ -s "$work/MorvenConsole.ini" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the console ended at start"; }
        sleep 0.1
    done
    [ -s "$work/MorvenConsole.ini" ] || fail "the console did not start within 60 s"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the console ended after start"; }
    ;;

completion)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Ports are links to terminal devices; /dev/ptmx is one on every machine with ptys.
    ln -s /dev/ptmx "$work/COM7"
    ln -s /dev/ptmx "$work/COM12"
    # Each case: the words typed so far (the last one being completed), then what must be offered.
    cases=(
        "commands|morvenctl p|params ports"
        "global options|morvenctl --js|--json"
        "trace option|morvenctl --tr|--trace"
        "command after the trace file|morvenctl --trace t.log p|params ports"
        "port names|morvenctl --port COM|COM7 COM12"
        "control actions|morvenctl --port COM7 control zoom-t|zoom-tele"
        "protocols|morvenctl control --protocol p|pelcod"
        "user words|morvenctl user w|write"
    )
    for row in "${cases[@]}"; do
        IFS='|' read -r name typed want <<<"$row"
        got=$(PATH="$root/usr/bin:$PATH" MORVEN_PORT_DIR="$work" bash -c '
            source "$1"
            read -ra COMP_WORDS <<<"$2"
            [[ $2 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            _morvenctl
            echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/morvenctl" "$typed")
        for word in $want; do
            grep -qw -- "$word" <<<"$got" || fail "$name: '$typed' offers '$got', not $word"
        done
    done
    ;;

lintian)
    command -v lintian >/dev/null || skip "lintian is not installed (scripts/setup installs it)"
    # The changelog's newest entry is this version: a release without its entry is refused.
    newest=$(zcat "$root/usr/share/doc/morven-console/changelog.gz" | head -1)
    [[ $newest == "morven-console ($(project_version)) "* ]] || fail "the changelog begins '$newest'"
    lintian --fail-on error "$(the_deb)"
    ;;

appstream)
    command -v appstreamcli >/dev/null || skip "appstreamcli is not installed (scripts/setup installs it)"
    appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$app_id.metainfo.xml"
    ;;

desktop)
    command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is not installed (scripts/setup installs it)"
    out=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1) || fail "$out"
    [ -z "$out" ] || fail "$out"
    ;;

*) fail "unknown check $check" ;;
esac
echo "ok: package $check"
