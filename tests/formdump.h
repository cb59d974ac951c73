// SPDX-License-Identifier: BSD-3-Clause
#ifndef FORMDUMP_H
#define FORMDUMP_H

#include <QString>
#include <QStringList>

class QWidget;

// A constructed form as text, one line per object, so that a test compares
// it with the dump committed beside the tests and shows what changed as a
// diff. A line holds the object's name and class, where it sits (parent, and
// its place in its layout), its texts, a label's buddy, the accessible name,
// the place in the tab chain, tool tip and what's-this, its size policy, and
// its geometry where the form sets one; layouts give their
// margins and spacing, spacers their size hint and policy.
namespace FormDump {

QStringList lines(const QWidget *form);

// Compares the dump of `form` with `expectedFile`, after writing it to
// `actualFile` for a look (and, when it is right, for copying over the
// expected one). Empty when they match, otherwise a report with the diff.
QString compare(const QWidget *form, const QString &expectedFile, const QString &actualFile);

} // namespace FormDump

#endif // FORMDUMP_H
