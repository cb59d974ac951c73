// SPDX-License-Identifier: BSD-3-Clause
#ifndef QTCOMPATCORE_H
#define QTCOMPATCORE_H

// Where the tree's Qt 6 code meets Qt 5.15, as far as Qt Core goes: what Qt 6
// added, given to Qt 5 in Qt 6's own shape (qtcompat.h adds the Gui part).

#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <new>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

// The folder of Qt's own translations.
inline QString qtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// A list of `count` elements, element i being make(i). Qt 6 sizes the list
// once and fills it in place; appending one by one cost about a third of what
// decoding a short name does. Qt 5's list only appends.
template<typename T, typename Make>
QList<T> listOf(qsizetype count, Make &&make)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6.4's sized constructor fills what it failed to allocate: the room is
    // taken first, and a list that does not fit is a std::bad_alloc, as one
    // that cannot grow is.
    QList<T> list;
    list.reserve(count);
    if (list.capacity() < count)
        throw std::bad_alloc();
    list.resize(count);
    T *element = list.data();
    for (qsizetype i = 0; i < count; ++i)
        element[i] = make(i);
#else
    QList<T> list;
    list.reserve(int(count));
    for (qsizetype i = 0; i < count; ++i)
        list.append(make(i));
#endif
    return list;
}

// Whether the local 8-bit encoding is UTF-8, so that QString::fromUtf8 and
// toUtf8 give what fromLocal8Bit and toLocal8Bit give. Qt 6 takes UTF-8 as the
// local encoding everywhere but on Windows, where it is the ANSI code page;
// Qt 5 takes the locale's codec, which the host may also set (its MIB enum
// for UTF-8 is 106).
inline bool localEightBitIsUtf8()
{
#if defined(Q_OS_WIN)
    return false;
#elif QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return true;
#else
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == 106;
#endif
}

#endif // QTCOMPATCORE_H
