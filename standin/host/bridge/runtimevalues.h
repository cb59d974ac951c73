// SPDX-License-Identifier: BSD-3-Clause
#ifndef RUNTIMEVALUES_H
#define RUNTIMEVALUES_H

#include "ryxvalue.h"

#include <QVariant>

#include <vector>

// The host's plain Qt values as the runtime's, both ways, at the one place
// where they cross: an int is an integer, a QString a string of its UTF-8
// bytes, a QVariantList (or QStringList) a list, nested, and the empty
// QVariant the null handle. Anything else has no runtime value and becomes
// the null handle too.
namespace RuntimeValues {

RYXValue toRyx(const QVariant &value);
// A string's bytes are read as UTF-8.
QVariant fromRyx(const RYXValue &value);
QVariantList fromRyx(const std::vector<RYXValue> &values);

} // namespace RuntimeValues

#endif // RUNTIMEVALUES_H
