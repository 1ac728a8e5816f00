#!/bin/sh
# Makes the folder that FolderSearchBench searches: 1,000 logs of about 0.1 MiB and 10 gzip-compressed
# logs of about 10 MiB, cut from one 200 MiB app log (seed 2), then reads them once to warm the page cache.
# Usage: make-folder-bench.sh [FOLDER]   (default /tmp/folderbench/logs)
set -eu
out=${1:-/tmp/folderbench/logs}
genlog=${GENLOG:-$(dirname "$0")/../../shared/bench/genlog.py}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
python3 "$genlog" "$work/app.log" 200 app 2
# Twenty pieces of about 10 MiB, cut at line ends.
split -n l/20 -d -a 2 "$work/app.log" "$work/piece-"
for i in 00 01 02 03 04 05 06 07 08 09; do
  split -n l/100 -d -a 2 --additional-suffix=.log "$work/piece-$i" "$out/small-$i-"
done
for i in 10 11 12 13 14 15 16 17 18 19; do
  gzip -c "$work/piece-$i" >"$out/big-$i.log.gz"
done
cat "$out"/* >/dev/null
echo "made $out: $(ls "$out" | wc -l) files; rg counts $(rg -z -c ERR-QX7781 "$out" | awk -F: '{s+=$NF} END {print s}') matches"
