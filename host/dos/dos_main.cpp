// The entry point of the DOS program, called by the start-up code: the host, then the
// viewer, which starts the screen and ends the program itself.
#include "host/dos/dos_host.h"
#include "viewer/start_up.h"

extern "C" [[noreturn]] void DosStart() {
  dos::StartHost();
  RunViewer();
}
