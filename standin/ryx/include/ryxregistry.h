// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYXREGISTRY_H
#define RYXREGISTRY_H

// The host's registry object, handed to a library's RegisterLibraryContents.
// A library announces the script language of its commands through the second
// operation; the host owns the object.
class RyxRegistry
{
public:
    virtual int addCommandKind(const char *kind) = 0;
    virtual int addLanguage(const char *language) = 0;

protected:
    ~RyxRegistry() = default;
};

#endif // RYXREGISTRY_H
