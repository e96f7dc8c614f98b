/*
 * Tells whether a byte opens a two-byte character in one of the double-byte code pages listed.
 */
#include "platform/CodePage.h"

namespace qb {

bool IsLeadByteOf(unsigned codePage, unsigned char c) {
    switch (codePage) {
        case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);  // Shift-JIS: katakana are single
        case 936:
        case 949:
        case 950: return c >= 0x81 && c <= 0xFE;
        case 1361: return (c >= 0x84 && c <= 0xD3) || (c >= 0xD8 && c <= 0xDE) || (c >= 0xE0 && c <= 0xF9);
        // Any other code page has no lead bytes.
        default: return false;
    }
}

}  // namespace qb
