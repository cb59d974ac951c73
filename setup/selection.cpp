// SPDX-License-Identifier: BSD-3-Clause
#include "selection.h"

#include <algorithm>
#include <utility>

const QByteArray *Selection::keptAt(qsizetype i) const
{
    if (m_kept.empty())
        return nullptr;
    const auto found = std::lower_bound(m_kept.begin(), m_kept.end(), i,
                                        [](const std::pair<qsizetype, QByteArray> &kept,
                                           qsizetype place) { return kept.first < place; });
    return found != m_kept.end() && found->first == i ? &found->second : nullptr;
}

HostText Selection::entry(qsizetype i) const
{
    if (const QByteArray *bytes = keptAt(i))
        return HostText::fromRead(m_texts[i], bytes->constData(), bytes->size(), true);
    return HostText::fromText(m_texts[i]);
}

QByteArray Selection::bytesAt(qsizetype i) const
{
    if (const QByteArray *bytes = keptAt(i))
        return *bytes;
    return HostText::bytesOf(m_texts[i]);
}

void Selection::setEntries(const ListRYXValue &list)
{
    m_kept.clear();
    m_texts = SettingsList::readTexts(list, &m_kept);
    m_index = unknownIndex;
}

void Selection::setEntries(const SettingsList::Reader &in, SettingsList::Field field)
{
    ListRYXValue list;
    if (in.texts(field, &list))
        setEntries(list);
    else
        setTexts(QStringList());
}

// An entry is looked for at its own place first, so a list of repeated texts
// keeps each entry's bytes where it stands.
void Selection::setTexts(QStringList texts)
{
    m_index = unknownIndex;
    // The same texts at the same places keep every entry as it is.
    if (texts == m_texts) {
        m_texts = std::move(texts);
        return;
    }
    SettingsList::KeptBytes kept;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        qsizetype was = -1;
        if (i < m_texts.size() && m_texts[i] == texts[i])
            was = i;
        for (qsizetype j = 0; was < 0 && j < m_texts.size(); ++j) {
            if (m_texts[j] == texts[i])
                was = j;
        }
        if (was >= 0) {
            if (const QByteArray *bytes = keptAt(was))
                kept.emplace_back(i, *bytes);
            continue;
        }
        const HostText entry = HostText::fromText(texts[i]);
        if (entry.keepsBytes())
            kept.emplace_back(i, entry.bytes());
    }
    m_kept = std::move(kept);
    m_texts = std::move(texts);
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
    const qsizetype listed = m_texts.indexOf(text);
    m_selected = listed >= 0 ? entry(listed) : HostText::fromText(text);
}

// Compared as the host sent them, byte for byte. The selection's place
// afterwards is what index() gives: an entry of the same bytes shows the
// same text, so the first entry showing it is found on the same pass.
void Selection::reconcile()
{
    const QString &text = m_selected.text();
    int shown = -1;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const bool sameText = m_texts[i] == text;
        if (shown < 0 && sameText)
            shown = int(i);
        // Entries that keep no bytes are the same bytes as the selection
        // exactly when they are the same text and it keeps none either.
        const bool same =
                (m_selected.keepsBytes() || keptAt(i)) ? entry(i) == m_selected : sameText;
        if (same) {
            m_index = shown >= 0 ? shown : int(i);
            return;
        }
    }
    m_selected = m_texts.isEmpty() ? HostText() : entry(0);
    m_index = m_texts.isEmpty() ? -1 : 0;
}

// The first entry showing the text, as a combo's search by text finds it.
int Selection::index() const
{
    if (m_index != unknownIndex)
        return m_index;
    return int(m_texts.indexOf(m_selected.text()));
}
