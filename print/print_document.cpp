// Placeholder until printing lands.
#include "print/print_document.h"

void PrintDocument(ViewerState&) {}
// Answers no at once: no prompt is drawn and no key read.
bool AskYesNo(ViewerState&, Text) { return false; }
void ShowPrinting() {}
bool PrinterReady() { return false; }
void WriteBodyPlain(ViewerState&) {}
