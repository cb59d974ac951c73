// SPDX-License-Identifier: BSD-3-Clause
// Built only by the test plugin_cannot_include_host_api, which expects it to
// fail: the plug-in's targets must not see the stand-in's host-side API.
#include "ryxhost.h"

int hostApiProbe()
{
    return ryxhost::liveHandles();
}
