// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTREGISTRY_H
#define HOSTREGISTRY_H

#include "ryxregistry.h"

class Transcript;

// The registry object the host hands to the plug-in's RegisterLibraryContents:
// it accepts every announcement and writes each one into the transcript.
class HostRegistry final : public RyxRegistry
{
public:
    explicit HostRegistry(Transcript &transcript) : m_transcript(transcript) { }

    int addCommandKind(const char *kind) override;
    int addLanguage(const char *language) override;

private:
    Transcript &m_transcript;
};

#endif // HOSTREGISTRY_H
