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
    // "node0", "node1", ...: what a cluster of `count` nodes answers.
    static QByteArrayList names(const char *prefix, int count);
    static ListRYXValue ryxList(const QByteArrayList &entries);
    // The host's setup parameter list, node1 and queue1 selected.
    static ListRYXValue setupList(int hosts, int queues);
    // Drops Qt's debug lines (the dialogs' trace), so that printing them is
    // not measured; warnings still reach standard error.
    static void silenceDebugLines();
    // Registers the plug-in as a host does, with a save callback that takes
    // the list and does nothing; false when the plug-in object is missing.
    static bool startPlugin();
};

#endif // BENCHLISTS_H
