// Character output of the print run. Printer mode knows the six style codes by value; file
// mode asks the document block's StyleCodes set, as the screen does.
#include "print/emit_char.h"

#include "document/document_block.h"

TextFile PrintOut;

namespace {

constexpr uint8_t kEscByte = 27;

// The printer's sequence for a style code, sent after ESC.
struct PrinterCode {
  uint8_t style;
  uint8_t bytes[2];
  uint8_t length;
};

constexpr PrinterCode kPrinterCodes[] = {
    {kUnderlineOn, {'-', 1}, 2}, {kUnderlineOff, {'-', 0}, 2}, {kBoldOn, {'E', 0}, 1},  // emphasized
    {kBoldOff, {'F', 0}, 1},     {kItalicOn, {'4', 0}, 1},     {kItalicOff, {'5', 0}, 1},
};
static_assert(sizeof kPrinterCodes / sizeof kPrinterCodes[0] == 6, "one row per style code");

const PrinterCode* PrinterCodeOf(uint8_t c) {
  for (const PrinterCode& code : kPrinterCodes)
    if (code.style == c) return &code;
  return nullptr;
}

void EmitPrinterChar(const PrintJob& job, uint8_t c) {
  const PrinterCode* code = PrinterCodeOf(c);
  if (code == nullptr) return WriteChar(PrintOut, c);
  SendEscape(job, Text(code->bytes, code->length));
}

void EmitFileChar(const PrintJob& job, uint8_t c) {
  if (!IsStyleCode(c) || job.StyleToFile) WriteChar(PrintOut, c);
}

}  // namespace

void SendEscape(const PrintJob& job, Text sequence) {
  if (!job.EpsonCodes) return;
  PString<8> bytes;
  AppendChar(bytes, kEscByte);
  AppendText(bytes, sequence);
  WriteString(PrintOut, bytes);
}

bool EmitChar(const PrintJob& job, uint8_t c) {
  if (c == kCR) {
    WriteLineEnd(PrintOut);
  } else if (c == kTab) {
    WriteBlanks(PrintOut, kTabWidth);  // whatever the column
  } else if (job.ToFile) {
    EmitFileChar(job, c);
  } else {
    EmitPrinterChar(job, c);
  }
  bool failed = TakeIoError(PrintOut) != 0;
  Block().PrintError = failed;
  return failed;
}
