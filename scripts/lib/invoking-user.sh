# shellcheck shell=bash disable=SC2034  # (the variables are for the scripts that source this)
# Sourced by scripts/setup and scripts/install: the user a run through sudo is for.
#
# sudo runs a script as root with root's HOME. What the script fetches or builds for the user who
# ran sudo (their cache, their build folder, their ~/.vst3) belongs in that user's home and to
# them, so those steps run as that user; only what needs root stays with root. Sets:
#
#   invoking_user       the user who ran sudo; empty when this run is not root acting for another user
#   invoking_home       that user's home folder
#   as_invoking_user    a command prefix that runs a command as that user, HOME theirs (empty: as is)
#
# runuser (util-linux, on every Debian system) keeps the environment but for HOME, SHELL, USER and
# LOGNAME, and the working folder. Root running sudo itself (SUDO_USER root) is plain root.

invoking_user=""
invoking_home=""
as_invoking_user=()

if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ]; then
    if ! invoking_uid=$(id -u "$SUDO_USER" 2>/dev/null); then
        printf 'error: sudo was run by %s, a user this machine does not know\n' "$SUDO_USER" >&2
        exit 1
    fi
    if [ "$invoking_uid" != 0 ]; then
        invoking_user=$SUDO_USER
        invoking_home=$(getent passwd "$invoking_user" | cut -d: -f6)
        [ -d "$invoking_home" ] || { printf 'error: %s has no home folder\n' "$invoking_user" >&2; exit 1; }
        as_invoking_user=(runuser -u "$invoking_user" --)
    fi
    unset invoking_uid
fi

# Hands back to the invoking user the root-owned entries that an earlier run as root left below
# each given path (a build folder, node_modules), when the folder holding that path is theirs:
# otherwise their run would stop at a file it may not replace. Symbolic links are not followed.
reclaim_for_invoking_user() {
    [ -n "$invoking_user" ] || return 0
    local path uid
    uid=$(id -u "$invoking_user")
    for path in "$@"; do
        [ -e "$path" ] || continue
        [ "$(stat -c %u "$(dirname "$path")")" = "$uid" ] || continue
        find "$path" -xdev -user 0 -exec chown -h "$invoking_user:$(id -g "$invoking_user")" {} +
    done
}
