#!/usr/bin/env bash
# Measures `dorvane-cli find` on a generated disk of 200,000 files with a few stores among
# them, in the same run and with a warm cache, against what a walk costs anyway:
#   find                against  find DIR -type f
#   find --deep         against  find DIR -type f -size +9403c -exec head -q -c 8 {} +
# Usage: bench/run_find_bench.sh [BUILD_DIR]   (default build/default)
# The disk is written once into $DORVANE_BENCH_DIR/disk (default /tmp/dorvane-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
cli=$build/src/cli/dorvane-cli
dir=${DORVANE_BENCH_DIR:-/tmp/dorvane-bench}
disk=$dir/disk
files=200000

if [ ! -f "$dir/disk.complete" ]; then
    rm -rf "$disk"
    # Four users' stores of 10 folders each, in the places the mail client keeps them.
    identity=0
    for user in ann ben cleo dan; do
        identity=$((identity + 1))
        "$build/bench/dorvane-bench-store" \
            "$disk/Documents and Settings/$user/Local Settings/Application Data/Identities/{0000000$identity-0000-0000-0000-000000000000}/Microsoft/Outlook Express" \
            4000 10 > /dev/null
    done
    # The rest of a disk: 200 directories of documents, pictures and programs, most of them
    # small, one in ten larger than a DBX header, so that --deep has files to open.
    python3 - "$disk" "$files" <<'PY'
import os, sys
disk, files = sys.argv[1], int(sys.argv[2])
existing = sum(len(f) for _, _, f in os.walk(disk))
small, large = b"x" * 700, b"y" * 12000
names = ("report.doc", "photo.jpg", "setup.exe", "notes.txt", "mail.eml")
for n in range(files - existing):
    folder = os.path.join(disk, "Data", f"dir{n % 200:03d}", f"sub{n // 200 % 50:02d}")
    if n < 10000:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"{n}-{names[n % 5]}"), "wb") as out:
        out.write(large if n % 10 == 0 else small)
PY
    touch "$dir/disk.complete"
fi

best() {
    local best=999999
    for _ in 1 2 3 4 5; do
        local start end ms
        start=$(date +%s%N)
        "$@" > "$dir/out.txt" 2> /dev/null || true
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        (( ms < best )) && best=$ms
    done
    echo "$best"
}
find "$disk" -type f > /dev/null  # warm the cache
echo "files: $(find "$disk" -type f | wc -l), stores: $("$cli" find "$disk" | grep -c '^store')"
walk=$(best find "$disk" -type f)
ours=$(best "$cli" find "$disk")
heads=$(best find "$disk" -type f -size +9403c -exec head -q -c 8 {} +)
deep=$(best "$cli" find "$disk" --deep)
echo "find DIR -type f:                            $walk ms"
echo "dorvane-cli find DIR:                        $ours ms"
echo "find DIR -type f -size +9403c -exec head ...: $heads ms"
echo "dorvane-cli find DIR --deep:                 $deep ms"
