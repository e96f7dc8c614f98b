// Bitmap tags: every form a picture may come in decodes to the same pixels,
// and damaged or lying ones leave an empty character in a movie that plays.
#include "flash/movie/StageRenderer.h"
#include "tests/support/ImageFiles.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

namespace qb::test {
namespace {

// Side of the square test picture in pixels. Holding sizes the stage to kSide * 20 twips, so at 20
// twips a pixel the stage is also 16 x 16.
constexpr int kSide = 16;
// RGBA with red in the top byte and alpha in the low byte. Channel(kRed, 24) is 0xE0, and
// Channel(kBlue, 8) is 0xE0.
constexpr uint32_t kRed = 0xE02020FF, kBlue = 0x2040E0FF;

// Left half red, right half blue; the bottom half a quarter opaque.
std::vector<uint32_t> Picture() {
    // Row-major, y outer. The colour bytes come from kRed or kBlue, and the low alpha byte is
    // replaced. For example, pixel (3, 12) becomes (0xE02020FF & ~0xFF) | 0x40 = 0xE0202040.
    std::vector<uint32_t> px;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) px.push_back(((x < kSide / 2 ? kRed : kBlue) & ~0xFFu) | (y < kSide / 2 ? 0xFF : 0x40));
    return px;
}

Bytes AlphaPlane() {
    // One alpha byte per pixel in the same row-major order as Picture: 128 bytes of 0xFF, then 128
    // of 0x40.
    Bytes a;
    for (uint32_t c : Picture()) a.push_back(static_cast<uint8_t>(c & 0xFF));
    return a;
}

// The tables part (quantisation and Huffman segments) and the rest of a
// JPEG file, each a stream of its own, as the oldest bitmap form stores them.
std::pair<Bytes, Bytes> SplitJpeg(const Bytes& jpeg) {
    // Both streams begin with the start-of-image marker FF D8. The tables stream also gets an
    // end-of-image marker at the end.
    Bytes tables{0xFF, 0xD8}, image{0xFF, 0xD8};
    size_t at = 2;
    // Each segment is FF, a marker byte, then a big-endian length that counts its own two bytes
    // but not the marker. The next segment therefore starts at at + 2 + len.
    while (at + 4 <= jpeg.size()) {
        const uint8_t marker = jpeg[at + 1];
        // The start-of-scan segment is followed by entropy-coded data with no length. Everything
        // from here on is copied whole into the image stream after the loop.
        if (marker == 0xDA) break;  // the scan runs to the end
        const size_t len = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        // Quantisation (DB) and Huffman (C4) segments go to the tables stream. Every other
        // segment, such as the frame header, stays with the image.
        Bytes& to = marker == 0xDB || marker == 0xC4 ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<long>(at), jpeg.begin() + static_cast<long>(at + 2 + len));
        at += 2 + len;
    }
    image.insert(image.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
    return {tables, image};
}

// Where the frame header of a JPEG file keeps its height and width.
size_t JpegSizeAt(const Bytes& jpeg) {
    // Only a baseline frame header (C0) is matched. Its layout is marker, length (2 bytes),
    // precision (1 byte), then height at i + 5 and width at i + 7, both big-endian. The bound
    // keeps all of these inside the buffer.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
    throw std::runtime_error("no frame header");
}

// The JPEG with its first Huffman table replaced by one whose code counts
// add up to 448, more than the 256 symbols a table can have: a decoder that
// trusts the counts writes past the end of its tables.
Bytes WithOverlongHuffmanTable(const Bytes& jpeg) {
    // Segments are walked as in SplitJpeg, starting after FF D8. This also works on the tables
    // stream, since SplitJpeg gives it the same prefix.
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        const size_t len = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xC4) {
            at += 2 + len;
            continue;
        }
        // The length is left 0 for now and filled in once the table is complete. The original
        // class and id byte is kept, so the new table replaces the same slot.
        Bytes table{0xFF, 0xC4, 0, 0, jpeg[at + 4]};
        // Sixteen code counts of 28 each, 448 in all.
        for (int i = 0; i < 16; ++i) table.push_back(28);
        // 448 symbol bytes. The uint8_t cast makes them wrap, running 0..255 and then 0..191.
        for (int i = 0; i < 16 * 28; ++i) table.push_back(static_cast<uint8_t>(i));
        // The length is 2 + 1 + 16 + 448 = 467, written big-endian.
        table[2] = static_cast<uint8_t>((table.size() - 2) >> 8);
        table[3] = static_cast<uint8_t>(table.size() - 2);
        // The new segment takes the place of the old one, and everything after it is kept
        // unchanged.
        Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
        out.insert(out.end(), table.begin(), table.end());
        out.insert(out.end(), jpeg.begin() + static_cast<long>(at + 2 + len), jpeg.end());
        return out;
    }
    throw std::runtime_error("no Huffman table");
}

// Rewrites a big-endian or little-endian 16-bit size field in place.
void PutU16(Bytes& b, size_t at, uint16_t v, bool bigEndian) {
    // Big-endian is used for the JPEG and PNG size fields. Little-endian is used for GIF's.
    b[at] = static_cast<uint8_t>(bigEndian ? v >> 8 : v);
    b[at + 1] = static_cast<uint8_t>(bigEndian ? v : v >> 8);
}

// A PNG whose header chunk says w x h, with its checksum made right again so
// that only the size is wrong.
Bytes PngSized(Bytes png, uint16_t w, uint16_t h) {
    // The IHDR data starts at 16, after the 8-byte signature and the chunk's length and type.
    // Width and height are 4 bytes each. Only the low 16 bits carry the new size; the high halves
    // are zeroed.
    PutU16(png, 16, 0, true), PutU16(png, 18, w, true);
    PutU16(png, 20, 0, true), PutU16(png, 22, h, true);
    // The PNG CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12. It is
    // stored big-endian right after them at 29.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

SwfWriter Holding(const std::function<void(TagList&)>& define) {
    // A version 8 movie whose stage is exactly one picture in size. The white background is what
    // the failure tests expect to see wherever no bitmap is drawn.
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    // The callback must define the bitmap as character 1, because the shape below fills with
    // character 1.
    define(w);
    ShapeBuilder s;  // the bitmap one movie pixel a bitmap pixel, over the stage
    // Scaling by 20 in both axes maps one bitmap pixel onto 20 twips, which is one stage pixel.
    s.Rect(0, 0, kSide * 20, kSide * 20, s.Bitmap(1, {.A = 20, .D = 20}, false, false));
    Shape(w, 2, s);
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    return w;
}

// Shift 24 gives the top byte. In a decoded image that is alpha; in kRed or kBlue it is red.
int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

TEST(Bitmaps, EveryFormDecodesToThePicture) {
    const auto px = Picture();
    const Bytes jpeg = EncodeJpeg(kSide, kSide, px), png = EncodePng(kSide, kSide, px), gif = EncodeGif(kSide, kSide, px);
    struct Case {
        const char* name;
        std::function<void(TagList&)> define;
        // 255 where that form keeps no alpha. 0 where the GIF cases are expected to come out fully
        // transparent below.
        int alphaBelow;  // the lower half's alpha
        int tolerance;   // JPEG is lossy
    };
    const std::vector<Case> cases = {
        {"jpeg", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, jpeg); }, 255, 12},
        {"jpeg behind a stray end and start",
         [&](TagList& t) {
             Bytes odd = jpeg;
             odd.insert(odd.begin(), {0xFF, 0xD9, 0xFF, 0xD8});
             BitmapJpeg(t, tag::DefineBitsJpeg2, 1, odd);
         },
         255, 12},
        {"jpeg with the movie's shared tables",
         [&](TagList& t) {
             const auto [tables, image] = SplitJpeg(jpeg);
             t.Tag(tag::JpegTables, tables, TagForm::Long);
             BitmapJpeg(t, tag::DefineBits, 1, image);
         },
         255, 12},
        {"png in a jpeg tag", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, png); }, 0x40, 1},
        {"gif in a jpeg tag", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, gif); }, 0, 1},
        {"jpeg with alpha", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg3, 1, jpeg, AlphaPlane()); }, 0x40, 12},
        {"png in the alpha form", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg3, 1, png); }, 0x40, 1},
        {"jpeg with alpha and deblocking",
         [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg4, 1, jpeg, AlphaPlane()); }, 0x40, 12},
        {"gif in the deblocking form", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg4, 1, gif); }, 0, 1},
        {"lossless", [&](TagList& t) { BitmapLossless(t, 1, kSide, kSide, px); }, 255, 0},
        {"lossless with alpha", [&](TagList& t) { BitmapLossless2(t, 1, kSide, kSide, px); }, 0x40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto def = LoadMovie(Holding(c.define));
        const render::Image* img = def->FindBitmap(1);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->Width, kSide);
        ASSERT_EQ(img->Height, kSide);
        // Premultiplied: the colour scales with the alpha.
        auto expect = [&](int x, int y, uint32_t rgba, int alpha) {
            // Decoded pixels are read with alpha in the top byte and red, green and blue below it.
            // The source colours are RGBA, hence the shifted channel comparisons.
            const uint32_t got = img->Row(y)[x];
            EXPECT_NEAR(Channel(got, 24), alpha, 1) << x << "," << y;
            // Worked example for expect(3, 12, kRed, 0x40): red should be 0xE0 * 64 / 255 = 56,
            // within the tolerance for the form.
            EXPECT_NEAR(Channel(got, 16), Channel(rgba, 24) * alpha / 255, c.tolerance) << x << "," << y;
            EXPECT_NEAR(Channel(got, 8), Channel(rgba, 16) * alpha / 255, c.tolerance) << x << "," << y;
            EXPECT_NEAR(Channel(got, 0), Channel(rgba, 8) * alpha / 255, c.tolerance) << x << "," << y;
        };
        expect(3, 3, kRed, 255);
        expect(12, 3, kBlue, 255);
        expect(3, 12, kRed, c.alphaBelow);
        expect(12, 12, kBlue, c.alphaBelow);
    }
}

TEST(Bitmaps, AlphaPlaneShowsTheStageThrough) {
    const Bytes jpeg = EncodeJpeg(kSide, kSide, Picture());
    const auto image = movie::RenderFrame(
        LoadMovie(Holding([&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg4, 1, jpeg, AlphaPlane()); })), 0, kSide,
        kSide, render::Quality::High);
    // Pixel x = 12 lies in the blue half. Row 3 is opaque, and row 12 has alpha 0x40 from the
    // alpha plane.
    const uint32_t top = image.Row(3)[12], bottom = image.Row(12)[12];
    EXPECT_NEAR(Channel(top, 16), 0x20, 12);
    // A quarter of blue over white.
    EXPECT_NEAR(Channel(bottom, 16), 0x20 * 64 / 255 + 255 * 191 / 255, 6);
    EXPECT_NEAR(Channel(bottom, 0), 0xE0 * 64 / 255 + 255 * 191 / 255, 6);
}

TEST(Bitmaps, DamagedOrLyingPicturesDrawNothingAndTheMoviePlays) {
    const auto px = Picture();
    const Bytes jpeg = EncodeJpeg(kSide, kSide, px), png = EncodePng(kSide, kSide, px), gif = EncodeGif(kSide, kSide, px);
    Bytes hugeJpeg = jpeg;  // frame header: 65535 x 65535
    const size_t sof = JpegSizeAt(jpeg);
    // The four bytes cover height then width, each big-endian, so both read 65535.
    hugeJpeg[sof] = hugeJpeg[sof + 1] = hugeJpeg[sof + 2] = hugeJpeg[sof + 3] = 0xFF;
    const Bytes hugePng = PngSized(png, 65535, 65535);
    Bytes hugeGif = gif;  // logical screen: 65535 x 65535
    // After the 6-byte signature, the GIF logical screen width and height sit at 6 and 8,
    // little-endian.
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;
    // 4000 x 4000 fits the movie's pixel budget, but not in so few bytes.
    Bytes bigJpeg = jpeg, bigGif = gif, bigGifFrame = gif;
    const Bytes bigPng = PngSized(png, 4000, 4000);
    // Both the height at sof and the width at sof + 2 are set.
    for (size_t at : {sof, sof + 2}) PutU16(bigJpeg, at, 4000, true);
    PutU16(bigGif, 6, 4000, false), PutU16(bigGif, 8, 4000, false);
    // The screen descriptor, 256 colours, the control extension, then the
    // frame's own size at 794.
    PutU16(bigGifFrame, 794, 4000, false), PutU16(bigGifFrame, 796, 4000, false);
    Bytes noColours = gif;  // no global table and no local one
    // Byte 10 holds the packed screen flags. Clearing it drops the global table flag, and the 256
    // three-byte entries are erased to match.
    noColours[10] = 0;
    noColours.erase(noColours.begin() + 13, noColours.begin() + 13 + 768);
    auto lossless = [](uint16_t w, uint16_t h, Bytes pixels) {
        return [=](TagList& t) {
            // The tag holds the character id 1, the format byte 5, the width and height, and then
            // the zlib pixel stream, with no colour table.
            t.Tag(tag::DefineBitsLossless2, ByteWriter().U16(1).U8(5).U16(w).U16(h).Append(pixels).Data(), TagForm::Long);
        };
    };
    struct Case {
        const char* name;
        std::function<void(TagList&)> define;
    };
    const std::vector<Case> cases = {
        {"cut-off jpeg", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, Bytes(jpeg.begin(), jpeg.begin() + 60)); }},
        {"jpeg claiming 65535 x 65535", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, hugeJpeg); }},
        {"png claiming 65535 x 65535", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg3, 1, hugePng); }},
        {"gif claiming 65535 x 65535", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg4, 1, hugeGif); }},
        {"jpeg claiming 4000 x 4000", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, bigJpeg); }},
        {"png claiming 4000 x 4000", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, bigPng); }},
        {"gif claiming 4000 x 4000", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, bigGif); }},
        {"gif frame of 4000 x 4000", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, bigGifFrame); }},
        {"lossless claiming 4000 x 4000", lossless(4000, 4000, Deflate(Bytes(64, 0xFF)))},
        {"jpeg whose Huffman table counts 448 codes",
         [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, WithOverlongHuffmanTable(jpeg)); }},
        {"shared tables with an over-long Huffman table",
         [&](TagList& t) {
             const auto [tables, image] = SplitJpeg(jpeg);
             t.Tag(tag::JpegTables, WithOverlongHuffmanTable(tables), TagForm::Long);
             BitmapJpeg(t, tag::DefineBits, 1, image);
         }},
        {"jpeg with a width of 0", [&](TagList& t) {
             Bytes zero = jpeg;
             PutU16(zero, sof + 2, 0, true);
             BitmapJpeg(t, tag::DefineBitsJpeg2, 1, zero);
         }},
        {"png cut in its image data",
         [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, Bytes(png.begin(), png.end() - 30)); }},
        {"gif cut in its image data",
         [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, Bytes(gif.begin(), gif.begin() + 840)); }},
        {"gif without colours", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, noColours); }},
        {"png with its data scrambled",
         [&](TagList& t) {
             Bytes bad = png;
             // The signature and header chunk (the first 33 bytes) and the last 12 bytes are left
             // as they were. Only the chunks between them are scrambled.
             for (size_t i = 40; i < bad.size() - 12; ++i) bad[i] ^= 0x5A;
             BitmapJpeg(t, tag::DefineBitsJpeg2, 1, bad);
         }},
        {"random bytes", [&](TagList& t) { BitmapJpeg(t, tag::DefineBitsJpeg2, 1, Bytes(300, 0xA7)); }},
        {"alpha offset past the end",
         [&](TagList& t) { t.Tag(tag::DefineBitsJpeg3, ByteWriter().U16(1).U32(1u << 30).Append(jpeg).Data(), TagForm::Long); }},
        {"deblocking form cut after its offset",
         [&](TagList& t) { t.Tag(tag::DefineBitsJpeg4, ByteWriter().U16(1).U32(0).U8(1).Data()); }},
        {"lossless claiming 65535 x 65535", lossless(65535, 65535, Deflate(Bytes(64, 0xFF)))},
        {"lossless with broken zlib", lossless(kSide, kSide, Bytes{0x78, 0x9C, 0xFF, 0xFF, 0x00, 0x12})},
        {"lossless with too few pixels", lossless(kSide, kSide, Deflate(Bytes(kSide * 4, 0xFF)))},
        {"lossless of an unknown format",
         [](TagList& t) { t.Tag(tag::DefineBitsLossless, ByteWriter().U16(1).U8(9).U16(4).U16(4).Data()); }},
        {"tag of two bytes", [](TagList& t) { t.Tag(tag::DefineBitsJpeg3, Bytes{1, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = LoadMovie(Holding(c.define));
        // Each bad tag must leave no bitmap 1. The movie must still tick and render, with the
        // stage showing at the centre pixel.
        EXPECT_EQ(def->FindBitmap(1), nullptr);
        movie::Movie m(def);
        m.Tick();
        const auto image = movie::RenderFrame(def, 0, kSide, kSide, render::Quality::High);
        EXPECT_EQ(image.Row(8)[8], 0xFFFFFFFFu);  // the white stage
    }

    // A damaged alpha plane leaves the picture whole and opaque.
    Bytes cutAlpha = Deflate(AlphaPlane());
    // Halving the deflated stream cuts the zlib data, so the alpha plane cannot be inflated.
    cutAlpha.resize(cutAlpha.size() / 2);
    auto def = LoadMovie(Holding([&](TagList& t) {
        // The offset is the JPEG's exact size, so the cut alpha stream follows it directly.
        t.Tag(tag::DefineBitsJpeg3, ByteWriter().U16(1).U32(static_cast<uint32_t>(jpeg.size())).Append(jpeg).Append(cutAlpha).Data(),
              TagForm::Long);
    }));
    ASSERT_NE(def->FindBitmap(1), nullptr);
    // Pixel (12, 12) is in the lower half, where the plane would have given 0x40. Alpha 255 shows
    // the plane was ignored rather than partly applied.
    EXPECT_EQ(def->FindBitmap(1)->Row(12)[12] >> 24, 255u);
}

}  // namespace
}  // namespace qb::test
