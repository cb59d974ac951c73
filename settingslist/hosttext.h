// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTTEXT_H
#define HOSTTEXT_H

#include <QByteArray>
#include <QString>

// One text of the setup record: the bytes it came with from the host and the
// text they decode to in the local 8-bit encoding (UTF-8 under Qt 6, whatever
// the locale, but on Windows). The text is what a field shows and what the user edits; the
// bytes are what goes back. A text set to what it already holds keeps its
// bytes, so a text the user did not change goes back to the host exactly as
// it came, even when its bytes are not valid in that encoding: such bytes
// show as U+FFFD (the replacement character) in the field. Any other text is
// encoded afresh, and a U+FFFD the user leaves in an edited text then goes
// back as the bytes of U+FFFD.
//
// Most texts (host and queue names, paths) are plain ASCII, whose bytes are
// the text's own characters, or, where the local encoding is UTF-8, valid
// UTF-8, whose bytes toUtf8 makes again from the text: for those no copy of
// the bytes is kept, and bytes() makes them from the text. Only a text with
// other bytes keeps them beside it.
class HostText
{
public:
    HostText() = default;
    static HostText fromBytes(const QByteArray &bytes);
    static HostText fromBytes(const char *bytes, qsizetype length);
    static HostText fromText(const QString &text);

    // Bytes in the local 8-bit encoding to text and back, as
    // QString::fromLocal8Bit and toLocal8Bit do: where that encoding is UTF-8
    // (always under Qt 6 but on Windows) through QString::fromUtf8 and toUtf8,
    // which give the same for a fraction of the cost.
    static QString decode(const char *bytes, qsizetype length);
    static QByteArray encode(const QString &text);

    // The text of the bytes as fromBytes() has it, and whether a HostText of
    // them keeps a copy of them (*keep): where lists of texts hold only their
    // texts and, beside them, the bytes of the few entries that need them.
    static QString read(const char *bytes, qsizetype length, bool *keep);
    // The bytes a text that keeps none goes back as (fromText() keeps none).
    static QByteArray bytesOf(const QString &text);
    // The entry for a text and the bytes it came with, as read() told.
    static HostText fromRead(const QString &text, const char *bytes, qsizetype length, bool keep);
    // Whether the entry keeps bytes of its own; those of one that does not
    // are bytesOf(text()).
    bool keepsBytes() const { return m_form == Form::Kept; }

    const QString &text() const { return m_text; }
    QByteArray bytes() const;

    // Keeps the bytes when `text` is the text already held.
    void setText(const QString &text);

    // Same bytes: what the host compares.
    bool operator==(const HostText &other) const;
    bool operator!=(const HostText &other) const { return !(*this == other); }

private:
    // How the bytes are had: the text's characters (ASCII), its toUtf8(), or
    // the copy in m_bytes.
    enum class Form : unsigned char { Ascii, Utf8, Kept };

    QString m_text;
    // Empty unless Kept.
    QByteArray m_bytes;
    Form m_form = Form::Ascii;
};

#endif // HOSTTEXT_H
