#include "hosttext.h"

HostText HostText::fromBytes(const QByteArray &bytes)
{
    HostText text;
    text.m_bytes = bytes;
    text.m_text = QString::fromLocal8Bit(bytes);
    return text;
}

HostText HostText::fromText(const QString &text)
{
    HostText result;
    result.m_text = text;
    result.m_bytes = text.toLocal8Bit();
    return result;
}

void HostText::setText(const QString &text)
{
    if (text != m_text)
        *this = fromText(text);
}
