#!/bin/sh
# seeds.sh CASEDIR OUTDIR: writes the program text of every case in the case
# files below CASEDIR (CASEDIR/*/*.case and deeper; its "--- stdin" section)
# into OUTDIR, one file per case, as the seed corpus of a campaign. A seed is
# named after its case file's path, folders joined by dashes, and the case's
# number in the file (dyadic-add-003). Cases without a program are skipped.
set -eu
casedir=$1
outdir=$2
mkdir -p "$outdir"
find "$casedir" -name '*.case' | sort | while read -r casefile; do
    name=$(printf '%s' "${casefile#"$casedir"/}" | sed 's/\.case$//; s#/#-#g')
    awk -v out="$outdir/$name" '
        /^=== / { if (file != "") close(file); reading = 0; ++n; next }
        /^--- stdin/ { reading = 1; file = sprintf("%s-%03d", out, n); printf "" > file; next }
        /^--- / { reading = 0; next }
        reading { print > file }
    ' "$casefile"
done
