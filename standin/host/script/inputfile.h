// SPDX-License-Identifier: BSD-3-Clause
#ifndef INPUTFILE_H
#define INPUTFILE_H

#include <QByteArray>
#include <QString>

// The scenario and list files the host reads, each whole into memory. Only
// regular files (and Qt resources) of at most maxBytes are read: a device
// such as /dev/zero or a pipe would never end, and a file larger than any
// scenario or list could need would only fill the memory.
namespace InputFile {

constexpr qint64 maxBytes = qint64(256) * 1024 * 1024;

// False with *error saying why (without the file name) when the file cannot
// be opened, is not a regular file or holds more than maxBytes.
bool read(const QString &fileName, QByteArray *bytes, QString *error);

} // namespace InputFile

#endif // INPUTFILE_H
