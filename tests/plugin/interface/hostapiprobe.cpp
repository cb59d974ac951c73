// SPDX-License-Identifier: BSD-3-Clause
// Built only by the test plugin_cannot_include_host_api, once for each of the
// plug-in's libraries: it compiles only where the stand-in's host-side API
// cannot be included, which the plug-in's targets must never do.
#if __has_include("ryxhost.h")
#error "the plug-in's targets can include the stand-in's host-side API (ryxhost.h)"
#endif

int hostApiProbe()
{
    return 0;
}
