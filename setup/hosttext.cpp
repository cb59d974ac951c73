// SPDX-License-Identifier: BSD-3-Clause
#include "hosttext.h"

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

HostText HostText::fromBytes(const QByteArray &bytes)
{
    HostText text;
    text.m_text = QString::fromLocal8Bit(bytes);
    text.m_ascii = isAscii(bytes.constData(), bytes.size());
    if (!text.m_ascii)
        text.m_bytes = bytes;
    return text;
}

HostText HostText::fromBytes(const char *bytes, qsizetype length)
{
    HostText text;
    if (isAscii(bytes, length)) {
        text.m_text = QString::fromLatin1(bytes, int(length));
        return text;
    }
    text.m_ascii = false;
    text.m_bytes = QByteArray(bytes, int(length));
    text.m_text = QString::fromLocal8Bit(text.m_bytes);
    return text;
}

HostText HostText::fromText(const QString &text)
{
    HostText result;
    result.m_text = text;
    result.m_ascii = isAscii(text);
    if (!result.m_ascii)
        result.m_bytes = text.toLocal8Bit();
    return result;
}

void HostText::setText(const QString &text)
{
    if (text != m_text)
        *this = fromText(text);
}
