#!/usr/bin/env bash
# Erase and Purge with KESTRELON_TRASH=on, with the real binary in an 80x25 tmux pane and
# trash-cli's own tools on the host: each deleted file is listed by trash-list under the path
# it had, and trash-restore puts it back there byte for byte; a name with a newline and a
# percent sign comes back the same; a file on a mount of its own goes to that mount's trash.
. "$(dirname "$0")/lib.sh"

for tool in trash-list trash-restore; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (scripts/setup installs trash-cli)" >&2
        exit 77
    fi
done

DATA=$WORK/data
KESTRELON_ENV="$KESTRELON_ENV KESTRELON_TRASH=on XDG_DATA_HOME=$DATA"

# The trash-cli tools see the same home trash as kestrelon.
trash_tool() { env HOME="$WORK" XDG_DATA_HOME="$DATA" "$@"; }

# listed PATH: trash-list shows a file trashed from PATH ("DATE TIME PATH"); not_listed PATH:
# it shows none (a function, as errexit does not act on a negated command).
listed() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')
    trash_tool trash-list | grep -qxE -- "[0-9-]{10} [0-9:]{8} $pattern"
}
not_listed() { ! listed "$1"; }

# restore PATH: trash-restore of the one file trashed from PATH, answering its question with 0.
restore() { echo 0 | trash_tool trash-restore "$1" >/dev/null; }

# fixture NAME FILE...: a directory of its own with FILE..., each holding its own name and a
# byte of every value.
fixture() {
    local dir=$DRIVE/$1 name
    shift
    mkdir -p "$dir"
    for name in "$@"; do
        { printf '%s\n' "$name"; printf "$(printf '\\%03o' $(seq 0 255))"; } >"$dir/$name"
    done
    touch_fixture "$dir"
    realpath "$dir"
}

# erase_next NAME FILE [COMMAND...]: the bar to the next entry, NAME (its 8.3 name), and Erase
# of it; waits until the host's FILE is gone (looked at through COMMAND, when given).
erase_next() {
    keys Right
    wait_for "│ $1 "
    keys e
    wait_for "ERASE $1"
    keys Enter
    wait_until "${@:3}" test ! -e "$2"
}

test_erase_sends_the_file_to_the_trash_and_trash_restore_puts_it_back() {
    local dir
    dir=$(fixture erase alpha.txt beta.txt)
    cp "$dir/alpha.txt" "$WORK/alpha.copy"
    start_kestrelon "$dir"
    erase_next ALPHA.TXT "$dir/alpha.txt"
    wait_row 4 '│ \.            │ BETA     TXT │'
    [ -d "$DATA/Trash/files" ]
    expect_eq "$(stat -c %a "$DATA/Trash")" 700
    listed "$dir/alpha.txt"
    restore "$dir/alpha.txt"
    cmp "$WORK/alpha.copy" "$dir/alpha.txt"
    not_listed "$dir/alpha.txt"
}

test_purge_sends_each_file_answered_yes_to_the_trash() {
    local dir
    dir=$(fixture purge A.BAK B.BAK C.BAK)
    cp "$dir/A.BAK" "$WORK/A.copy"
    cp "$dir/C.BAK" "$WORK/C.copy"
    start_kestrelon "$dir"
    purge_bak_answering_yes_no_yes
    [ ! -e "$dir/A.BAK" ] && [ -e "$dir/B.BAK" ] && [ ! -e "$dir/C.BAK" ]
    listed "$dir/A.BAK"
    listed "$dir/C.BAK"
    not_listed "$dir/B.BAK"
    restore "$dir/A.BAK"
    restore "$dir/C.BAK"
    cmp "$WORK/A.copy" "$dir/A.BAK"
    cmp "$WORK/C.copy" "$dir/C.BAK"
}

# A second file of the same name takes NAME.2.EXT in the trash; both come back in turn.
test_a_name_deleted_twice_is_kept_twice() {
    local dir
    dir=$(fixture twice same.txt)
    start_kestrelon "$dir"
    printf 'first\n' >"$dir/same.txt"
    erase_next SAME.TXT "$dir/same.txt"
    printf 'second\n' >"$dir/same.txt"
    keys F1
    wait_row 4 '│ \.            │ SAME     TXT │'
    keys Home
    erase_next SAME.TXT "$dir/same.txt"
    expect_eq "$(cat "$DATA/Trash/files/same.2.txt")" second
    expect_eq "$(trash_tool trash-list | grep -c " $dir/same.txt\$")" 2
    restore "$dir/same.txt"
    mv "$dir/same.txt" "$WORK/one"
    restore "$dir/same.txt"
    expect_eq "$(sort "$WORK/one" "$dir/same.txt" | tr '\n' ' ')" "first second "
    not_listed "$dir/same.txt"
}

test_a_name_with_a_newline_and_a_percent_sign_comes_back_the_same() {
    local dir name=$'odd\nname%41.txt'
    dir=$(fixture hostile)
    printf 'hostile bytes\n' >"$dir/$name"
    start_kestrelon "$dir"
    erase_next ODD_NA~1.TXT "$dir/$name"
    grep -qxF 'Path='"$(printf '%s' "$dir" | sed 's/%/%25/g')"'/odd%0Aname%2541.txt' \
        "$DATA/Trash/info/$name.trashinfo"
    restore "$dir/odd"
    expect_eq "$(cat "$dir/$name")" "hostile bytes"
}

# In a mount namespace of its own, a tmpfs over the directory MOUNT with one file in SUB, its
# .Trash without the sticky bit; kestrelon starts in SUB and writes its process id to PIDFILE.
MOUNT_SCRIPT=$WORK/mounted.sh
cat >"$MOUNT_SCRIPT" <<'SCRIPT'
mount -t tmpfs tmpfs "$1" 2>/dev/null || { echo "mounting is refused here"; exit 0; }
mkdir -m 0777 "$1/.Trash" "$1/sub"
printf 'on a mount of its own\n' >"$1/sub/file.txt"
cd "$1/sub" || exit 1
echo $$ >"$2"
exec "$3" X
SCRIPT

# in_mount COMMAND...: COMMAND in the mount namespace of kestrelon, with the same home trash.
in_mount() { nsenter -t "$(cat "$WORK/mount.pid")" -m env HOME="$WORK" XDG_DATA_HOME="$DATA" "$@"; }

test_a_file_on_another_mount_goes_to_that_mounts_trash() {
    local top
    top=$(realpath "$DRIVE")/mount
    mkdir -p "$top"
    start_pane "$top" "$(kestrelon_command \
        "$KESTRELON_ENV unshare -m --propagation private sh $MOUNT_SCRIPT $top $WORK/mount.pid $KESTRELON")"
    wait_until eval 'screen_text | grep -qF -e "$PAGE_READY" -e "mounting is refused here" -e "[exited"'
    if ! screen_text | grep -qF "$PAGE_READY"; then
        echo "skipped: a tmpfs cannot be mounted in a mount namespace here" >&2
        return 0
    fi
    wait_row 4 '│ \.            │ FILE     TXT │'
    erase_next FILE.TXT "$top/sub/file.txt" in_mount
    in_mount test -f "$top/.Trash-$(id -u)/files/file.txt"
    in_mount grep -qxF "Path=sub/file.txt" "$top/.Trash-$(id -u)/info/file.txt.trashinfo"
    [ ! -e "$DATA/Trash" ]
    in_mount trash-list | grep -qE " $top/sub/file\.txt\$"
    echo 0 | in_mount trash-restore "$top/sub/file.txt" >/dev/null
    expect_eq "$(in_mount cat "$top/sub/file.txt")" "on a mount of its own"
}

run_tests
