#!/bin/sh
# Writes the audio-import seeds that other tools make (fuzz/corpus/audio-import/real-*): small
# files as sox, ffmpeg and flac write them, pipes and 64-bit samples included, each in the
# entry's input layout (one byte choosing the extension: 0 ".wav", 1 ".aiff", 2 ".flac"; then the
# file). The processor tests also import them and check their samples
# (AudioFileImport.FilesThatOtherToolsWriteLoadSampleExact). Needs sox, ffmpeg and flac;
# the files are kept in the repository, so this runs only to make them anew.
# Usage: fuzz/make-real-seeds.sh [OUT-FOLDER]   (default: fuzz/corpus/audio-import)
set -eu
out=${1:-$(cd "$(dirname "$0")" && pwd)/corpus/audio-import}
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
sox -n -r 48000 -c 2 -b 24 "$t/src.wav" synth 0.01 sine 440 sine 661 gain -3
sox "$t/src.wav" -b 16 -t raw "$t/src16.raw"
ff() { ffmpeg -nostdin -loglevel error -y -i "$t/src.wav" "$@"; }

# seed NAME MODE FILE: the mode byte, then the file
seed() { { printf "\\$(printf '%03o' "$2")"; cat "$3"; } > "$out/real-$1"; }

ff -c:a pcm_s16le -f wav - > "$t/a" && seed ffmpeg-pipe-wav-s16 0 "$t/a"
sox -t raw -r 48000 -c 2 -b 16 -e signed - -b 24 -t wav - < "$t/src16.raw" 2>/dev/null > "$t/a" && seed sox-pipe-wav-s24 0 "$t/a"
ff -c:a pcm_s16le -rf64 always -f wav - > "$t/a" && seed ffmpeg-pipe-rf64-s16 0 "$t/a"
sox "$t/src.wav" -b 16 -t aiff - > "$t/a" && seed sox-pipe-aiff-s16 1 "$t/a"
ff -c:a pcm_s16be -f aiff - > "$t/a" && seed ffmpeg-pipe-aiff-s16 1 "$t/a"
sox "$t/src.wav" -b 16 -t aifc "$t/a.aifc" && seed sox-aifc-s16 1 "$t/a.aifc"
sox "$t/src.wav" -e floating-point -b 64 "$t/a.wav" && seed sox-wav-f64 0 "$t/a.wav"
ff -c:a pcm_f64le "$t/b.wav" && seed ffmpeg-wav-f64 0 "$t/b.wav"
ff -c:a pcm_f64be "$t/a.aiff" && seed ffmpeg-aiff-f64 1 "$t/a.aiff"
ff -c:a pcm_s16le "$t/b.aiff" && seed ffmpeg-aiff-sowt 1 "$t/b.aiff"
ff -c:a pcm_s24le -write_bext 1 -metadata comment="take 1" "$t/c.wav" && seed ffmpeg-bwf-s24 0 "$t/c.wav"
sox "$t/src.wav" -b 8 "$t/d.wav" && seed sox-wav-u8 0 "$t/d.wav"
sox "$t/src.wav" -b 16 "$t/src16.wav"
flac -s -f -8 -P 256 "$t/src16.wav" -o "$t/a.flac" && seed flac-l8 2 "$t/a.flac"
flac -s -c - < "$t/src16.wav" > "$t/b.flac" && seed flac-from-a-pipe 2 "$t/b.flac"
ff -sample_fmt s16 -f flac - > "$t/c.flac" && seed ffmpeg-pipe-flac 2 "$t/c.flac"
