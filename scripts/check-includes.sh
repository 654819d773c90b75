#!/usr/bin/env bash
# Checks the #include lines of src/ against the layering, one direction only:
#   platform <- store <- recovery <- {listing, export <- {mime, manifest, upload}, discovery}
#       <- rescue <- {cli, ui/common}
#   ui/common <- {ui/dialogs <- ui/main (Qt), ui/win32 (Win32)}; upload <- {cli, ui/dialogs}
# Each folder may include its own headers and those of the folders below it; only the Qt
# window's folders include Qt, and they include no Win32 header; the Win32 window includes
# no Qt (nor mime: the Windows build has no GMime); store, recovery, listing, export,
# discovery and ui/common include the standard library only (no system or third-party
# headers: those are the platform layer's business), mime is built on GMime, manifest on a
# JSON library and upload on libetpan and libcrypto.
# Prints each include that breaks the rule and fails when there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The project folders each folder may include from.
declare -A allowed=(
    [platform]="platform"
    [store]="platform store"
    [recovery]="platform store recovery"
    [listing]="platform store recovery listing"
    [export]="platform store recovery export"
    [mime]="platform store recovery export mime"
    [manifest]="platform store recovery export manifest"
    [upload]="platform store recovery export upload"
    [discovery]="platform store recovery discovery"
    [rescue]="platform store recovery export discovery rescue"
    [cli]="platform store recovery listing export mime manifest upload discovery rescue cli"
    [ui/common]="platform store recovery listing export ui/common"
    [ui/dialogs]="platform store recovery listing export mime manifest discovery rescue upload ui/common ui/dialogs"
    [ui/main]="platform store recovery listing export mime manifest discovery rescue upload ui/common ui/dialogs ui/main"
    [ui/win32]="platform store recovery listing export manifest ui/common ui/win32"
)
standard_only="store recovery listing export rescue discovery ui/common"
qt_folders="ui/dialogs ui/main"

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<< "$text")
        case $target in
            \"*)
                header=${target#\"}
                header=${header%%\"*}
                ok=false
                for from in ${allowed[$folder]}; do
                    # A folder's own headers, or those of a folder it may use.
                    [[ $header == "$from"/* ]] && ok=true
                done
                ;;
            \<*)
                header=${target#<}
                header=${header%%>*}
                ok=true
                if [[ " $standard_only " == *" $folder "* && $header == *[./]* ]]; then
                    ok=false
                fi
                if [[ " $qt_folders " != *" $folder "* && $header =~ ^[Qq] ]]; then ok=false; fi
                # The Qt window reaches the system through Qt only.
                if [[ " $qt_folders " == *" $folder "* && $header =~ ^(windows|win|shl|shell|comm|ole|uxtheme|dwm)[a-z0-9_]*\.h$ ]]; then
                    ok=false
                fi
                ;;
            *) ok=true ;;
        esac
        if ! $ok; then
            echo "src/$file:$line: $folder may not include $target"
            status=1
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include' "$folder")
done
if [ $status -eq 0 ]; then echo "includes follow the layering"; fi
exit $status
