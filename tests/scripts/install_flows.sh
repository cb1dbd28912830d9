#!/usr/bin/env bash
# scripts/setup and scripts/install: their arguments, where the bundle goes, and whose files they
# leave, when a user runs them, when root runs them alone (a container, CI) and through sudo; and
# scripts/test, which through sudo runs as the invoking user as well.
#
# Each case runs a copy of scripts/ in a throwaway work tree, with a throwaway home, and stand-ins
# on PATH for cmake, ctest, apt-get, dpkg-query, npm and sudo. The stand-ins log every call (tool,
# uid, folder, arguments); cmake makes a bundle holding the uid that built it, apt-get refuses the
# network. The home's cache holds a stand-in JUCE and validator, so set-up has nothing to fetch.
#
#   install_flows.sh any     the cases that run as whoever runs the test
#   install_flows.sh sudo    root acting for a throwaway user it creates; skipped (77) unless root
set -uo pipefail

group=${1:?any or sudo}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
skip=77
unset SUDO_USER SUDO_UID SUDO_GID VORTANE_CACHE VORTANE_JOBS DESTDIR VORTANE_TEST_MISSING

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vortane-install-flows.XXXXXX") || exit 1
chmod 755 "$tmp"
user=""
cleanup() {
    [ -n "$user" ] && userdel "$user" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap "exit 1" HUP INT TERM

# --- Stand-ins ------------------------------------------------------------------------------------
mkdir "$tmp/bin"
stand_in() {
    # shellcheck disable=SC2016  # (the stand-in expands these when it runs)
    { printf '#!/bin/sh\n'
      printf 'printf "%%s\\t%%s\\t%%s\\t%%s\\n" "%s" "$(id -u)" "$PWD" "$*" >> "$VORTANE_TEST_LOG"\n' "$1"
      cat; } > "$tmp/bin/$1"
    chmod 755 "$tmp/bin/$1"
}
stand_in cmake <<'SH'
case " $* " in
    *" --build "*)
        contents=build-release/plugin/VORTANE_artefacts/Release/VST3/VORTANE.vst3/Contents/x86_64-linux
        mkdir -p "$contents" && id -u > "$contents/VORTANE.so" ;;
    *) mkdir -p build-release && : > build-release/CMakeCache.txt ;;
esac
SH
stand_in apt-get <<'SH'
case "$*" in *SourceParts*) echo "apt-get: no network in this test" >&2; exit 1 ;; esac
[ "$1" = install ] && printf ' %s' "$@" >> "$VORTANE_TEST_LOG.installed"
exit 0
SH
stand_in npm <<'SH'
SH
stand_in ctest <<'SH'
SH
stand_in sudo <<'SH'
exec "$@"
SH
# Not logged: set-up asks once per package. A package in $VORTANE_TEST_MISSING is not installed
# until the apt-get stand-in installs it.
cat > "$tmp/bin/dpkg-query" <<'SH'
#!/bin/sh
for package; do :; done
case " ${VORTANE_TEST_MISSING:-} " in
    *" $package "*) grep -q " $package\( \|$\)" "$VORTANE_TEST_LOG.installed" 2>/dev/null || exit 1 ;;
esac
printf 'install ok installed'
SH
chmod 755 "$tmp/bin/dpkg-query"

# --- Fixture ----------------------------------------------------------------------------------------
failures=0
n=0
fail() { printf 'FAIL [%s] %s\n' "$case" "$*" >&2; failures=$((failures + 1)); }
expect() { local what=$1; shift; "$@" || fail "$what"; }

# A fresh case: $dir/tree (a work tree holding scripts/), $dir/home (its user's home, the cache
# filled), $dir/root-home (root's home while acting through sudo), $dir/log. Owned by $1.
fresh() {
    case=$1 owner=$2
    n=$((n + 1)); dir=$tmp/$n
    mkdir -p "$dir/tree" "$dir/home/.cache/vortane/juce" "$dir/home/.cache/vortane/vst3-validator" "$dir/root-home"
    cp -R "$source_dir/scripts" "$dir/tree/"
    : > "$dir/home/.cache/vortane/juce/CMakeLists.txt"
    echo 8.0.6 > "$dir/home/.cache/vortane/juce/.vortane-version"
    install -m 755 /dev/null "$dir/home/.cache/vortane/vst3-validator/validator"
    chmod 755 "$dir"
    [ "$owner" = "$(id -un)" ] || chown -R "$owner:" "$dir/tree" "$dir/home"
    : > "$dir/log"; : > "$dir/log.installed"; chmod 666 "$dir/log" "$dir/log.installed"
}

# Runs a script of the case's tree as whoever runs the test, HOME the case's home, no sudo.
plain() {
    env HOME="$dir/home" PATH="$tmp/bin:$PATH" VORTANE_TEST_LOG="$dir/log" "$@" >"$dir/out" 2>"$dir/err"
}

logged() { grep -E "$1" "$dir/log" >/dev/null; }
not_logged() { ! logged "$1"; }
bundle_so() { echo "$1/VORTANE.vst3/Contents/x86_64-linux/VORTANE.so"; }
no_root_files() { [ -z "$(find "$@" -user 0 -print -quit)" ]; }
all_root_files() { [ -z "$(find "$@" ! -user 0 -print -quit)" ]; }

# --- Cases for anyone -----------------------------------------------------------------------------
any_cases() {
    local me args script status line
    me=$(id -u)

    # Usage and refusal: nothing built, fetched or installed.
    while read -r status script args; do
        fresh "$script $args" "$(id -un)"
        # shellcheck disable=SC2086
        (cd "$dir/tree" && plain scripts/$script $args); line=$?
        expect "exit status $line, not $status" [ $line = "$status" ]
        if [ "$status" = 0 ]; then
            expect "usage on stdout" grep -q "scripts/$script --help" "$dir/out"
            expect "nothing on stderr" [ ! -s "$dir/err" ]
        else
            expect "nothing on stdout" [ ! -s "$dir/out" ]
            expect "names the argument" grep -q "unknown argument \"${args##* }\"" "$dir/err"
            expect "usage on stderr" grep -q "scripts/$script --help" "$dir/err"
        fi
        expect "no tool called: $(cat "$dir/log")" [ ! -s "$dir/log" ]
        expect "no build folder" [ ! -e "$dir/tree/build-release" ]
        expect "nothing installed" [ ! -e "$dir/home/.vst3" ]
        expect "no apt state in the cache" [ ! -e "$dir/home/.cache/vortane/apt-trixie" ]
    done <<'TABLE'
0 install --help
0 install -h
0 setup --help
2 install --bogus
2 install system
2 install --system --bogus
2 install --help-me
2 setup --system
2 setup --bogus
TABLE

    # Installed for whoever runs it, into their ~/.vst3, replacing an earlier bundle whole.
    fresh "install into ~/.vst3" "$(id -un)"
    mkdir -p "$dir/home/.vst3/VORTANE.vst3/Contents"; : > "$dir/home/.vst3/VORTANE.vst3/Contents/stale"
    (cd "$dir/tree" && VORTANE_JOBS=3 plain scripts/install) || fail "exit status $?: $(cat "$dir/err")"
    expect "bundle in ~/.vst3, built by this user" [ "$(cat "$(bundle_so "$dir/home/.vst3")")" = "$me" ]
    expect "earlier bundle replaced, not merged" [ ! -e "$dir/home/.vst3/VORTANE.vst3/Contents/stale" ]
    expect "not copied into the earlier bundle" [ ! -e "$dir/home/.vst3/VORTANE.vst3/VORTANE.vst3" ]
    expect "release configure" logged "^cmake	$me	$dir/tree	-S \. -B build-release .*-DCMAKE_BUILD_TYPE=Release"
    expect "VORTANE_JOBS honoured" logged "^cmake	$me	$dir/tree	--build build-release --target VORTANE_VST3 -j 3$"
    expect "says where" grep -qx "installed $dir/home/.vst3/VORTANE.vst3" "$dir/out"

    # --system into /usr/local/lib/vst3 (below DESTDIR here), readable by every user.
    fresh "install --system" "$(id -un)"
    (cd "$dir/tree" && umask 077 && DESTDIR="$dir/stage" plain scripts/install --system) \
        || fail "exit status $?: $(cat "$dir/err")"
    expect "bundle in /usr/local/lib/vst3" [ "$(cat "$(bundle_so "$dir/stage/usr/local/lib/vst3")")" = "$me" ]
    expect "readable by everyone" [ -z "$(find "$dir/stage/usr/local/lib/vst3" ! -perm -o+r)" ]
    expect "folders open to everyone" [ -z "$(find "$dir/stage/usr/local/lib/vst3" -type d ! -perm -o+x)" ]
    expect "nothing in ~/.vst3" [ ! -e "$dir/home/.vst3" ]

    if [ "$me" != 0 ]; then
        system_refused_case plain
        setup_case "set-up by a user" plain "^sudo	$me	TREE	.*apt-get install -y -qq --no-install-recommends ladspa-sdk$" "$me"
    else
        setup_case "set-up by root alone" plain "^apt-get	0	TREE	install -y -qq --no-install-recommends ladspa-sdk$" 0
    fi
}

# A user's --system, without root, stops before building.
system_refused_case() {
    local runner=$1
    fresh "install --system without root" "${user:-$(id -un)}"
    (cd "$dir/tree" && $runner scripts/install --system) && fail "exit status 0"
    expect "says it needs root" grep -q "sudo scripts/install --system" "$dir/err"
    expect "nothing built: $(cat "$dir/log")" [ ! -s "$dir/log" ]
}

# Set-up with one package missing: that package alone installed by the call that $3 matches (TREE
# standing for the work tree); the rest (the cache's apt state, npm in the tree) done as uid $4,
# the cache in $dir/home.
setup_case() {
    local name=$1 runner=$2 package_call=$3 uid=$4
    fresh "$name" "${user:-$(id -un)}"
    package_call=${package_call//TREE/$dir/tree}
    if [ "$runner" = through_sudo ]; then
        mkdir -p "$dir/tree/node_modules/.bin"     # what an earlier set-up as root left
    fi
    (cd "$dir/tree" && VORTANE_TEST_MISSING=ladspa-sdk $runner scripts/setup) \
        || fail "exit status $?: $(cat "$dir/err")"
    expect "package installed: $(cat "$dir/log")" logged "$package_call"
    expect "fonts fetched in the tree as uid $uid" logged "^npm	$uid	$dir/tree	ci "
    expect "apt state in the cache" [ -f "$dir/home/.cache/vortane/apt-trixie/sources.list.d/trixie.sources" ]
    expect "owned by uid $uid" [ "$(stat -c %u "$dir/home/.cache/vortane/apt-trixie/sources.list.d/trixie.sources")" = "$uid" ]
}

# --- Cases through sudo ---------------------------------------------------------------------------
sudo_cases() {
    [ "$(id -u)" = 0 ] || { echo "needs root to act for another user: skipped"; exit $skip; }
    if ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
        echo "no useradd or runuser: skipped"; exit $skip
    fi
    user=vortane-test-$$
    useradd --no-create-home --home-dir "$tmp/user-home" --shell /bin/sh --user-group "$user" || exit 1
    local uid gid
    uid=$(id -u "$user"); gid=$(id -g "$user")

    # Root acting for $user, as sudo leaves it: HOME root's, SUDO_* naming the user.
    through_sudo() {
        usermod --home "$dir/home" "$user"
        env HOME="$dir/root-home" USER=root LOGNAME=root \
            SUDO_USER="$user" SUDO_UID="$uid" SUDO_GID="$gid" \
            PATH="$tmp/bin:$PATH" VORTANE_TEST_LOG="$dir/log" "$@" >"$dir/out" 2>"$dir/err"
    }
    # $user alone, no sudo.
    as_user() {
        usermod --home "$dir/home" "$user"
        runuser -u "$user" -- env HOME="$dir/home" PATH="$tmp/bin:$PATH" VORTANE_TEST_LOG="$dir/log" "$@" >"$dir/out" 2>"$dir/err"
    }

    # Built and installed as the user, into their ~/.vst3; a build folder that an earlier build as
    # root left is theirs again.
    fresh "sudo scripts/install" "$user"
    mkdir -p "$dir/tree/build-release/juce"; : > "$dir/tree/build-release/juce/stale.o"
    (cd "$dir/tree" && through_sudo scripts/install) || fail "exit status $?: $(cat "$dir/err")"
    expect "bundle in the user's ~/.vst3, built by them" [ "$(cat "$(bundle_so "$dir/home/.vst3")")" = "$uid" ]
    expect "bundle owned by the user" [ "$(stat -c %u "$dir/home/.vst3/VORTANE.vst3")" = "$uid" ]
    expect "built as the user: $(cat "$dir/log")" [ "$(grep -c "^cmake	$uid	$dir/tree	" "$dir/log")" = 2 ]
    expect "nothing root-owned in the home or tree" no_root_files "$dir/home" "$dir/tree"
    expect "nothing in root's home" [ -z "$(ls -A "$dir/root-home")" ]

    # --system: built as the user, copied as root.
    fresh "sudo scripts/install --system" "$user"
    (cd "$dir/tree" && DESTDIR="$dir/stage" through_sudo scripts/install --system) \
        || fail "exit status $?: $(cat "$dir/err")"
    expect "bundle built by the user" [ "$(cat "$(bundle_so "$dir/stage/usr/local/lib/vst3")")" = "$uid" ]
    expect "system copy owned by root" all_root_files "$dir/stage/usr/local/lib/vst3/VORTANE.vst3"
    expect "nothing in the user's ~/.vst3" [ ! -e "$dir/home/.vst3" ]
    expect "nothing root-owned in the home or tree" no_root_files "$dir/home" "$dir/tree"
    expect "nothing in root's home" [ -z "$(ls -A "$dir/root-home")" ]

    # The tests too run as the user, in their build folder; one that an earlier run as root left is
    # theirs again.
    fresh "sudo scripts/test --quick" "$user"
    mkdir -p "$dir/tree/build/tests"; : > "$dir/tree/build/tests/stale"
    (cd "$dir/tree" && DISPLAY=:0 through_sudo scripts/test --quick) || fail "exit status $?: $(cat "$dir/err")"
    expect "configured and built as the user: $(cat "$dir/log")" [ "$(grep -c "^cmake	$uid	$dir/tree	.*-B build .*\|^cmake	$uid	$dir/tree	--build build " "$dir/log")" = 2 ]
    expect "tests run as the user" logged "^ctest	$uid	$dir/tree	.*--test-dir build "
    expect "nothing as root" not_logged "	0	"
    expect "nothing root-owned in the home or tree" no_root_files "$dir/home" "$dir/tree"

    # Root that ran sudo itself is root alone.
    fresh "sudo scripts/install by root" root
    (cd "$dir/tree" && HOME="$dir/root-home" SUDO_USER=root SUDO_UID=0 SUDO_GID=0 \
        PATH="$tmp/bin:$PATH" VORTANE_TEST_LOG="$dir/log" scripts/install >"$dir/out" 2>"$dir/err") \
        || fail "exit status $?: $(cat "$dir/err")"
    expect "bundle in root's ~/.vst3" [ "$(cat "$(bundle_so "$dir/root-home/.vst3")")" = 0 ]

    # Set-up: the package as root, the rest as the user; node_modules left by root is theirs again.
    setup_case "sudo scripts/setup" through_sudo "^apt-get	0	TREE	install -y -qq --no-install-recommends ladspa-sdk$" "$uid"
    expect "sudo not asked again" not_logged "^sudo	"
    expect "nothing root-owned in the home or tree" no_root_files "$dir/home" "$dir/tree"
    expect "nothing in root's home" [ -z "$(ls -A "$dir/root-home")" ]

    # The user alone: sudo for the package only; --system refused before building.
    setup_case "set-up by a user" as_user "^sudo	$uid	TREE	.*apt-get install -y -qq --no-install-recommends ladspa-sdk$" "$uid"
    expect "nothing root-owned in the home or tree" no_root_files "$dir/home" "$dir/tree"
    system_refused_case as_user
}

case "$group" in
    any) any_cases ;;
    sudo) sudo_cases ;;
    *) echo "usage: $0 any|sudo" >&2; exit 2 ;;
esac

[ $failures = 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "all passed"
