#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Takes the pictures of the dialog with the lists of the cluster of several
# machines: under Xvfb, the host plays examples/nodes-cluster.json with
# --cluster local, which saves the dialog with the host list of the three
# nodes and with the partitions of the controller on the submit host (and
# dumps both lists into nodes-cluster.jsonl). Needs that cluster (as root,
# scripts/cluster start --nodes 3, in $QELSIM_CLUSTER_DIR or its default
# folder) and a build.
set -euo pipefail
cd "$(dirname "$0")"
top=../..
sh "$top/tests/withxvfb.sh" env QT_QPA_PLATFORM=xcb \
    "$top/build/bin/qelsimhost" --cluster local "$top/examples/nodes-cluster.json" \
    > nodes-cluster.jsonl
