#pragma once
#include "tests/support/SwfWriter.h"

#include <string>

namespace qb::test {

// Assembles a readable action listing into script bytes (closing 0
// included), for frame scripts and clip events of test movies:
//
//     constants "count", "trace me"
//     push "count", 0
//     setVariable
//   top:                      # a label; `jump top` and `if top` go there
//     push c:1                # constant 1; also r:N registers, 1.5, -2,
//     trace                   # "text", true, false, null, undefined
//     function add(a, b)      # a body up to `end`; no name leaves it on the stack
//       push "a"
//       getVariable
//       ...
//     end
//     function2 mul(r1:a, r2:b) regs=3 flags=0x0001
//     try catch=e             # or catchReg=N; `catch` and `finally` split it
//     with                    # the object popped; its block up to `end`
//
// Other mnemonics are the action names (getMember, callMethod, add2...),
// `storeRegister N`, `gotoFrame N`, `gotoLabel "x"`, `gotoFrame2 play|stop`,
// `setTarget "x"`, and `raw 0xNN [byte...]` for anything else. Errors
// throw std::invalid_argument naming the line.
Bytes Assemble(const std::string& listing);

}  // namespace qb::test
