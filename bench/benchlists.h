// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCHLISTS_H
#define BENCHLISTS_H

// What every benchmark shares: N names as the host sends them, a setup
// parameter list with N hosts and N queues, and the plug-in started.

#include "listryxvalue.h"

#include <QByteArrayList>

class BenchLists
{
public:
    // What a cluster of `count` nodes or queues answers, in one of the sets the list benchmarks
    // run: "ascii" ("node0", "queue0"), "latin" (accented Latin, "nödé0.clüster.exämple.org"),
    // "cjk" (Chinese, "计算节点0.集群") and "long" (accented Latin of over
    // 2,200 bytes, longer than the 2048-byte buffer a text is read into).
    // `kind` is "node" or "queue".
    static QByteArrayList names(const QByteArray &set, const char *kind, int count);
    static ListRYXValue ryxList(const QByteArrayList &entries);
    // The host's settings list, the second host and queue selected.
    static ListRYXValue setupList(int hosts, int queues, const QByteArray &set = "ascii");
    // Drops Qt's debug lines (the dialogs' trace), so that printing them is
    // not measured; warnings still reach standard error.
    static void silenceDebugLines();
    // Registers the plug-in as a host does, with a save callback that takes
    // the list and does nothing; false when the plug-in object is missing.
    static bool startPlugin();
};

#endif // BENCHLISTS_H
