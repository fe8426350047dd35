#!/bin/sh
# seeds.sh CASEDIR OUTDIR: writes the program text of every case in
# CASEDIR/*.case (its "--- stdin" section) into OUTDIR, one file per case,
# as the seed corpus of a campaign. Cases without a program are skipped.
set -eu
casedir=$1
outdir=$2
mkdir -p "$outdir"
for casefile in "$casedir"/*.case; do
    awk -v out="$outdir/$(basename "$casefile" .case)" '
        /^=== / { if (file != "") close(file); reading = 0; ++n; next }
        /^--- stdin/ { reading = 1; file = sprintf("%s-%03d", out, n); printf "" > file; next }
        /^--- / { reading = 0; next }
        reading { print > file }
    ' "$casefile"
done
