#!/usr/bin/env python3
"""Prints bench/README.md's lattice table from one run: the benchmark binary's JSON and the
three timing loops' outputs (native AVX, native SSE only, WebAssembly).

Usage:
  gloop_bench_lattice ... --benchmark_format=json --benchmark_out=bench.json
  gloop_lattice_timing 200 7 > native.txt; gloop_lattice_timing_sse 200 7 > sse.txt
  node .../gloop_lattice_timing.js 200 7 > wasm.txt
  python3 bench/lattice/table.py bench.json native.txt sse.txt wasm.txt

A peer that refused to run (it left the depth band) shows as "unstable". The timing loops'
state hashes must agree, or the script says which differ.
"""
import json
import sys


def medians(path):
    """{(family, points, fingers): benchmark entry} for the median aggregates."""
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        family, points, fingers = b["run_name"].split("/")[:3]
        out[(family, int(points), int(fingers))] = b
    return out


def timing(path):
    """{(points, fingers): (µs per frame, state hash)} from a timing loop's output."""
    out = {}
    for line in open(path):
        parts = line.split()
        if len(parts) == 4 and parts[0].isdigit():
            out[(int(parts[0]), int(parts[1]))] = (float(parts[2]), parts[3])
    return out


def us(value):
    if value >= 1000:
        return f"{value:,.0f} µs"
    return f"{value:.1f} µs" if value < 100 else f"{value:.0f} µs"


def main(bench, native, sse, wasm):
    b = medians(bench)
    t_native, t_sse, t_wasm = timing(native), timing(sse), timing(wasm)
    print("| Points | Fingers | Frame | fingers | physics | normals | rest | Constraint pass | Chain floor "
          "| Arith. floor | Bullet patch | Bullet sheet pairs | Plain order | wasm / native (AVX) "
          "| wasm / native SSE |")
    print("|" + "---|" * 15)
    for points in (41, 81, 161):
        for fingers in (0, 1, 4):
            key = (points, fingers)
            frame = b[("BM_LatticeFrame",) + key]
            passed = b[("BM_LatticeConstraintPass",) + key]

            def peer(family):
                entry = b.get((family,) + key)
                return us(entry["real_time"]) if entry else "unstable"

            hashes = {t[key][1] for t in (t_native, t_sse, t_wasm) if key in t}
            if len(hashes) != 1:
                print(f"state hashes differ at {points} x {points}, {fingers} fingers: {sorted(hashes)}",
                      file=sys.stderr)
            ratio = lambda a, n: f"{a[key][0] / n[key][0]:.2f}" if key in a and key in n else "-"
            row = [f"{points} x {points}", str(fingers), us(frame["real_time"])]
            row += [f"{frame[c]:.1f}" for c in ("fingers_us", "physics_us", "normals_us", "rest_us")]
            row += [us(passed["real_time"]), us(passed["chain_floor_us"]), us(passed["arith_floor_us"])]
            row += [peer("BM_BulletSoftPatch"), peer("BM_BulletSheetPairs"), peer("BM_LatticePlainOrder")]
            row += [ratio(t_wasm, t_native), ratio(t_wasm, t_sse)]
            print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
