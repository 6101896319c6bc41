#!/bin/sh
# Records an autoplay run of a mode and replays it on a fresh data folder: the replay must end
# with the recorded final state hash.
#   record_replay.sh VORNRUN WORKDIR MODE
set -u
vornrun=$1
work=$2
mode=$3
rm -rf "$work"
mkdir -p "$work/rec" "$work/play"
if ! "$vornrun" --headless --seed 5 --autoplay "$mode" --data-dir "$work/rec" --record "$work/run.rec" \
        >"$work/rec.txt" 2>"$work/rec.err"; then
    echo "the recorded autoplay of $mode failed"; cat "$work/rec.txt"; tail -n 30 "$work/rec.err"
    exit 1
fi
grep -q "autoplay $mode: won" "$work/rec.txt" || { echo "the recorded run did not win"; cat "$work/rec.txt"; exit 1; }
if ! "$vornrun" --headless --replay "$work/run.rec" --data-dir "$work/play" >"$work/play.txt" 2>"$work/play.err"; then
    echo "the replay of $mode ended elsewhere"; cat "$work/rec.txt" "$work/play.txt"
    exit 1
fi
cat "$work/rec.txt" "$work/play.txt"
exit 0
