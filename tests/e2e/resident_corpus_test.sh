#!/usr/bin/env bash
# The resident mode's put-back over real programs as a user runs them, in a 100x30 tmux pane:
# listings and logs on the normal screen (ls, git log through cat, grep, top), full-screen
# programs on the alternate screen (vim, less, man, and dialog, which scrolls its menu in a
# scroll region). Each once as it is and once after the window was shrunk to 90x27 and grown
# back; after Ctrl+Ins and Esc every cell (character, colours, bold, underline, reverse) and
# the cursor must be as before Ctrl+Ins.
#
# KESTRELON=build/kestrelon tests/e2e/resident_corpus_test.sh

. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/resident_lib.sh"

FILES=$WORK/files

# A directory of every kind ls colours, a small git history with a branch merged back, and
# sources and a coloured text to search and page through.
make_corpus() {
    [ -d "$FILES" ] && return 0
    mkdir -p "$FILES/listing/directory" "$FILES/src"
    : >"$FILES/listing/plain.txt"
    printf '#!/bin/sh\n' >"$FILES/listing/run.sh"
    chmod +x "$FILES/listing/run.sh"
    ln -s plain.txt "$FILES/listing/link"
    ln -s missing "$FILES/listing/broken"
    printf 'archive' >"$FILES/listing/pack.tar.gz"
    # Lines longer than the narrower window, which a terminal rewraps on a resize.
    : >"$FILES/listing/a-file-with-a-name-long-enough-that-its-line-in-a-long-listing-wraps.txt"
    cat >"$FILES/src/hello.c" <<'SOURCE'
/* A greeting, with a loop and a table. */
#include <stdio.h>

static const char *const kNames[] = {"world", "tmux", "vim"};

int main(void) {
    for (int i = 0; i < 3; ++i) {
        printf("hello, %s\n", kNames[i]);  /* one line each */
    }
    return 0;
}
SOURCE
    printf 'int main(void) { return helper(); }\nint helper(void) { return 0; }\n' \
        >"$FILES/src/other.c"
    local line
    for line in $(seq 1 60); do
        printf '\033[1;3%dmline %d\033[m in \033[4munderline\033[m and \033[7mreverse\033[m %s\n' \
            $((line % 7 + 1)) "$line" "$(printf '%*s' $((line % 30)) '' | tr ' ' '.')"
    done >"$FILES/colours.txt"
    (
        export GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=t@example.org
        export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=t@example.org
        export GIT_AUTHOR_DATE='2024-03-05T14:07:00' GIT_COMMITTER_DATE='2024-03-05T14:07:00'
        cd "$FILES/src"
        git init -q -b main .
        git add hello.c && git commit -q -m 'first commit'
        git checkout -q -b feature
        git add other.c &&
            git commit -q -m 'a helper on a branch, with a subject line long enough to wrap when narrower'
        git checkout -q main
        printf '\n' >>hello.c && git commit -q -am 'a blank line at the end'
        git merge -q --no-edit feature
    ) >/dev/null
}

# Each program: the command typed at the prompt; a text its screen shows once it is up (never
# one the command line shows), or for one that ends (ENDS=1) nothing but the prompt after its
# output; and the keys typed to it then.
program_ls() { COMMAND="ls --color=always -la $FILES/listing"; READY="total "; ENDS=1; KEYS=(); }
program_git_log() {
    COMMAND="cd $FILES/src && git log --graph --color=always | cat"
    READY="first commit"
    ENDS=1
    KEYS=()
}
program_grep() {
    COMMAND="grep --color=always -rn main $FILES/src"
    READY="hello.c:"
    ENDS=1
    KEYS=()
}
# Its header scrolls away on a machine with many processes.
program_top() { COMMAND="top -b -n 1"; READY=""; ENDS=1; KEYS=(); }
program_vim() {
    COMMAND="vim -u DEFAULTS $FILES/src/hello.c"
    READY="return 0;"
    ENDS=0
    KEYS=()
}
program_less() { COMMAND="less -R $FILES/colours.txt"; READY="line 2 "; ENDS=0; KEYS=(); }
program_man() { COMMAND="man ls"; READY="NAME"; ENDS=0; KEYS=(); }
# The menu is scrolled down past its end, which dialog does inside a scroll region.
program_dialog() {
    COMMAND="dialog --menu Pick 15 40 6 a one b two c three d four e five f six g seven h eight"
    READY="<Cancel>"
    ENDS=0
    KEYS=(Down Down Down Down Down Down Down)
}

# The cursor's line counted from the top of the pane's history.
cursor_line() {
    tmx display-message -p -t e2e '#{e|+:#{history_size},#{cursor_y}}'
}

# The prompt is back below line $1 of the history.
prompt_back_below() { at_prompt && (($(cursor_line) > $1)); }

# put_back_over PROGRAM as_is|resized
put_back_over() {
    local program=$1 variant=$2
    make_corpus
    "program_$program"
    if [ "$program" = man ] && ! man -w ls >/dev/null 2>&1; then
        echo "SKIP: the manual page of ls is not installed (scripts/setup installs it)" >&2
        return 0
    fi
    E2E_COLUMNS=100 E2E_ROWS=30 start_resident "MANPAGER=less"
    local start
    start=$(cursor_line)
    keys -l "$COMMAND"
    keys Enter
    [ -z "$READY" ] || wait_for "$READY"
    if ((ENDS)); then
        wait_until prompt_back_below "$start"
    fi
    if ((${#KEYS[@]})); then
        keys "${KEYS[@]}"
    fi
    wait_settled
    if [ "$variant" = resized ]; then
        resize_pane 90 27
        resize_pane 100 30
    fi
    local before
    before=$(pane_cells)
    pop_up_again_until_it_comes
    keys Escape
    wait_cells "$before"
}

for program in ls git_log grep top vim less man dialog; do
    for variant in as_is resized; do
        eval "test_${program}_${variant}() { put_back_over $program $variant; }"
    done
done

# E2E_ONLY=word runs only the tests whose names hold it.
for name in $(declare -F | awk '{print $3}' | grep '^test_'); do
    [[ $name == *"${E2E_ONLY:-}"* ]] || unset -f "$name"
done
run_tests
