// SPDX-License-Identifier: BSD-3-Clause
#ifndef CAPTUREDSTDERR_H
#define CAPTUREDSTDERR_H

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// What a piece of code writes to the standard error stream.
template<typename F>
QByteArray capturedStderr(F &&run)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("<no temporary file>");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

#endif // CAPTUREDSTDERR_H
