// SPDX-License-Identifier: BSD-3-Clause
#ifndef RAWVALUES_H
#define RAWVALUES_H

#include "ryxvalue.h"

#include <QByteArray>

#include <functional>

// Runtime values byte for byte, for tests of what reaches the host.
namespace RawValues {

// The value written out with every byte of its strings visible: integers in
// decimal, strings quoted with bytes outside printable ASCII as \xNN, lists
// in brackets. Two values give the same dump exactly when they are equal.
QByteArray dump(const RYXValue &value);

// A copy of a nested list with each string replaced by change(its bytes).
RYXValue withStrings(const RYXValue &value,
                     const std::function<QByteArray(const QByteArray &)> &change);

} // namespace RawValues

#endif // RAWVALUES_H
