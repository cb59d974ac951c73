// SPDX-License-Identifier: BSD-3-Clause
#ifndef SELECTION_H
#define SELECTION_H

#include "hosttext.h"

#include <QList>
#include <QString>
#include <QStringList>

class ListRYXValue;

// An entry chosen from a list the host sends: the cluster's hosts with the
// default remote host, the queues with the default queue. The entries and
// the selection keep the bytes they came with (HostText); the texts are what
// the combos show.
class Selection
{
public:
    const QStringList &texts() const { return m_texts; }
    const QList<HostText> &entries() const { return m_entries; }
    const HostText &selected() const { return m_selected; }

    // The list becomes the entries of a runtime list, one per element.
    void setEntries(const ListRYXValue &list);
    // The list becomes these texts; an entry that was there keeps its bytes.
    void setTexts(QStringList texts);
    // The selection as the host sent it.
    void setSelected(const HostText &selected);
    // A selection set to an entry of the list takes that entry's bytes.
    void select(const QString &text);

    // Keeps the selection an entry of the list: it stays when listed (byte
    // for byte), otherwise becomes the list's first entry, or empty for an
    // empty list.
    void reconcile();
    // The place in the list of the first entry showing the selection's text,
    // or -1 when none does. Right after a reconcile this is what the
    // reconcile found, so a dialog loading its combo need not search again.
    int index() const;

private:
    QList<HostText> m_entries;
    // The texts of m_entries, kept beside them so that the getter hands out
    // a shared copy instead of building a list on every call.
    QStringList m_texts;
    HostText m_selected;
    // A selection's place that has to be looked up afresh.
    static constexpr int unknownIndex = -2;
    int m_index = unknownIndex;
};

#endif // SELECTION_H
