#include "DoqRecord.h"

#include <cstring>

namespace {

bool isLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// Position of the record's '*' terminator: at 78 in a standard record; a continuation (led by a blank)
// may end earlier. -1 when the bytes are not a record.
int terminatorPosition(const unsigned char *w) {
  if (w[78] == '*') return isLineEnd(w[79]) ? 78 : -1;
  if (w[0] != ' ') return -1;
  for (int p = 77; p >= 0; --p)
    if (w[p] == '*' && isLineEnd(w[p + 1])) return p;
  return 0;
}

}  // namespace

bool frameDoqRecord(const unsigned char *window, int size, DoqRecord &out) {
  out = DoqRecord();
  if (!window || size < kDoqRecordWindow) return false;
  const int t = terminatorPosition(window);
  if (t < 0) return false;
  int j = t + 2;
  while (j < kDoqRecordWindow && isLineEnd(window[j])) ++j;
  // A run of line ends that fills the rest of the window is stepped over whole, so that the next
  // read always starts further on.
  out.advance = j;
  out.oneLineEnd = t + 2 + (window[t + 1] == '\r' && window[t + 2] == '\n' ? 1 : 0);
  std::memcpy(out.text, window, static_cast<std::size_t>(t) + 1);
  out.text[t + 1] = '\0';
  return out.text[0] != '\0';
}
