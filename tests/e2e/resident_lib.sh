# Helpers of the resident mode's end-to-end tests: kestrelon over a plain sh (no rc files, the
# prompt "$ "), the pop-up called up and its status line waited for, and the pane read cell by
# cell for comparisons of what the terminal shows. Sourced after lib.sh.

CHILD_ENV="SHELL=/bin/sh ENV= PS1='\$ '"
SHELL_UP="Press <Alt> <F10>"
# The key (tmux's name) that pops the shell up; a test that sets KESTRELON_HOTKEY sets it too.
POPUP_KEY=C-IC

# start_resident [VARIABLE=VALUE...] [-- COMMAND]: kestrelon (or COMMAND) in a fresh pane, up
# to the child's first prompt; bells are recorded in $WORK/bell.
start_resident() {
    local extra="" command="$KESTRELON"
    while (($#)); do
        if [ "$1" = -- ]; then
            shift
            command="$*"
            break
        fi
        extra="$extra $1"
        shift
    done
    rm -f "$WORK/bell"
    # start_pane's kill-server fails when no server runs yet.
    set +e
    E2E_ENV="$CHILD_ENV$extra" start_pane "$WORK" "$command"
    set -e
    tmx set-option -g bell-action any >/dev/null
    tmx set-option -g monitor-bell on >/dev/null
    tmx set-hook -g alert-bell "run-shell 'touch $WORK/bell'"
    wait_for "press <Ctrl><Ins>"
    wait_until at_prompt
    # Installing ends with DOS's keep-resident call, which arms the activation guard: a hotkey
    # is refused, with the bell, until it has run out. A first pop-up shows that it has; the
    # bells of the presses refused before it are forgotten.
    local before
    before=$(screen_text)
    pop_up_again_until_it_comes
    keys Escape
    wait_until screen_is "$before"
    rm -f "$WORK/bell"
}

# The last line with text is the bare prompt.
at_prompt() { [ "$(screen_text | sed '/^$/d' | tail -n 1)" = '$' ]; }
has_line() { screen_text | grep -qxF -- "$1"; }
screen_is() { [ "$(screen_text "${@:2}")" = "$1" ]; }
no_bell() { [ ! -e "$WORK/bell" ]; }

# The pop-up key, up to the shell's status line.
pop_up() {
    keys "$POPUP_KEY"
    wait_for "$SHELL_UP"
}

# The pop-up key until the shell comes, as a user presses it again after a refusal.
pop_up_again_until_it_comes() { press_until_shown "$SHELL_UP" "$POPUP_KEY"; }

# pane_cells: every cell of the pane, one a line: row, column, then the character, foreground,
# background, bold, underline and reverse, tab-separated; the cursor's place last. A cell never
# written is a blank in the default colours, as the terminal shows it; a colour of the 256 is
# the same whether it was set as 31 or as 38;5;1; a wide character's right half is "<".
pane_cells() {
    local size
    size=$(tmx display-message -p -t e2e '#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}')
    # shellcheck disable=SC2086
    tmx capture-pane -p -e -N -t e2e | perl -CS -e '
        use strict;
        use warnings;
        my ($width, $height, $cursorX, $cursorY) = @ARGV;
        my %pen;
        sub reset_pen { %pen = (fg => "d", bg => "d", bold => 0, underline => 0, reverse => 0) }
        sub colour {
            my ($kind, @rest) = @_;
            return "i$rest[0]" if $kind == 5 && @rest;
            return "rgb(" . join(",", @rest[-3 .. -1]) . ")" if $kind == 2 && @rest >= 3;
            return undef;
        }
        sub sgr {
            my @parameters = split /;/, ($_[0] eq "" ? "0" : $_[0]), -1;
            while (@parameters) {
                my ($main, @sub) = split /:/, shift(@parameters), -1;
                $main = 0 if !defined $main || $main eq "";
                if ($main == 0) { reset_pen() }
                elsif ($main == 1) { $pen{bold} = 1 }
                elsif ($main == 22) { $pen{bold} = 0 }
                elsif ($main == 4) { $pen{underline} = (@sub && $sub[0] eq "0") ? 0 : 1 }
                elsif ($main == 21) { $pen{underline} = 1 }
                elsif ($main == 24) { $pen{underline} = 0 }
                elsif ($main == 7) { $pen{reverse} = 1 }
                elsif ($main == 27) { $pen{reverse} = 0 }
                elsif ($main >= 30 && $main <= 37) { $pen{fg} = "i" . ($main - 30) }
                elsif ($main >= 90 && $main <= 97) { $pen{fg} = "i" . ($main - 82) }
                elsif ($main == 39) { $pen{fg} = "d" }
                elsif ($main >= 40 && $main <= 47) { $pen{bg} = "i" . ($main - 40) }
                elsif ($main >= 100 && $main <= 107) { $pen{bg} = "i" . ($main - 92) }
                elsif ($main == 49) { $pen{bg} = "d" }
                elsif ($main == 38 || $main == 48 || $main == 58) {
                    my $value;
                    if (@sub) {
                        $value = colour(grep { $_ ne "" } @sub);
                    } else {
                        my $kind = shift(@parameters) // 0;
                        my @rest = $kind == 5 ? splice(@parameters, 0, 1)
                                 : $kind == 2 ? splice(@parameters, 0, 3) : ();
                        $value = colour($kind, @rest);
                    }
                    $pen{fg} = $value if $main == 38 && defined $value;
                    $pen{bg} = $value if $main == 48 && defined $value;
                }
            }
        }
        sub cell { join("\t", $_[0], @pen{qw(fg bg bold underline reverse)}) }
        reset_pen();
        my @lines = split /\n/, do { local $/; <STDIN> // "" }, -1;
        for my $row (0 .. $height - 1) {
            my $line = $lines[$row] // "";
            my $column = 0;
            while (length $line) {
                if ($line =~ s/^\e\[([0-9;:]*)m//) { sgr($1); next }
                if ($line =~ s/^\e[^A-Za-z\\]*[A-Za-z\\]//) { next }
                $line =~ s/^(\X)//s;
                my $character = $1;
                print "$row $column ", cell($character), "\n";
                $column++;
                if ($character =~ /^[\p{EA=W}\p{EA=F}]/) {
                    print "$row $column ", cell("<"), "\n";
                    $column++;
                }
            }
            for (; $column < $width; $column++) {
                print "$row $column ", join("\t", " ", "d", "d", 0, 0, 0), "\n";
            }
        }
        print "cursor $cursorX,$cursorY\n";
    ' $size
}

# wait_settled: polls until the pane has shown the same cells, and the cursor the same place,
# for half a second.
wait_settled() {
    local last="" now same=0
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        now=$(pane_cells)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            ((same >= 5)) && return 0
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
    echo "the screen did not settle" >&2
    return 1
}

# wait_cells CELLS: polls until pane_cells gives CELLS; on a timeout tells how many cells differ
# and shows the first of them, before and after.
wait_cells() {
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        [ "$(pane_cells)" = "$1" ] && return 0
        sleep 0.1
    done
    local differences
    differences=$(diff <(printf '%s\n' "$1") <(pane_cells) | grep -c '^<' || true)
    echo "$differences cells differ from before (< before, > after):" >&2
    diff <(printf '%s\n' "$1") <(pane_cells) | grep '^[<>]' | head -n 20 | cat -A >&2
    return 1
}

# pane_size_is COLUMNSxROWS
pane_size_is() { [ "$(tmx display-message -p -t e2e '#{pane_width}x#{pane_height}')" = "$1" ]; }

# resize_pane COLUMNS ROWS: the window resized, up to the pane's new size and a settled screen.
resize_pane() {
    tmx resize-window -t e2e -x "$1" -y "$2"
    wait_until pane_size_is "$1x$2"
    wait_settled
}
