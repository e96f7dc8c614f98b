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

# Small pictures of each kind and form (plain, progressive or interlaced,
# grey, palette, transparent) for the decoder targets to start from, made
# once by ImageMagick.
seeds="$tree/seeds"
if [ ! -f "$seeds/.made" ]; then
    rm -rf "$seeds" && mkdir -p "$seeds/jpeg" "$seeds/png" "$seeds/gif" "$seeds/tags"
    pic() { convert -quiet -size 16x12 "$@"; }
    pic gradient:red-blue "$seeds/jpeg/plain.jpg"
    pic gradient:red-blue -interlace Plane "$seeds/jpeg/progressive.jpg"
    pic gradient: -colorspace Gray "$seeds/jpeg/grey.jpg"
    pic gradient:red-blue -sampling-factor 1x1 -quality 100 "$seeds/jpeg/full-colour.jpg"
    pic gradient:red-none "$seeds/png/alpha.png"
    pic gradient:red-blue -type Palette "$seeds/png/palette.png"
    pic gradient: -interlace PNG -depth 16 "$seeds/png/interlaced-16-bit.png"
    pic gradient:red-blue "$seeds/gif/plain.gif"
    pic gradient:red-none -interlace GIF "$seeds/gif/interlaced-transparent.gif"
    # The bitmap target's inputs: the tag's index, two bytes of shared
    # tables (none), then the picture.
    n=0
    for f in "$seeds"/jpeg/* "$seeds"/png/* "$seeds"/gif/*; do
        for tag in 0 1 2 3; do
            { printf "\\x0$tag\\x00\\x00"; cat "$f"; } >"$seeds/tags/$n-$tag"
        done
        n=$((n + 1))
    done
    touch "$seeds/.made"
fi
for target in "$tree"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" ${name#fuzz_} "* ]]; then continue; fi
    corpus="$tree/corpus/$name"
    mkdir -p "$corpus"
    starts=("${extra_seeds[@]}")
    [ "$name" = fuzz_engine ] && starts+=("$root/tests/golden")
    case $name in
        fuzz_picture_jpeg) starts+=("$seeds/jpeg") ;;
        fuzz_picture_png) starts+=("$seeds/png" "$root/tests/golden") ;;
        fuzz_picture_gif) starts+=("$seeds/gif") ;;
        fuzz_bitmap_tags) starts+=("$seeds/tags") ;;
    esac
    echo "== $name ($seconds s, corpus of $(find "$corpus" -type f | wc -l))"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb="${FUZZ_RSS_MB:-2048}" \
            -artifact_prefix="$crashes/$name-" "$corpus" "${starts[@]}"; then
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
