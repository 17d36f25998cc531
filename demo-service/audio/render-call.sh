#!/bin/sh
# Renders the scripted call as speech: one espeak-ng voice per speaker, each line placed at its start time, mixed
# with sox into one 16 kHz mono WAV. Input: the call's lines as printed by halvern-demo-script.
# Usage: render-call.sh <halvern-demo-script> <out.wav>
set -eu

script_tool=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$script_tool" > "$work/lines.tsv"

length_ms=$(sed -n 's/^length\t//p' "$work/lines.tsv")
set --
i=0
grep -v '^length' "$work/lines.tsv" > "$work/speech.tsv"
while IFS="$(printf '\t')" read -r start_ms end_ms speaker text; do
    case $speaker in
        spk_priya) voice=en-us+f3 ;;
        spk_marcus) voice=en-gb+m3 ;;
        spk_alex) voice=en-us+m7 ;;
        *) voice=en-us+m1 ;;
    esac
    espeak-ng -v "$voice" -s 180 -w "$work/raw$i.wav" "$text"
    delay=$(awk "BEGIN { printf \"%.3f\", $start_ms / 1000 }")
    sox "$work/raw$i.wav" -r 16000 -c 1 -b 16 "$work/line$i.wav" pad "$delay"
    set -- "$@" -v 1 "$work/line$i.wav"
    i=$((i + 1))
done < "$work/speech.tsv"

total=$(awk "BEGIN { printf \"%.3f\", $length_ms / 1000 }")
sox -m "$@" "$work/mixed.wav" pad 0 "$total"
sox "$work/mixed.wav" -r 16000 -c 1 -b 16 "$work/final.wav" trim 0 "$total" norm -3
mv "$work/final.wav" "$out"
