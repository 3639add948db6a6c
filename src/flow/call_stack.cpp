/*
 * Builds one text from the exception's message and one line per stack frame, up to 32 frames.
 */
#include "flow/call_stack.h"

#include <execinfo.h>

#include <cstdlib>

namespace sc {

std::string CallStackText(const std::exception& e) {
  void* frames[32];
  int n = backtrace(frames, 32);
  std::string text = e.what();
  char** names = backtrace_symbols(frames, n);
  for (int i = 0; names && i < n; ++i) text += std::string("\n  at ") + names[i];
  // backtrace_symbols gives one malloc'ed block, so a single free releases the names; free accepts
  // null.
  std::free(names);
  return text;
}

}  // namespace sc
