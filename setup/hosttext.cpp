// SPDX-License-Identifier: BSD-3-Clause
#include "hosttext.h"

#include "qtcompat.h"

#include <QStringView>

#include <cstring>

namespace {

bool isAscii(const char *bytes, qsizetype length)
{
    unsigned char high = 0;
    qsizetype i = 0;
    // Eight bytes at a time: the high bits of all of them at once.
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & Q_UINT64_C(0x8080808080808080))
            return false;
    }
    for (; i < length; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString HostText::decode(const char *bytes, qsizetype length)
{
    if (localEightBitIsUtf8())
        return QString::fromUtf8(bytes, int(length));
    return QString::fromLocal8Bit(bytes, int(length));
}

QByteArray HostText::encode(const QString &text)
{
    // A lone surrogate is the one text where the two differ: toUtf8 writes
    // '?' for it, toLocal8Bit the bytes of U+FFFD.
    if (localEightBitIsUtf8() && QStringView(text).isValidUtf16())
        return text.toUtf8();
    return text.toLocal8Bit();
}

HostText HostText::fromBytes(const QByteArray &bytes)
{
    return fromBytes(bytes.constData(), bytes.size());
}

HostText HostText::fromBytes(const char *bytes, qsizetype length)
{
    HostText text;
    if (isAscii(bytes, length)) {
        text.m_text = QString::fromLatin1(bytes, int(length));
        return text;
    }
    if (localEightBitIsUtf8()) {
        text.m_text = QString::fromUtf8(bytes, int(length));
        // Valid UTF-8 decodes to a text that toUtf8 turns back into the
        // same bytes, with two exceptions: a leading byte order mark, which
        // the decoder drops, and invalid bytes, which it shows as U+FFFD. A
        // text with either keeps its bytes (a U+FFFD that was valid UTF-8
        // too, which costs only the copy).
        static const char byteOrderMark[] = "\xef\xbb\xbf";
        const bool mark = length >= 3 && std::memcmp(bytes, byteOrderMark, 3) == 0;
        if (!mark && !text.m_text.contains(QChar::ReplacementCharacter)) {
            text.m_form = Form::Utf8;
            return text;
        }
    } else {
        text.m_text = QString::fromLocal8Bit(bytes, int(length));
    }
    text.m_form = Form::Kept;
    text.m_bytes = QByteArray(bytes, int(length));
    return text;
}

HostText HostText::fromText(const QString &text)
{
    HostText result;
    result.m_text = text;
    if (isAscii(text))
        return result;
    if (localEightBitIsUtf8() && QStringView(text).isValidUtf16()) {
        result.m_form = Form::Utf8;
        return result;
    }
    result.m_form = Form::Kept;
    result.m_bytes = encode(text);
    return result;
}

QByteArray HostText::bytes() const
{
    switch (m_form) {
    case Form::Ascii:
        return m_text.toLatin1();
    case Form::Utf8:
        return m_text.toUtf8();
    case Form::Kept:
        break;
    }
    return m_bytes;
}

bool HostText::operator==(const HostText &other) const
{
    // Texts whose bytes are made from them are the same bytes exactly when
    // they are the same text.
    if (m_form != Form::Kept && other.m_form != Form::Kept)
        return m_text == other.m_text;
    if (m_form == Form::Kept && other.m_form == Form::Kept)
        return m_bytes == other.m_bytes;
    return bytes() == other.bytes();
}

void HostText::setText(const QString &text)
{
    if (text != m_text)
        *this = fromText(text);
}
