/*
 * Without system tables, defaults to code page 936 and the built-in lead-byte tables.
 */
#include "platform/CodePage.h"

namespace qb {

unsigned SystemCodePage() { return 936; }

bool IsLeadByte(unsigned codePage, unsigned char c) { return IsLeadByteOf(codePage, c); }

}  // namespace qb
