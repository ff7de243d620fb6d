/*
 * Hands the host a new codec once the resource library is found, since the codec's display strings
 * load from the path stored here.
 */
#include "PluginEntryPoints.h"

#include "HostCallGuard.h"
#include "PluginModule.h"
#include "ResourceLibraryLookup.h"
#include "ResourceStrings.h"

Velim::ImageFormatCodec *newFormatCodec() {
  WCHAR *name = getResourceDLLName();
  if (name == nullptr) return nullptr;
  setResourceDllPath(name);
  delete[] name;
  return PluginFrame::guardHostCall<Velim::ImageFormatCodec *>(nullptr, newDeliverableCodec);
}

extern "C" {

Velim::ImageFormatCodec *External_Codec_EntryPoint() { return newFormatCodec(); }

void External_Error_EntryPoint() {}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Must happen before newFormatCodec, because the resource library's path is derived from this
  // handle.
  if (reason == DLL_PROCESS_ATTACH) setPluginModuleHandle(module);
  return TRUE;
}
}

#ifndef _WIN32
WIN32_DLLMAIN_AT_LOAD(DllMain)
#endif
