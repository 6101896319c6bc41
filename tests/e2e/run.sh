#!/bin/sh
# Runs end-to-end scripts against one fresh data folder, one vornrun process per script:
#   run.sh VORNRUN WORKDIR SCRIPT [SCRIPT...]
# A script's "#options:" lines add command-line options to its run; "#exit: killed" says the
# run ends by SIGKILL (the script kills it) instead of exiting 0.
set -u
vornrun=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work/data"
for script in "$@"; do
    options=$(sed -n 's/^#options://p' "$script" | tr '\n' ' ')
    expect=$(sed -n 's/^#exit: *//p' "$script" | head -n 1)
    # Options may name files beside the scripts as @/path.
    here=$(cd "$(dirname "$script")" && pwd)
    options=$(printf '%s' "$options" | sed "s|@/|$here/|g")
    # shellcheck disable=SC2086
    "$vornrun" --headless --seed 7 --data-dir "$work/data" $options --script "$script" >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    if [ "$expect" = "killed" ]; then
        if [ "$code" -ne 137 ]; then
            echo "$script: expected the run to be killed, exit code $code"
            cat "$work/out.txt"; tail -n 30 "$work/err.txt"
            exit 1
        fi
    elif [ "$code" -ne 0 ]; then
        echo "$script: exit code $code"
        cat "$work/out.txt"; tail -n 30 "$work/err.txt"
        exit 1
    fi
    cat "$work/out.txt"
done
exit 0
