#!/usr/bin/env bash
# bench/run_all.sh on stand-in benchmarks: the "met" column for a table of
# ratios and aims, a benchmark that fails or prints no summary, and a
# program that joins by being listed in benchmarks.list.
set -u
run_all="$(cd "$(dirname "$0")" && pwd)/run_all.sh"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0

# ratio, aim, expected met
cases=(
    "0.95 <=1.00 yes"
    "1.00 <=1.00 yes"
    "1.001 <=1.00 NO"
    "0.6 >=0.6 yes"
    "0.59 >=0.60 NO"
    "12.5 <=5.00 NO"
    "1.2 ~1.0 ?"
)
{
    echo "#!/bin/sh"
    echo "echo 'some output of its own'"
    k=0
    for c in "${cases[@]}"; do
        set -- $c
        printf "printf '@summary\\\\tcase %d\\\\t1 s\\\\t2 s\\\\t%s\\\\t%s\\\\n'\n" $k "$1" "$2"
        k=$((k + 1))
    done
} >"$dir/good_bench"
printf '#!/bin/sh\nprintf "@summary\\tbefore the crash\\t1 s\\t1 s\\t1.0\\t<=1.10\\n"\nexit 3\n' >"$dir/crash_bench"
printf '#!/bin/sh\necho "no summary here"\n' >"$dir/quiet_bench"
chmod +x "$dir"/*_bench
printf '%s\n' "$dir/good_bench" "$dir/crash_bench" "$dir/quiet_bench" "$dir/missing_bench" \
    >"$dir/benchmarks.list"

out="$("$run_all" --build "$dir" 2>/dev/null)"
check() { # description, pattern
    if ! grep -Eq -- "$2" <<<"$out"; then
        echo "FAIL: $1 (no line matching '$2')"
        failures=$((failures + 1))
    fi
}
k=0
for c in "${cases[@]}"; do
    set -- $c
    check "case $k: ratio $1 aim $2" "^good_bench +case $k +1 s +2 s +$1 +$2 +\\$3\$"
    k=$((k + 1))
done
check "the summary printed before a crash" "^crash_bench +before the crash .* yes\$"
check "the crash" "^crash_bench +\\(failed: exit status 3\\)"
check "no summary line" "^quiet_bench +\\(no @summary line\\)"
check "a listed program not built" "^missing_bench +\\(failed: not built\\)"
check "the count" "^4 of 8 aims met\$"
if ! grep -q 'some output of its own' "$dir/bench-logs/good_bench.txt"; then
    echo "FAIL: good_bench's own output is not in its log"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { printf '%s\n' "$out"; exit 1; }
