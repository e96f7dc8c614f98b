#!/usr/bin/env bash
# Runs each fuzz target for a while (FUZZ_SECONDS, default 60) on a corpus of
# its own under build/fuzz/corpus, kept between runs and merged down to the
# inputs that add coverage after each one. Stops at the first fault: the
# input that caused it is left in build/fuzz/crashes and named on the way out.
# FUZZ_TARGETS limits the run to some targets (names without the fuzz_
# prefix); FUZZ_SEEDS adds folders of starting inputs (the engine target
# always starts from the movies of the picture tests too); FUZZ_RSS_MB caps
# a target's memory (default 2048).
set -euo pipefail
tree=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
crashes="$tree/crashes"
mkdir -p "$crashes"
read -r -a extra_seeds <<<"${FUZZ_SEEDS:-}"
for target in "$tree"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" ${name#fuzz_} "* ]]; then continue; fi
    corpus="$tree/corpus/$name"
    mkdir -p "$corpus"
    seeds=("${extra_seeds[@]}")
    [ "$name" = fuzz_engine ] && seeds+=("$root/tests/golden")
    [ "$name" = fuzz_picture_png ] && seeds+=("$root/tests/golden")
    echo "== $name ($seconds s, corpus of $(find "$corpus" -type f | wc -l))"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb="${FUZZ_RSS_MB:-2048}" \
            -artifact_prefix="$crashes/$name-" "$corpus" "${seeds[@]}"; then
        echo "$name found a fault; the input is in $crashes:" >&2
        ls -t "$crashes" | grep "^$name-" | head -n 3 >&2
        exit 1
    fi
    # Keep only what adds coverage, so the corpus stays small run after run.
    merged="$corpus.merging"
    rm -rf "$merged" && mkdir -p "$merged"
    "$target" -merge=1 -rss_limit_mb="${FUZZ_RSS_MB:-2048}" "$merged" "$corpus" >/dev/null 2>&1
    rm -rf "$corpus" && mv "$merged" "$corpus"
    echo "$name: corpus of $(find "$corpus" -type f | wc -l) after merging"
done
