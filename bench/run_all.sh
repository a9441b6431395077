#!/usr/bin/env bash
# Runs every benchmark at its default size and prints one table of their
# headline figures: benchmark, measure, ours, yardstick, ratio, aim, met.
#
#   bench/run_all.sh [--build DIR] [--logs DIR] [NAME ...]
#   bench/run_all.sh --table LOG ...
#
# The benchmarks are the programs listed in DIR/benchmarks.list (default
# build/), which CMake writes with every executable built from bench/; NAMEs
# run only those. Each one's whole output goes to LOGS/NAME.txt (default
# DIR/bench-logs). The table is made from the lines of the form
#   @summary<TAB>measure<TAB>ours<TAB>yardstick<TAB>ratio<TAB>aim
# that a benchmark prints, aim being "<=X" or ">=X" on the ratio; a new
# benchmark under bench/ that prints such lines joins the table by itself.
# --table only makes the table from saved outputs. The whole run at the
# default sizes takes about 10-15 minutes.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
logs=""
table_only=0
names=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --logs) logs="$2"; shift 2 ;;
    --table) table_only=1; shift; break ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) names+=("$1"); shift ;;
    esac
done

# The table of the @summary lines in the given outputs (file name = benchmark).
table() {
    awk -F '\t' '
        function remember(b, m, o, y, r, a, t) {
            ++rows; B[rows] = b; M[rows] = m; O[rows] = o; Y[rows] = y; R[rows] = r; A[rows] = a; T[rows] = t
            if (length(b) > wb) wb = length(b)
            if (length(m) > wm) wm = length(m)
        }
        BEGIN { wb = length("benchmark"); wm = length("measure") }
        FNR == 1 { bench = FILENAME; sub(/.*\//, "", bench); sub(/\.txt$/, "", bench); seen[bench] = 0; order[++files] = bench }
        /^@failed\t/ { failed[bench] = $2 }
        $1 == "@summary" && NF == 6 {
            met = "?"
            if ($6 ~ /^<=[0-9.]+$/) met = ($5 + 0 <= substr($6, 3) + 0) ? "yes" : "NO"
            else if ($6 ~ /^>=[0-9.]+$/) met = ($5 + 0 >= substr($6, 3) + 0) ? "yes" : "NO"
            remember(bench, $2, $3, $4, $5, $6, met)
            seen[bench]++
            total++; if (met == "yes") good++
        }
        END {
            for (f = 1; f <= files; ++f) {
                b = order[f]
                if (b in failed) remember(b, "(failed: " failed[b] ")", "", "", "", "", "")
                else if (seen[b] == 0) remember(b, "(no @summary line)", "", "", "", "", "")
            }
            line = "%-" wb "s  %-" wm "s  %13s  %13s  %7s  %7s  %s\n"
            printf line, "benchmark", "measure", "ours", "yardstick", "ratio", "aim", "met"
            for (r = 1; r <= rows; ++r) printf line, B[r], M[r], O[r], Y[r], R[r], A[r], T[r]
            printf "\n%d of %d aims met\n", good, total
        }' "$@"
}

if [ "$table_only" = 1 ]; then
    table "$@"
    exit 0
fi

list="$build/benchmarks.list"
if [ ! -f "$list" ]; then
    echo "run_all: $list not found; build first (scripts/build.sh)" >&2
    exit 2
fi
logs="${logs:-$build/bench-logs}"
mkdir -p "$logs"
outputs=()
while IFS= read -r program; do
    [ -n "$program" ] || continue
    name="$(basename "$program")"
    if [ ${#names[@]} -gt 0 ] && [[ ! " ${names[*]} " =~ " $name " ]]; then continue; fi
    log="$logs/$name.txt"
    outputs+=("$log")
    if [ ! -x "$program" ]; then
        printf '@failed\tnot built\n' >"$log"
        continue
    fi
    echo "== $name" >&2
    start=$SECONDS
    "$program" >"$log" 2>&1
    status=$?
    [ $status -eq 0 ] || printf '@failed\texit status %d\n' $status >>"$log"
    echo "   $((SECONDS - start)) s" >&2
done <"$list"
[ ${#outputs[@]} -gt 0 ] || { echo "run_all: no benchmark to run" >&2; exit 2; }
table "${outputs[@]}"
