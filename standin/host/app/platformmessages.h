// SPDX-License-Identifier: BSD-3-Clause
#ifndef PLATFORMMESSAGES_H
#define PLATFORMMESSAGES_H

// Keeps Qt's known, harmless platform messages out of the host's standard
// error, and turns a platform that cannot start into a clear message and an
// exit code instead of an abort. Every other message passes unchanged, the
// plug-in's among them.
class PlatformMessages
{
public:
    // To be called before the application object exists. Until started(),
    // a fatal message of Qt (no platform plug-in could be initialised) ends
    // the process with exitCode after saying what to do.
    static void install(int exitCode);
    // The application object exists: fatal messages are Qt's own again.
    static void started();

    // Whether the message is one of the dropped ones.
    static bool isHarmless(const char *message);
};

#endif // PLATFORMMESSAGES_H
