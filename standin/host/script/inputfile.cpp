// SPDX-License-Identifier: BSD-3-Clause
#include "inputfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool InputFile::read(const QString &fileName, QByteArray *bytes, QString *error)
{
    const QFileInfo info(fileName);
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
    // Read what the file holds, and one byte more, which tells a file that
    // grew since it was opened; such a file is read on to its end or one byte
    // past the limit. A buffer of the largest size allowed would reserve
    // address space for every file, which counts against a limit of it
    // (ulimit -v) as much as memory in use.
    const qint64 expected = std::min(file.size(), maxBytes);
    *bytes = file.read(expected + 1);
    while (bytes->size() > expected && bytes->size() <= maxBytes && !file.atEnd()
           && file.error() == QFileDevice::NoError) {
        const QByteArray more =
                file.read(std::min(qint64(bytes->size()), maxBytes + 1 - qint64(bytes->size())));
        if (more.isEmpty())
            break;
        bytes->append(more);
    }
    if (bytes->size() > maxBytes) {
        bytes->clear();
        *error = tooLarge;
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}
