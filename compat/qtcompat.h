// SPDX-License-Identifier: BSD-3-Clause
#ifndef QTCOMPAT_H
#define QTCOMPAT_H

// Where the tree's Qt 6 code meets Qt 5.15 (this header and the Core part it
// includes, qtcompatcore.h, are the one place of it): what Qt 6 added and the
// host and the tests use, given to Qt 5 in Qt 6's own shape, so the rest of
// the code is written once, for Qt 6, and stays free of version tests. This
// part needs Qt Gui.

#include "qtcompatcore.h"

#include <QKeySequence>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include <QKeyCombination>

#else

// A key with its modifiers (Qt 6's QKeyCombination, as far as the tree uses it).
class QKeyCombination
{
public:
    constexpr QKeyCombination(Qt::Key key = Qt::Key_unknown) noexcept : m_combined(int(key)) { }
    constexpr QKeyCombination(Qt::KeyboardModifiers modifiers, Qt::Key key) noexcept
        : m_combined(int(modifiers) | int(key))
    {
    }
    constexpr Qt::Key key() const noexcept
    {
        return Qt::Key(m_combined & ~int(Qt::KeyboardModifierMask));
    }
    constexpr Qt::KeyboardModifiers keyboardModifiers() const noexcept
    {
        return Qt::KeyboardModifiers(m_combined & int(Qt::KeyboardModifierMask));
    }
    constexpr int toCombined() const noexcept { return m_combined; }
    static constexpr QKeyCombination fromCombined(int combined) noexcept
    {
        return QKeyCombination(Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)),
                               Qt::Key(combined & ~int(Qt::KeyboardModifierMask)));
    }
    friend constexpr bool operator==(QKeyCombination a, QKeyCombination b) noexcept
    {
        return a.m_combined == b.m_combined;
    }
    friend constexpr bool operator!=(QKeyCombination a, QKeyCombination b) noexcept
    {
        return !(a == b);
    }

private:
    int m_combined;
};

#endif

// The key at position i of a sequence: Qt 6 gives a QKeyCombination, Qt 5 a
// combined int.
inline QKeyCombination keyCombinationAt(const QKeySequence &sequence, int i)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return sequence[uint(i)];
#else
    return QKeyCombination::fromCombined(sequence[uint(i)]);
#endif
}

#endif // QTCOMPAT_H
