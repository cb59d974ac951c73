// SPDX-License-Identifier: BSD-3-Clause
#ifndef JOBLIST_H
#define JOBLIST_H

#include <QString>
#include <QStringList>

// The form of the jobs a job waits for, as the advanced job dialog takes it
// and the host reads it back from the saved settings: a bracketed,
// comma-separated list of one or more job names in single quotes, white space
// allowed around every bracket, name and comma, such as ['j1', 'j2']. Unicode
// white space (no-break space and the like) counts as white space, as it
// always has for this field. The dialog and the host share this one
// definition, so that the host takes exactly what the dialog accepts.
namespace JobList {

// Whether the whole text is such a list.
bool isList(const QString &text);

// The names of a list, in order, as written between their quotes; empty when
// the text is not a list.
QStringList names(const QString &text);

} // namespace JobList

#endif // JOBLIST_H
