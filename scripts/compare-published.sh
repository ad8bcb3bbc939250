#!/usr/bin/env bash
# Publishes the sample sites (examples/site, examples/text-site) with a
# reference build and with the current build, in each output mode, and diffs
# the two trees: a change meant to keep behaviour must leave them identical.
#
# Usage: scripts/compare-published.sh [REFERENCE_BIN_DIR] [CURRENT_BIN_DIR]
#   defaults: build/ref/bin and build/release/bin (each holding `cairns`
#   with its framework in ../lib). Exit 0 when identical, 1 on a difference.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ref=${1:-"$root/build/ref/bin"}
cur=${2:-"$root/build/release/bin"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

publish() { # BIN_DIR OUT_DIR
  local bin=$1 out=$2 site mode
  # A private home, so user defaults and libraries of this machine play no part.
  export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config"
  for site in site text-site; do
    for mode in plain preview markup; do
      rm -rf "$HOME"
      mkdir -p "$HOME"
      case $mode in
        plain) opts=() ;;
        preview) opts=(--preview) ;;
        markup) opts=(--html-comments --html-indents --html-linebreaks) ;;
      esac
      "$bin/cairns" publish --site "$root/examples/$site" --out "$out/$site-$mode" "${opts[@]}" >/dev/null
    done
  done
}

publish "$ref" "$work/ref"
publish "$cur" "$work/cur"
# The manifest of what a publish wrote records when it wrote each file, which
# differs on every run; the site itself must match byte for byte.
if diff -r -x .cairns-published.json "$work/ref" "$work/cur"; then
  echo "Published sites identical ($(find "$work/cur" -type f | wc -l) files)."
else
  echo "Published sites differ." >&2
  exit 1
fi
