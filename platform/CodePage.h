#pragma once

namespace qb {

// The ANSI code page that text without a stated charset is in: the
// system's on Windows; elsewhere GB2312's (936), the code page the language
// file's Chinese is written in.
unsigned SystemCodePage();

// Whether `c` opens a two-byte character in `codePage`, by the system's own
// tables where it has them.
bool IsLeadByte(unsigned codePage, unsigned char c);

// The same from tables of our own, for the double-byte code pages Windows
// has (Japanese, Simplified and Traditional Chinese, Korean, Johab); every
// other code page has single bytes only.
bool IsLeadByteOf(unsigned codePage, unsigned char c);

}  // namespace qb
