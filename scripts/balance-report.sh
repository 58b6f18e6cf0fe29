#!/usr/bin/env bash
# Plays the 55 shipped levels by autoplay from a fresh data folder, headless and seeded, and
# writes the balance report: docs/balance/report.csv and the page docs/balance/report.html.
# Run it again whenever the level content or the game's formulas change, and commit both.
#   scripts/balance-report.sh [BUILD_DIR]   (default: build)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-build}
case "$build_dir" in /*) ;; *) build_dir="$source_dir/$build_dir" ;; esac
cuberun="$build_dir/App/cuberun"
[ -x "$cuberun" ] || { echo "balance-report: no game at $cuberun (build first)" >&2; exit 1; }

out="$source_dir/docs/balance"
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# A fixed seed and clock, so the same content gives the same report.
"$cuberun" --headless --autoplay --levels 55 --seed 1 --clock 2026-01-01T09:00:00 \
  --data-dir "$data" --report "$out/report.csv"
"$cuberun" report "$out/report.csv" "$out/report.html"
echo "balance-report: wrote $out/report.csv and $out/report.html"
