// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTTEXT_H
#define HOSTTEXT_H

#include <QByteArray>
#include <QString>

// One text of the setup record: the bytes it came with from the host and the
// text they decode to in the local 8-bit encoding (UTF-8 under Qt 6, whatever
// the locale). The text is what a field shows and what the user edits; the
// bytes are what goes back. A text set to what it already holds keeps its
// bytes, so a text the user did not change goes back to the host exactly as
// it came, even when its bytes are not valid in that encoding: such bytes
// show as U+FFFD (the replacement character) in the field. Any other text is
// encoded afresh, and a U+FFFD the user leaves in an edited text then goes
// back as the bytes of U+FFFD.
//
// Most texts (host and queue names, paths) are plain ASCII, whose bytes are
// the text's own characters: for those no copy of the bytes is kept, and
// bytes() gives them back from the text. Only a text with other bytes keeps
// them beside it.
class HostText
{
public:
    HostText() = default;
    static HostText fromBytes(const QByteArray &bytes);
    static HostText fromBytes(const char *bytes, qsizetype length);
    static HostText fromText(const QString &text);

    const QString &text() const { return m_text; }
    QByteArray bytes() const { return m_ascii ? m_text.toLatin1() : m_bytes; }

    // Keeps the bytes when `text` is the text already held.
    void setText(const QString &text);

    // Same bytes: what the host compares.
    bool operator==(const HostText &other) const
    {
        if (m_ascii && other.m_ascii)
            return m_text == other.m_text;
        return m_ascii == other.m_ascii ? m_bytes == other.m_bytes : bytes() == other.bytes();
    }
    bool operator!=(const HostText &other) const { return !(*this == other); }

private:
    QString m_text;
    // Empty while m_ascii: the bytes are then the text's characters.
    QByteArray m_bytes;
    bool m_ascii = true;
};

#endif // HOSTTEXT_H
