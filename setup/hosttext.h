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
class HostText
{
public:
    HostText() = default;
    static HostText fromBytes(const QByteArray &bytes);
    static HostText fromText(const QString &text);

    const QString &text() const { return m_text; }
    const QByteArray &bytes() const { return m_bytes; }

    // Keeps the bytes when `text` is the text already held.
    void setText(const QString &text);

    // Same bytes: what the host compares.
    bool operator==(const HostText &other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const HostText &other) const { return !(*this == other); }

private:
    QString m_text;
    QByteArray m_bytes;
};

#endif // HOSTTEXT_H
