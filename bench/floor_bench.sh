#!/usr/bin/env bash
# Kestrelon's Tree, Find, Copy and start-up beside the system's own tools, in one run, the
# programs taking turns round by round (ROUNDS, default 7; every figure is a median).
#
# Kestrelon runs as a user runs it: `kestrelon X` in an 80x25 tmux pane, its output and the
# keys it is sent recorded by script(1). A Kestrelon time runs from the key that starts the
# work (script's record of the key read) to the last output of the screen that shows the
# result (script's record of the last chunk written before the program goes quiet); the
# polls of the pane only say when to go on. The rows:
#
#   Tree    2,000 directories and 20,000 files (a third of the names long ones that need 8.3
#           aliases) as drive C:. T, Enter at "Drive?" (timed) to the tree and its counts
#           shown; the first Tree after start, then a second one in the same run (Y at
#           "Rescan?", Enter timed), which finds the directories' names and attributes kept.
#           Beside it: a walk in C, compiled here, that reads each directory with readdir,
#           stats each entry with fstatat and opens each subdirectory with openat (what the
#           scan must do at the least), and `du -s`.
#   Find    the same tree: F, Enter at "Drive?", the name, Enter (timed) to the file shown
#           at the search's end, where Find sounds its standard tone; and to "Press any key
#           to return to menu", which it writes once the tone (about 60 ms) is over. The
#           first Find after start, then, with the answer offered again, the second Find of
#           the same run. Beside it: `find -name`.
#   Copy    a 1 GiB file in the page cache, on the file system of the scratch directory (it
#           names it), as drive C:: C, the target's name, Enter (timed) to the copy in place
#           in the re-read list. Beside it: GNU cp (its version, and whether it copies with
#           copy_file_range, checked with strace when installed) and `dd bs=32K`.
#   Start   launch to the last output of the first full screen of 255 files, as
#           bench/startup_bench.sh times it, beside nnn; then the same 255 files in a
#           directory whose parent holds 10,001 entries (10,000 files with long names and
#           the directory itself).
#
# A tool's time is the wall time of its process, started from this shell. The table gives
# each time, the tool's time and the ratio; the machine's load before and after; then the
# rows of the README's table, ready to paste. tmux and nnn are installed from Debian when
# missing.
#
#   bench/floor_bench.sh [path/to/kestrelon]      (default: build/kestrelon)
#   ROUNDS=7 BENCH_DIR=/some/scratch bench/floor_bench.sh
#   ROWS="tree find" bench/floor_bench.sh          (some of tree, find, copy, start; all by default)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kestrelon=$(realpath "${1:-$root/build/kestrelon}")
[ -x "$kestrelon" ] || { echo "no kestrelon binary at $kestrelon (run scripts/build)" >&2; exit 1; }

ROUNDS=${ROUNDS:-7}
ROWS=${ROWS:-tree find copy start}
wants() { [[ " $ROWS " == *" $1 "* ]]; }
START_QUIET_MS=1000  # output quiet this long after a launch: the first screen is complete
KEY_QUIET_MS=300     # the same after the screen a key asked for appeared
LIMIT_S=120
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/kestrelon-floor.XXXXXX")
. "$root/bench/pane_lib.sh"
trap 'end_launch; rm -rf "$work"' EXIT
install_missing tmux nnn

# --- The files -----------------------------------------------------------------------------

tree="$work/tree"
needle=needle.txt
# 40 top directories of 49 subdirectories each (2,000 directories), 10 files in each; the one
# file searched for lies in the last directory of the walk.
make_tree() {
    local top sub i dir
    for ((top = 0; top < 40; top++)); do
        for ((sub = -1; sub < 49; sub++)); do
            dir="$tree/Top directory $top"
            ((sub < 0)) || dir+="/S$sub"
            mkdir -p "$dir"
            for ((i = 0; i < 10; i++)); do
                if ((i % 3 == 0)); then
                    echo "$i" >"$dir/Long file name $i.text"
                else
                    echo "$i" >"$dir/F$i.DAT"
                fi
            done
        done
    done
    echo x >"$tree/Top directory 39/S48/$needle"
}

copy_dir="$work/copy"
make_copy_source() {
    mkdir -p "$copy_dir"
    head -c $((1 << 30)) >"$copy_dir/SOURCE.BIN" \
        < <(yes 'Kestrelon copies this line, and the next, through the page cache.')
    cat "$copy_dir/SOURCE.BIN" >/dev/null
}

files="$work/files"
parent="$work/parent"
# 255 files of growing sizes with 8.3 names, as bench/startup_bench.sh makes them; and the
# same files in a directory beside 10,000 files with long names.
make_start_directories() {
    local i
    mkdir -p "$files" "$parent"
    for i in $(seq -w 1 255); do
        printf '%*s' "$((10#$i * 37))" '' >"$files/file$i.txt"
    done
    (cd "$parent" && seq -f 'file%06g.txt' 1 10000 | xargs touch)
    cp -a "$files" "$parent/files"
}

# The least a Tree scan must do: every entry stat'ed without following links, every
# directory entered.
walker="$work/walk"
make_walker() {
    cat >"$work/walk.c" <<'EOF'
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned long long walk(int directory, unsigned long *directories) {
    unsigned long long bytes = 0;
    DIR *stream = fdopendir(directory);
    if (stream == NULL) {
        close(directory);
        return 0;
    }
    struct dirent *entry;
    while ((entry = readdir(stream)) != NULL) {
        if (entry->d_name[0] == '.' &&
            (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0))) {
            continue;
        }
        struct stat info;
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            ++*directories;
            int child = openat(dirfd(stream), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (child >= 0) {
                bytes += walk(child, directories);
            }
        } else if (S_ISREG(info.st_mode)) {
            bytes += (unsigned long long)info.st_size;
        }
    }
    closedir(stream);
    return bytes;
}

int main(int argc, char **argv) {
    unsigned long directories = 0;
    int root = open(argc > 1 ? argv[1] : ".", O_RDONLY | O_DIRECTORY);
    unsigned long long bytes = walk(root, &directories);
    printf("%lu directories, %llu bytes\n", directories, bytes);
    return 0;
}
EOF
    cc -O2 -o "$walker" "$work/walk.c"
}

echo "making the files in $work ..." >&2
make_walker
make_tree
if wants copy; then make_copy_source; fi
make_start_directories
# At rest: the DOS back end keeps what it learns only about entries changed two seconds ago.
find "$tree" "$files" "$parent" -exec touch -h -d '1 hour ago' {} +
sync  # the new files written out, so that their write-back falls in no round
sleep 2.1

# --- One measure each ----------------------------------------------------------------------

# timed COMMAND...: the wall time of COMMAND in ms.
timed() {
    local start=$EPOCHREALTIME end
    "$@" >/dev/null
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f\n", (b - a) * 1000}'
}

kestrelon_command() { echo "KESTRELON_SOUND=off ${1:-} $kestrelon X"; }

# key_timed NAME KEY TEXT: sends KEY to the pane and waits for TEXT and the quiet after it;
# prints the ms from the key to the last output.
key_timed() {
    local name=$1 key=$2 text=$3 before
    wait_quiet "$work/$name.log" "$KEY_QUIET_MS"
    before=$(keys_sent "$name")
    tmx send-keys -t bench "$key"
    wait_text "$text"
    wait_quiet "$work/$name.log" "$KEY_QUIET_MS"
    output_since "$name" $((before + 1)) | cut -d' ' -f1
}

# Prints the times of the first Tree and of a second one in the same run, which scans the
# tree again (Y at "Rescan?") with what the first left in the DOS back end's cache.
kestrelon_trees() {
    local first second
    launch tree "$tree" "$(kestrelon_command "KESTRELON_DRIVES=C=$tree")" "$START_QUIET_MS"
    tmx send-keys -t bench t
    wait_text "Drive?"
    first=$(key_timed tree Enter " Bytes")
    tmx send-keys -t bench Escape
    wait_quiet "$work/tree.log" "$KEY_QUIET_MS"
    tmx send-keys -t bench t
    wait_text "Drive?"
    tmx send-keys -t bench Enter
    wait_text "Rescan?"
    tmx send-keys -t bench y
    second=$(key_timed tree Enter " Bytes")
    end_launch
    echo "$first $second"
}

# before_prompt NAME KEYS: ms from the end of chunk of keys number KEYS to the last output
# before the one that writes "Press any key to return to menu": Find sounds the standard tone
# when its search has ended and the files found are shown, waits the tone out (about 60 ms,
# sound on or off), and only then writes that line.
before_prompt() {
    local log="$work/$1.log" header prompts
    header=$(head -n 1 "$log" | wc -c)  # script's line before the output
    prompts=$(grep -boa "Press any key to return to menu" "$log" | cut -d: -f1 | tr '\n' ' ')
    awk -v keys="$2" -v header="$header" -v prompts="$prompts" '
        BEGIN { n = split(prompts, at, " ") }
        $1 != "I" && $1 != "O" { next }
        { t += $2 }
        $1 == "I" && ++sent == keys { from = t }
        $1 == "O" {
            start = offset; offset += $3
            for (i = 1; i <= n && sent >= keys && !found; i++)
                if (at[i] - header >= start && at[i] - header < offset) { found = previous }
            previous = t
        }
        END { printf "%.1f\n", (found - from) * 1000 }' "$work/$1.timing"
}

# One Find: its time to the tone, and to "Press any key to return to menu".
kestrelon_find_timed() {
    local before tone
    before=$(keys_sent find)
    tone=$(key_timed find Enter "Press any key to return to menu")
    echo "$(before_prompt find $((before + 1))) $tone"
}

# Prints the times of the first and the second Find, each to its tone and to the line after it.
kestrelon_finds() {
    local first second
    launch find "$tree" "$(kestrelon_command "KESTRELON_DRIVES=C=$tree")" "$START_QUIET_MS"
    tmx send-keys -t bench f
    wait_text "Drive?"
    tmx send-keys -t bench Enter
    wait_text "FIND what file?"
    tmx send-keys -t bench -l "$needle"
    first=$(kestrelon_find_timed)
    tmx capture-pane -p -t bench | grep -qF "${needle^^}" ||
        { echo "Find did not show $needle" >&2; return 1; }
    tmx send-keys -t bench Enter
    wait_quiet "$work/find.log" "$KEY_QUIET_MS"
    tmx send-keys -t bench f
    wait_text "Drive?"
    tmx send-keys -t bench Enter
    wait_text "FIND what file?"
    second=$(kestrelon_find_timed)
    end_launch
    echo "$first $second"
}

kestrelon_copy() {
    rm -f "$copy_dir/TARGET.BIN"
    launch copy "$copy_dir" "$(kestrelon_command "KESTRELON_DRIVES=C=$copy_dir")" \
        "$START_QUIET_MS"
    tmx send-keys -t bench c
    wait_text "COPY SOURCE.BIN"
    tmx send-keys -t bench -l "target.bin"
    key_timed copy Enter "TARGET   BIN"
    end_launch
    cmp -s "$copy_dir/SOURCE.BIN" "$copy_dir/TARGET.BIN" ||
        { echo "Copy's target differs from its source" >&2; return 1; }
    rm -f "$copy_dir/TARGET.BIN"
}

tool_copy() {
    rm -f "$copy_dir/TOOL.BIN"
    timed "$@" "$copy_dir/SOURCE.BIN" "$copy_dir/TOOL.BIN"
    rm -f "$copy_dir/TOOL.BIN"
}
dd_copy() { dd bs=32K status=none if="$1" of="$2"; }

# start NAME DIR COMMAND: launch to the last output of the first screen, in ms.
start() {
    launch "$1" "$2" "$3" "$START_QUIET_MS"
    output_since "$1" 0 | cut -d' ' -f1
    end_launch
}

# --- The rounds ----------------------------------------------------------------------------

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A ms
add() { ms[$1]+="$2 "; }
for ((round = 1; round <= ROUNDS; round++)); do
    echo "round $round of $ROUNDS" >&2
    if wants tree; then
        read -r first second <<<"$(kestrelon_trees)"
        add tree "$first"
        add tree2 "$second"
        add walk "$(timed "$walker" "$tree")"
        add du "$(timed du -s "$tree")"
    fi
    if wants find; then
        read -r first first_key second second_key <<<"$(kestrelon_finds)"
        add find1 "$first"
        add find1_key "$first_key"
        add find2 "$second"
        add find2_key "$second_key"
        add findname "$(timed find "$tree" -name "$needle")"
    fi
    if wants copy; then
        add copy "$(kestrelon_copy)"
        add cp "$(tool_copy cp)"
        add dd "$(tool_copy dd_copy)"
    fi
    if wants start; then
        add start "$(start start "$files" "$(kestrelon_command)")"
        add nnn "$(start nnn "$files" nnn)"
        add start_parent "$(start start_parent "$parent/files" "$(kestrelon_command)")"
        add nnn_parent "$(start nnn_parent "$parent/files" nnn)"
    fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- The table -----------------------------------------------------------------------------

med() { tr ' ' '\n' <<<"${ms[$1]:-}" | grep -v '^$' | median; }
ratio() { awk -v a="$(med "$1")" -v b="$(med "$2")" 'BEGIN {if (b > 0) printf "%.2f", a / b; else printf "-"}'; }
# A time as the README gives it: "206 ms" from 100 ms, "61.5 ms" and "4.3 ms" below.
shown() {
    awk -v t="$(med "$1")" 'BEGIN {
        if (t >= 100) printf "%s ms", sprintf("%.0f", t); else printf "%.1f ms", t }' |
        sed -E ':a; s/^([0-9]+)([0-9]{3})/\1,\2/; ta'
}

cp_version=$(cp --version | head -n 1)
file_system=$(stat -f -c %T "$work")
cp_way="copy not measured"
if wants copy && command -v strace >/dev/null; then
    rm -f "$copy_dir/TOOL.BIN"
    strace -f -qq -e trace=copy_file_range -o "$work/cp.trace" \
        cp "$copy_dir/SOURCE.BIN" "$copy_dir/TOOL.BIN"
    rm -f "$copy_dir/TOOL.BIN"
    calls=$(grep -c ' = [1-9]' "$work/cp.trace" || true)
    if ((calls > 0)); then
        cp_way="copies with copy_file_range: $calls call(s) moved data"
    else
        cp_way="copies without copy_file_range"
    fi
elif wants copy; then
    cp_way="copy_file_range not checked: strace is not installed"
fi

echo
echo "medians of $ROUNDS rounds; load average before $load_before, after $load_after" \
    "($(nproc) CPUs); copy on $file_system; $cp_version ($cp_way)"
printf '%-44s %12s %-32s %8s\n' work kestrelon "the system's tool" ratio
printf '%-44s %12s %-32s %8s\n' \
    "Tree, Enter to the tree shown" "$(med tree)" "walk $(med walk), du -s $(med du)" "$(ratio tree walk)" \
    "Tree, second in the same run (rescan)" "$(med tree2)" "walk $(med walk)" "$(ratio tree2 walk)" \
    "Find, first after start, to the end's tone" "$(med find1)" "find -name $(med findname)" "$(ratio find1 findname)" \
    "Find, second in the same run, to the tone" "$(med find2)" "find -name $(med findname)" "$(ratio find2 findname)" \
    "Find, first, to \"Press any key\"" "$(med find1_key)" "find -name $(med findname)" "$(ratio find1_key findname)" \
    "Find, second, to \"Press any key\"" "$(med find2_key)" "find -name $(med findname)" "$(ratio find2_key findname)" \
    "Copy of 1 GiB, Enter to the file in place" "$(med copy)" "cp $(med cp), dd bs=32K $(med dd)" "$(ratio copy cp)" \
    "First full screen of 255 files" "$(med start)" "nnn $(med nnn)" "$(ratio start nnn)" \
    "The same, parent of 10,001 entries" "$(med start_parent)" "nnn $(med nnn_parent)" "$(ratio start_parent nnn_parent)"

echo
echo "README rows:"
cat <<EOF
| Tree of 2,000 directories and 20,000 files, Enter to the tree shown | $(shown tree) | openat/fstatat walk $(shown walk), \`du -s\` $(shown du) | $(ratio tree walk)× the walk |
| Tree, second in the same run (Y at "Rescan?", Enter to the tree shown) | $(shown tree2) | openat/fstatat walk $(shown walk) | $(ratio tree2 walk)× the walk |
| Find of one name there, first Find after start, Enter to the file shown (the search's end, its tone) | $(shown find1) | \`find -name\` $(shown findname) | $(ratio find1 findname)× |
| Find, second in the same run | $(shown find2) | \`find -name\` $(shown findname) | $(ratio find2 findname)× |
| the same two, to "Press any key to return to menu" after the tone | $(shown find1_key), $(shown find2_key) | \`find -name\` $(shown findname) | $(ratio find1_key findname)×, $(ratio find2_key findname)× |
| Copy of 1 GiB in the page cache, Enter to the file in place | $(shown copy) | \`cp\` $(shown cp); \`dd bs=32K\` $(shown dd) | $(ratio copy cp)× cp |
| first full screen of 255 files | $(shown start) | nnn $(shown nnn) | $(ratio start nnn)× |
| the same 255 files, in a directory whose parent holds 10,001 entries | $(shown start_parent) | nnn $(shown nnn_parent) | $(ratio start_parent nnn_parent)× |
EOF
