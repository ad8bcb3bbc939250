#!/usr/bin/env bash
# Publishes two pages of N blocks with `cairns publish` and builds the same
# pages with Hugo (Debian's `hugo`), checks that each pair of outputs is
# byte-identical, then times both as whole processes on one pinned core,
# alternating A B A B, and prints the medians, the ratio cairns/Hugo and the
# peak memory of each, for two pages:
# - the card page: N blocks of a one-line card type of this script's own, one
#   partial per block (written below);
# - the sample page: the sample blocks (examples/blocks: in each ten blocks a
#   Headline, a Panel whose slice holds two Panels, a Greeter with its jQuery
#   closure script, a Columns of two columns each holding a Panel, and two
#   Panels), which is what real blocks cost. Its partials (bench/hugo/sample)
#   are one per block kind, with slices rendered by recursion. Its ratio is
#   printed beside its goal (0.35 at 1,000 blocks, 0.3 at 10,000), and the
#   exit code is 1 when a goal is missed.
# Both Hugo sites share the page frame of bench/hugo/site, which renders the
# blocks through the page's partial "page.html" from a data file this script
# writes, and the style sheet (and script) through templates of the same data.
#
# With -o, cairns alone, on both pages at each size: their medians and peak
# memory, the peak per block above a ten-block page's, and each page's
# 10,000-block peak beside its 60 MiB budget.
#
# Usage: bench/compare-hugo.sh [-n RUNS] [-c CORE] [-b BIN_DIR] [-o] [SIZE ...]
#   defaults: 15 runs of each, core 2, build/release/bin (`cairns` with its
#   framework in ../lib), sizes 1000 10000 (multiples of ten).
# Needs hugo (not with -o), python3 and GNU time (/usr/bin/time); installs hugo
# with apt-get when it is missing and this runs as root, otherwise says what to
# install.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=15 core=2 bin="$root/build/release/bin" cairns_only=0
while getopts n:c:b:o opt; do
  case $opt in
    n) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    b) bin=$OPTARG ;;
    o) cairns_only=1 ;;
    *) exit 1 ;;
  esac
done
shift $((OPTIND - 1))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000)

if [ "$cairns_only" = 0 ] && ! command -v hugo >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y hugo >/dev/null
  else
    echo "compare-hugo: needs Debian's hugo: sudo apt-get install hugo" >&2
    exit 1
  fi
fi
[ -x /usr/bin/time ] || { echo "compare-hugo: needs GNU time: sudo apt-get install time" >&2; exit 1; }
[ -x "$bin/cairns" ] || { echo "compare-hugo: no $bin/cairns; build it first (scripts/run.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home, so this machine's user defaults and libraries play no part.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
  XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"

# The card block type, in a library of this script's own.
card="$work/lib/Card.cairn/Contents"
mkdir -p "$card/Resources"
cat >"$card/Info.plist" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>org.example.bench.card</string>
<key>title</key><string>Card</string>
<key>templates</key><array><dict><key>type</key><string>html</string><key>fileName</key><string>card.html</string></dict></array>
<key>customItems</key><array>
<dict><key>id</key><string>title</string><key>type</key><string>input</string><key>default</key><string>Title</string></dict>
<dict><key>id</key><string>tint</string><key>type</key><string>color</string><key>default</key><string>#336699</string></dict>
</array></dict></plist>
EOF
printf '<div class="card" style="color: %%id=tint%%">%%id=title%%</div>\n' >"$card/Resources/card.html"

# The card page's Hugo site: the page frame of bench/hugo/site, one partial
# per block, the blocks' style sheet from a template, the page script as is.
hugo_site() { # DIR
  local dir=$1
  cp -r "$root/bench/hugo/site" "$dir"
  mkdir -p "$dir/layouts/partials" "$dir/assets" "$dir/static/files" "$dir/data"
  printf '%s' '{{ range $i, $b := .cards }}{{ partial "card.html" (dict "n" (add $i 1) "b" $b) }}{{ end }}' \
    >"$dir/layouts/partials/page.html"
  printf '%s' "<div id='cairns_out_{{ .n }}_1' class='cairns_out'><div id='cairns_in_{{ .n }}_1' class='cairns_in org_example_bench_card_cairn'><div class=\"card\" style=\"color: {{ .b.c | safeCSS }}\">{{ .b.t }}</div>
</div></div>" >"$dir/layouts/partials/card.html"
  # The rule per block: a blank line, the selector, two declarations, "}".
  cat >"$dir/assets/page.css" <<'EOF'
{{ range $i, $b := .cards }}
#cairns_in_{{ add $i 1 }}_1 {
	background-color: #f0f0e8;
	margin:  {{ $b.m }}px;
}
{{ end -}}
EOF
  # The page script cairns writes when no block adds to it.
  cat >"$dir/static/files/cairns_page_1.js" <<'EOF'

// 'cairns' is the Cairns global object.
// All of the other Cairns related Javascript will 
// be attatched to it.
var cairns = {};

EOF
}

# The same N cards for both: a saved template for cairns, a data file for Hugo.
write_cards() { # N PLIST JSON
  python3 - "$@" <<'EOF'
import json, sys
n, plist, data = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cards = [{"t": "Card %d" % i, "c": "#%06x" % (i * 977 % 0xFFFFFF), "m": i % 30 + 1} for i in range(1, n + 1)]
items = "".join(
    "<dict><key>type</key><string>org.example.bench.card</string><key>title</key><string>%s</string>"
    "<key>tint</key><string>%s</string><key>default###marginWidth</key><integer>%d</integer>"
    "<key>default###backgroundMode</key><integer>1</integer>"
    "<key>default###backgroundColor</key><string>#F0F0E8</string></dict>" % (c["t"], c["c"], c["m"])
    for c in cards)
with open(plist, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>cairns</key><array>'
            + items + "</array></dict></plist>\n")
with open(data, "w") as f:
    json.dump({"cards": cards}, f)
EOF
}

# N sample blocks (a multiple of ten): a saved template for cairns and, given
# JSON, the same blocks as a tree for Hugo, each with the number cairns gives
# it (one for every block and one for every slice, in page order).
write_samples() { # N PLIST [JSON]
  python3 - "$@" <<'EOF'
import itertools, json, sys
from xml.sax.saxutils import escape
n, plist = int(sys.argv[1]), sys.argv[2]
ids = itertools.count(1)

def item(kind, values, children=None):
    out = "<dict><key>type</key><string>%s</string>" % kind
    for key, value in values:
        tag = "integer" if isinstance(value, int) else "string"
        out += "<key>%s</key><%s>%s</%s>" % (key, tag, escape(str(value)), tag)
    if children is not None:
        out += "<key>cairns</key><array>%s</array>" % "".join(c[0] for c in children)
    return out + "</dict>"

def colour(i):
    return "#%06X" % (i * 2654435761 & 0xFFFFFF)

def container(blocks):
    return item("%cairn%", [], blocks), [c[1] for c in blocks]

# Each block is (its plist, its data for Hugo); a block's number comes before
# its slices', which come before their blocks'.
def panel(i, heading, children=None):
    data = {"k": "panel", "id": next(ids), "heading": "Panel %d" % i if heading else "",
            "text": "Text of block %d & <friends>" % i, "minHeight": i % 7 * 10, "bg": colour(i), "pad": i % 5 * 4}
    next(ids)
    slice = children() if children else None
    data["slice"] = slice[0][1] if slice else []
    return item("org.example.cairns.panel",
                [("heading", data["heading"]), ("text", data["text"]), ("minHeight", data["minHeight"]),
                 ("default###backgroundMode", 1), ("default###backgroundColor", data["bg"]),
                 ("default###paddingWidth", data["pad"])], slice and [slice[0]]), data

def headline(group, i):
    data = {"k": "headline", "id": next(ids), "title": "Headline %d" % group, "level": 1 + group % 3,
            "colour": colour(i)}
    return item("org.example.cairns.headline",
                [("title", data["title"]), ("level", data["level"]), ("titleColour", data["colour"])]), data

def greeter(group, i):
    data = {"k": "greeter", "id": next(ids), "greeting": "Hi %d" % group, "mark": colour(i)}
    return item("org.example.cairns.greeter", [("greeting", data["greeting"]), ("markColour", data["mark"])]), data

def columns(i):
    data = {"k": "columns", "id": next(ids)}
    slices = []
    for j in (6, 7):
        next(ids)
        slices.append(container([panel(i + j, j == 6)]))
    data["columns"] = [s[1] for s in slices]
    return item("org.example.cairns.columns", [("count", 2)], slices), data

blocks = []
for group in range(n // 10):
    i = group * 10
    blocks += [
        headline(group, i),
        panel(i + 1, True, lambda: [container([panel(i + 2, False), panel(i + 3, True)])]),
        greeter(group, i + 4),
        columns(i),
        panel(i + 8, group % 2 == 0),
        panel(i + 9, True),
    ]
with open(plist, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>cairns</key><array>'
            + "".join(b[0] for b in blocks) + "</array></dict></plist>\n")
if len(sys.argv) > 3:
    with open(sys.argv[3], "w") as f:
        json.dump({"jQuery": True, "blocks": [b[1] for b in blocks]}, f)
EOF
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run, pinned: appends "seconds peak-kilobytes" to FILE (the wall
# time to the nanosecond clock, as GNU time's own is to hundredths).
timed() { # FILE COMMAND...
  local file=$1 start end
  shift
  # What the previous run wrote is flushed first, untimed: cairns makes each
  # file it writes durable, and its first fdatasync would otherwise also write
  # back the output Hugo (which syncs nothing) left dirty just before it.
  sync
  start=$(date +%s%N)
  taskset -c "$core" /usr/bin/time -o "$file.kb" -f '%M' "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $(cat "$file.kb")" | awk '{ printf "%.6f %s\n", $1 / 1e6, $2 }' >>"$file"
}

# The peak memory budget of a 10,000-block publish.
budget_mib=60

if [ "$cairns_only" = 1 ]; then
  # One page's runs: its median seconds and median peak KiB.
  cairns_runs() { # NAME N LIBRARY
    local dir="$work/$1-$2"
    for ((i = 0; i < runs; ++i)); do
      rm -rf "$dir/cairns-out"
      timed "$dir/cairns.times" "$bin/cairns" publish "$dir/page.plist" --out "$dir/cairns-out" --library "$3"
    done
    echo "$(cut -d' ' -f1 "$dir/cairns.times" | median) $(cut -d' ' -f2 "$dir/cairns.times" | median)"
  }
  prepare() { # NAME N
    mkdir -p "$work/$1-$2"
    if [ "$1" = cards ]; then write_cards "$2" "$work/$1-$2/page.plist" "$work/$1-$2/blocks.json"
    else write_samples "$2" "$work/$1-$2/page.plist"; fi
  }
  printf '%-8s %-8s %10s %12s %14s %12s\n' page blocks cairns_s cairns_MiB KiB_per_block budget_MiB
  over=0
  for page in cards samples; do
    library="$work/lib"
    [ "$page" = samples ] && library="$root/examples/blocks"
    # The start: a page of ten blocks.
    prepare "$page" 10
    read -r _ start_kb < <(cairns_runs "$page" 10 "$library")
    for n in "${sizes[@]}"; do
      prepare "$page" "$n"
      read -r c cm < <(cairns_runs "$page" "$n" "$library")
      verdict=$(awk -v n="$n" -v cm="$cm" -v b="$budget_mib" 'BEGIN {
        if (n == 10000) printf "%12.1f %s", b, (cm / 1024 <= b ? "ok" : "OVER BUDGET") }')
      [[ $verdict == *OVER* ]] && over=1
      awk -v p="$page" -v n="$n" -v c="$c" -v cm="$cm" -v s="$start_kb" -v v="$verdict" \
        'BEGIN { printf "%-8s %-8s %10.3f %12.1f %14.2f %s\n", p, n, c, cm / 1024, (cm - s) / (n - 10), v }'
    done
  done
  echo "(medians of $runs whole-process runs on core $core; KiB per block above a ten-block page's peak)"
  exit "$over"
fi

# cairns/Hugo goals for the sample page, by size.
declare -A goal=([1000]=0.35 [10000]=0.3)

missed=0
for page in cards samples; do
  if [ "$page" = cards ]; then
    printf '%-8s %10s %10s %7s %12s %12s\n' blocks cairns_s hugo_s ratio cairns_MiB hugo_MiB
  else
    echo "sample page:"
    printf '%-8s %10s %10s %7s %12s %12s %6s\n' blocks cairns_s hugo_s ratio cairns_MiB hugo_MiB goal
  fi
  for n in "${sizes[@]}"; do
    dir="$work/$page-$n"
    mkdir -p "$dir"
    if [ "$page" = cards ]; then
      library="$work/lib"
      hugo_site "$dir/hugo"
      write_cards "$n" "$dir/page.plist" "$dir/hugo/data/blocks.json"
    else
      # The sample page's partials and templates are kept in bench/hugo/sample;
      # the Greeter's picture is a static file of the site, as it is an asset
      # of the block.
      library="$root/examples/blocks"
      cp -r "$root/bench/hugo/site" "$dir/hugo"
      cp -r "$root/bench/hugo/sample/." "$dir/hugo/"
      mkdir -p "$dir/hugo/data" "$dir/hugo/static/files"
      cp "$library/Greeter.cairn/Contents/Resources/greeter-mark.svg" "$dir/hugo/static/files/"
      write_samples "$n" "$dir/page.plist" "$dir/hugo/data/blocks.json"
    fi
    cairns_cmd=("$bin/cairns" publish "$dir/page.plist" --out "$dir/cairns-out" --library "$library")
    hugo_cmd=(hugo --quiet --source "$dir/hugo" --destination "$dir/hugo-out" --cacheDir "$dir/hugo-cache")

    "${cairns_cmd[@]}" >/dev/null
    # The framework's own style sheets and scripts are the same static files
    # for both.
    cp -r "$dir/cairns-out/rw_common" "$dir/hugo/static/"
    "${hugo_cmd[@]}" >/dev/null
    # cairns also keeps a manifest of what it wrote (for tidying later
    # publishes); the site itself must match byte for byte.
    if ! diff -r -x .cairns-published.json "$dir/cairns-out" "$dir/hugo-out" >"$dir/diff"; then
      echo "compare-hugo: the outputs of the ${page%s} page of $n blocks differ:" >&2
      head -20 "$dir/diff" >&2
      exit 1
    fi

    for ((i = 0; i < runs; ++i)); do
      rm -rf "$dir/cairns-out" "$dir/hugo-out"
      timed "$dir/cairns.times" "${cairns_cmd[@]}"
      timed "$dir/hugo.times" "${hugo_cmd[@]}"
    done
    c=$(cut -d' ' -f1 "$dir/cairns.times" | median)
    h=$(cut -d' ' -f1 "$dir/hugo.times" | median)
    cm=$(cut -d' ' -f2 "$dir/cairns.times" | median)
    hm=$(cut -d' ' -f2 "$dir/hugo.times" | median)
    line=$(awk -v n="$n" -v c="$c" -v h="$h" -v cm="$cm" -v hm="$hm" \
      'BEGIN { printf "%-8s %10.3f %10.3f %7.2f %12.1f %12.1f", n, c, h, c / h, cm / 1024, hm / 1024 }')
    if [ "$page" = samples ] && [ -n "${goal[$n]:-}" ]; then
      verdict=$(awk -v c="$c" -v h="$h" -v g="${goal[$n]}" \
        'BEGIN { printf "%6.2f %s", g, (c / h <= g ? "ok" : "OVER GOAL") }')
      [[ $verdict == *OVER* ]] && missed=1
      line="$line $verdict"
    fi
    echo "$line"
  done
done
echo "(medians of $runs alternating whole-process runs on core $core; outputs byte-identical)"
exit "$missed"
