// SPDX-License-Identifier: BSD-3-Clause
// The host's rules for a cluster folder, on the folder named on the command
// line, answered as scripts/cluster check-folder answers: "used" (exit code
// 0), "absent" (3: not set up) or "refused: WHY" (1).
#include "clusterfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The host's answer for `folder`: why it refuses it, empty when it does not.
// The one call of the host's rules in this program.
QString refusalOf(const QString &folder)
{
    return ClusterFolder::refusalOf(folder);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: folderrule FOLDER\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString refusal = refusalOf(folder);
    if (!refusal.isEmpty()) {
        std::printf("refused: %s\n", qPrintable(refusal));
        return 1;
    }
    // No refusal: the folder is used, or it is not there (a dangling link is).
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        std::printf("absent\n");
        return 3;
    }
    std::printf("used\n");
    return 0;
}
