/*
 * Asks Windows for its ANSI code page and lead-byte tables.
 */
#include "platform/CodePage.h"

#include <windows.h>

namespace qb {

unsigned SystemCodePage() { return GetACP(); }

bool IsLeadByte(unsigned codePage, unsigned char c) { return IsDBCSLeadByteEx(codePage, c) != 0; }

}  // namespace qb
