// SPDX-License-Identifier: BSD-3-Clause
#include "inputfile.h"

#include <QFile>
#include <QFileInfo>

// Reads a file whole in one call, testing its kind, then its size, then the bytes really read, and
// reports the first test that fails.
bool InputFile::read(const QString &fileName, QByteArray *bytes, QString *error)
{
    const QFileInfo info(fileName);
    // A missing file passes here, so that open() below gives the reason.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString tooLarge =
            QStringLiteral("larger than %1 MiB, the most the host reads").arg(maxBytes >> 20);
    if (file.size() > maxBytes) {
        *error = tooLarge;
        return false;
    }
    // One byte more than allowed tells a file that grew since it was opened.
    *bytes = file.read(maxBytes + 1);
    if (bytes->size() > maxBytes) {
        // Leaves the caller no truncated content.
        bytes->clear();
        *error = tooLarge;
        return false;
    }
    // A failed read can still have returned some bytes.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}
