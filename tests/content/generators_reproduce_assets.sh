#!/bin/sh
# The committed content is what its generators write: runs the quick generators in a scratch
# copy of tools/ and assets/ and fails on any file they would change, so an edit made to a
# generated file alone (which the next run of its generator would silently undo) is caught.
# The slow picture generators are left to their authors; they take minutes between them.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/tools" "$root/assets" "$scratch/"
for gen in gen_flow_scenes gen_jelly_looks gen_lattice_assets gen_levels gen_play_scene gen_play_ui \
           gen_slime_meshes gen_ui_sprites; do
    if ! python3 "$scratch/tools/$gen.py" >/dev/null 2>"$scratch/$gen.err"; then
        echo "tools/$gen.py failed:" >&2
        cat "$scratch/$gen.err" >&2
        exit 1
    fi
done
if ! diff -rq "$root/assets" "$scratch/assets" >"$scratch/diff.txt"; then
    echo "generated assets differ from what their generators write (run them and commit):" >&2
    sed "s|$scratch/||; s|$root/||g" "$scratch/diff.txt" >&2
    exit 1
fi
echo "generated assets match their generators"
