// SPDX-License-Identifier: BSD-3-Clause
#include "hosttext.h"

#include "qtcompatcore.h"

#include <QStringView>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool isAscii(const char *bytes, qsizetype length)
{
    constexpr quint64 high8 = Q_UINT64_C(0x8080808080808080);
    constexpr quint32 high4 = 0x80808080u;
    // The high bits of eight bytes at a time, the last eight (or four)
    // overlapping those before them, so that no byte is looked at one by one
    // but in texts of under four bytes.
    if (length >= 8) {
        quint64 word;
        for (qsizetype i = 0; i + 8 <= length; i += 8) {
            std::memcpy(&word, bytes + i, sizeof word);
            if (word & high8)
                return false;
        }
        std::memcpy(&word, bytes + length - 8, sizeof word);
        return !(word & high8);
    }
    if (length >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + length - 4, sizeof last);
        return !((first | last) & high4);
    }
    unsigned char high = 0;
    for (qsizetype i = 0; i < length; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

// Whether a decoded text shows U+FFFD anywhere: eight UTF-16 code units at
// a time where SSE2 is there (every x86-64), the last eight overlapping
// those before them; else, and in texts of under eight units, four at a
// time with the test for a zero unit of `word ^ FFFD...`, then one by one.
bool containsReplacement(const QString &text)
{
    const auto *units = reinterpret_cast<const ushort *>(text.constData());
    const qsizetype length = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    if (length >= 8) {
        const __m128i replacement16 = _mm_set1_epi16(short(0xfffd));
        const auto hasReplacement = [&](qsizetype at) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(eight, replacement16)) != 0;
        };
        for (; i + 8 <= length; i += 8) {
            if (hasReplacement(i))
                return true;
        }
        return i < length && hasReplacement(length - 8);
    }
#endif
    constexpr quint64 replacement = Q_UINT64_C(0xfffdfffdfffdfffd);
    constexpr quint64 ones = Q_UINT64_C(0x0001000100010001);
    constexpr quint64 highs = Q_UINT64_C(0x8000800080008000);
    for (; i + 4 <= length; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        word ^= replacement;
        if ((word - ones) & ~word & highs)
            return true;
    }
    for (; i < length; ++i) {
        if (units[i] == 0xfffd)
            return true;
    }
    return false;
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
    bool keep = false;
    const QString text = read(bytes, length, &keep);
    return fromRead(text, bytes, length, keep);
}

QString HostText::read(const char *bytes, qsizetype length, bool *keep)
{
    *keep = false;
    if (isAscii(bytes, length))
        return QString::fromLatin1(bytes, int(length));
    if (!localEightBitIsUtf8()) {
        *keep = true;
        return QString::fromLocal8Bit(bytes, int(length));
    }
    QString text = QString::fromUtf8(bytes, int(length));
    // Valid UTF-8 decodes to a text that toUtf8 turns back into the same
    // bytes, with two exceptions: a leading byte order mark, which the
    // decoder drops, and invalid bytes, which it shows as U+FFFD. A text
    // with either keeps its bytes (a U+FFFD that was valid UTF-8 too, which
    // costs only the copy).
    *keep = (length >= 3 && bytes[0] == '\xef' && bytes[1] == '\xbb' && bytes[2] == '\xbf')
            || containsReplacement(text);
    return text;
}

HostText HostText::fromRead(const QString &text, const char *bytes, qsizetype length, bool keep)
{
    HostText result;
    result.m_text = text;
    if (keep) {
        result.m_form = Form::Kept;
        result.m_bytes = QByteArray(bytes, int(length));
    } else if (localEightBitIsUtf8()) {
        // ASCII too: toUtf8 gives its bytes as toLatin1 does.
        result.m_form = Form::Utf8;
    }
    return result;
}

QByteArray HostText::bytesOf(const QString &text)
{
    // A text that keeps no bytes is ASCII, or valid UTF-16 where the local
    // encoding is UTF-8; toLatin1, which sizes its bytes as the text, is the
    // cheaper of the two for ASCII.
    return !localEightBitIsUtf8() || isAscii(text) ? text.toLatin1() : text.toUtf8();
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
