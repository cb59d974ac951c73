// SPDX-License-Identifier: BSD-3-Clause
#ifndef SELECTION_H
#define SELECTION_H

#include "hosttext.h"
#include "settingslist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// An entry chosen from a list the host sends: the cluster's hosts with the
// default remote host, the queues with the default queue. The entries and
// the selection keep the bytes they came with (HostText); the texts are what
// the combos show. The list holds the texts alone, and beside them the bytes
// of the few entries whose bytes do not come back from their texts: every
// other entry is HostText::fromText() of its text, so a list of a million
// names costs the one list of texts the combo shows too.
class Selection
{
public:
    const QStringList &texts() const { return m_texts; }
    qsizetype size() const { return m_texts.size(); }
    // Entry i as the record holds it.
    HostText entry(qsizetype i) const;
    // The bytes entry i goes back to the host as.
    QByteArray bytesAt(qsizetype i) const;
    const HostText &selected() const { return m_selected; }

    // The list becomes the entries of a runtime list, one per element.
    void setEntries(const ListRYXValue &list);
    // The list becomes the list of texts at the place of `field`, or empty
    // when that element is missing or no list.
    void setEntries(const SettingsList::Reader &in, SettingsList::Field field);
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
    // The bytes entry i keeps, or none.
    const QByteArray *keptAt(qsizetype i) const;

    QStringList m_texts;
    // The bytes of the entries that keep their own, by place, in order.
    SettingsList::KeptBytes m_kept;
    HostText m_selected;
    // A selection's place that has to be looked up afresh.
    static constexpr int unknownIndex = -2;
    int m_index = unknownIndex;
};

#endif // SELECTION_H
