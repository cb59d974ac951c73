// SPDX-License-Identifier: BSD-3-Clause
#include "hostregistry.h"

#include "transcript.h"

// Writes each announced command kind or language into the transcript under its own label and
// returns 1 for it.
int HostRegistry::addCommandKind(const char *kind)
{
    m_transcript.registry(QStringLiteral("kind"), kind);
    return 1;
}

int HostRegistry::addLanguage(const char *language)
{
    m_transcript.registry(QStringLiteral("language"), language);
    return 1;
}
