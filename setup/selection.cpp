// SPDX-License-Identifier: BSD-3-Clause
#include "selection.h"

#include "settingslist.h"

#include <utility>

void Selection::setEntries(const ListRYXValue &list)
{
    m_entries = SettingsList::readTexts(list, &m_texts);
    m_index = unknownIndex;
}

// An entry is looked for at its own place first, so a list of repeated texts
// keeps each entry's bytes where it stands.
void Selection::setTexts(QStringList texts)
{
    QList<HostText> entries;
    entries.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const HostText *kept = nullptr;
        if (i < m_entries.size() && m_entries[i].text() == texts[i])
            kept = &m_entries[i];
        for (qsizetype j = 0; !kept && j < m_entries.size(); ++j) {
            if (m_entries[j].text() == texts[i])
                kept = &m_entries[j];
        }
        entries.append(kept ? *kept : HostText::fromText(texts[i]));
    }
    m_entries = std::move(entries);
    m_texts = std::move(texts);
    m_index = unknownIndex;
}

void Selection::setSelected(const HostText &selected)
{
    m_selected = selected;
    m_index = unknownIndex;
}

void Selection::select(const QString &text)
{
    m_index = unknownIndex;
    if (text == m_selected.text())
        return;
    for (const HostText &entry : std::as_const(m_entries)) {
        if (entry.text() == text) {
            m_selected = entry;
            return;
        }
    }
    m_selected = HostText::fromText(text);
}

// Compared as the host sent them, byte for byte. The selection's place
// afterwards is what index() gives: an entry of the same bytes shows the
// same text, so the first entry showing it is found on the same pass.
void Selection::reconcile()
{
    int shown = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (shown < 0 && m_entries[i].text() == m_selected.text())
            shown = int(i);
        if (m_entries[i] == m_selected) {
            m_index = shown >= 0 ? shown : int(i);
            return;
        }
    }
    m_selected = m_entries.isEmpty() ? HostText() : m_entries.first();
    m_index = m_entries.isEmpty() ? -1 : 0;
}

// The first entry showing the text, as a combo's search by text finds it.
int Selection::index() const
{
    if (m_index != unknownIndex)
        return m_index;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].text() == m_selected.text())
            return int(i);
    }
    return -1;
}
