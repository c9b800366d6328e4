/*
 * FrameServices returns the installed set, or a static do-nothing default while none is installed;
 * passing nullptr brings the default back.
 */
#include "shell/FrameServices.h"

namespace {
IFrameServices g_defaults;
IFrameServices* g_services = nullptr;
} // namespace

IFrameServices& FrameServices() { return g_services ? *g_services : g_defaults; }

void SetFrameServices(IFrameServices* services) { g_services = services; }
