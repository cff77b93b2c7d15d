// The entry point of the DOS program, called by the start-up code: the host, the console
// services, the adapter detection, then the viewer, which ends the program itself.
#include "host/dos/dos_host.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "screen/host_services.h"
#include "viewer/start_up.h"

extern "C" [[noreturn]] void DosStart() {
  dos::StartHost();
  StartConsole();
  DetectScreen();
  RunViewer();
  HostTerminate(kExitOk);
}
