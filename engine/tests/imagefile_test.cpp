// Image file writers and streaming readers: round trips, format details and refusals.
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/imagesize.h"
#include "engine/imagefile/rowconvert.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// A size mismatch starts at 256, more than two bytes can differ by, so it fails any tolerance a
// test would set for byte values.
int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Averaging lets single samples stray at sharp edges, as lossy JPEG does, while a wrong row still
// fails. Empty or unequal rows give 256 rather than a division by zero or a partial comparison.
double mean_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 256;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Drops the alpha channel of a pattern row (writers of 3-channel kinds do that).
std::vector<uint8_t> without_alpha(const std::vector<uint8_t>& row, int bytes_per_sample)
{
    // Expects whole four-channel pixels: with 2 bytes per sample it steps 8 bytes and keeps the
    // first 6.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < row.size(); i += 4 * size_t(bytes_per_sample))
        out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + 3 * size_t(bytes_per_sample)));
    return out;
}

// One file to write and read back. The name picks the kind through its extension, and read differs
// from written where the kind drops alpha.
struct RoundTrip {
    const char* name;
    ColorFormat written;
    ColorFormat read;
    // Cast to TiffCompression; 0 stands in the rows whose kind is not TIFF.
    int tiff_compression;
    // Largest allowed mean difference per row; 0 asks for identical bytes.
    int tolerance;  // lossy JPEG
};

TEST(ImageFileRoundTrip, EveryWriterReaderPairAndColorFormat)
{
    const RoundTrip cases[] = {
        {"gray.jpg", color_gray8, color_gray8, 0, 4},      {"rgb.JPG", color_rgb8, color_rgb8, 0, 20},
        {"gray.tif", color_gray8, color_gray8, 1, 0},      {"rgb.tif", color_rgb8, color_rgb8, 2, 0},
        {"rgba.tiff", color_rgba8, color_rgba8, 3, 0},     {"rgb16.tif", color_rgb16, color_rgb16, 2, 0},
        {"rgba16.tif", color_rgba16, color_rgba16, 3, 0},  {"rgbjpeg.tif", color_rgb8, color_rgb8, 4, 20},
        {"rgb.btf", color_rgb8, color_rgb8, 2, 0},         {"rgba16.tf8", color_rgba16, color_rgba16, 1, 0},
        {"rgb16.bigtiff", color_rgb16, color_rgb16, 3, 0}, {"rgb.psd", color_rgb8, color_rgb8, 0, 0},
        {"rgba.psd", color_rgba8, color_rgb8, 0, 0},       {"rgb16.psb", color_rgb16, color_rgb16, 0, 0},
        {"rgba16.psb", color_rgba16, color_rgb16, 0, 0},   {"rgb.trw", color_rgb8, color_rgb8, 0, 0},
        {"rgba.trw", color_rgba8, color_rgba8, 0, 0},      {"rgb16.trw", color_rgb16, color_rgb16, 0, 0},
        {"rgba16.trw", color_rgba16, color_rgba16, 0, 0},
    };
    TempDir dir;
    const int w = 37, h = 21;  // odd sizes: partial JPEG blocks and LZW strips
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFileOptions o;
        o.tiff_compression = TiffCompression(c.tiff_compression);
        o.jpeg_quality = 95;
        ASSERT_TRUE(write_pattern(dir / c.name, w, h, c.written, &o));
        // Opened directly rather than through read_all_rows, so that the header fields can be
        // checked and a read past the last row tried.
        ImageFile* f = open_image_file(dir / c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->width, w);
        EXPECT_EQ(f->height, h);
        EXPECT_EQ(f->color_format, c.read);
        std::vector<uint8_t> row(f->row_bytes);
        for (int y = 0; y < h; ++y) {
            ASSERT_TRUE(read_image_line(f, row.data()));
            std::vector<uint8_t> want = pattern_row(c.written, w, y);
            // color_rgba16 is the only 16-bit format in the table whose alpha is dropped, so
            // testing for it alone is enough.
            int bytes = c.written == color_rgba16 ? 2 : 1;
            if (c.read != c.written) want = without_alpha(want, bytes);
            if (c.tolerance == 0)
                ASSERT_EQ(row, want) << "row " << y;
            else
                ASSERT_LE(mean_difference(row, want), c.tolerance) << "row " << y;  // lossy JPEG
        }
        EXPECT_FALSE(read_image_line(f, row.data())) << "no row past the end";
        EXPECT_TRUE(close_image_file(f));
    }
}

TEST(ImageFileWriter, SixteenBitRowsToJpegKeepTheirHighBytes)
{
    TempDir dir;
    ImageFile* f = create_image_file(dir / "n.jpeg", kind_by_extension, 16, 8, color_rgb16);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->narrow16);
    // The low byte 0xFF is far from the high byte, so taking the wrong half of each word would
    // miss by 127, well outside the tolerance of 1 below.
    std::vector<uint16_t> row(16 * 3, uint16_t(0x80FF));  // high byte 0x80
    for (int y = 0; y < 8; ++y) {
        // Each call gets a fresh copy, so the test does not depend on write_image_line leaving the
        // caller's buffer unchanged.
        std::vector<uint16_t> copy = row;
        ASSERT_TRUE(write_image_line(f, copy.data()));
    }
    ASSERT_TRUE(close_image_file(f));
    auto rows = read_all_rows(dir / "n.jpeg");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_LE(max_difference(rows[3], std::vector<uint8_t>(48, 0x80)), 1);
}

TEST(ImageFileWriter, RefusesUnknownKindsAndFormats)
{
    TempDir dir;
    // The refusals in turn: an unknown extension, no extension, alpha in a JPEG, gray in a PSD and
    // in a TRW, a zero width, and a folder that does not exist. The writer reports each with a
    // null pointer and does not create the folder.
    EXPECT_EQ(create_image_file(dir / "a.png", kind_by_extension, 4, 4, color_rgb8), nullptr);
    EXPECT_EQ(create_image_file(dir / "noext", kind_by_extension, 4, 4, color_rgb8), nullptr);
    EXPECT_EQ(create_image_file(dir / "a.jpg", kind_by_extension, 4, 4, color_rgba8), nullptr);
    EXPECT_EQ(create_image_file(dir / "a.psd", kind_by_extension, 4, 4, color_gray8), nullptr);
    EXPECT_EQ(create_image_file(dir / "a.trw", kind_by_extension, 4, 4, color_gray8), nullptr);
    EXPECT_EQ(create_image_file(dir / "a.tif", kind_by_extension, 0, 4, color_rgb8), nullptr);
    EXPECT_EQ(create_image_file(dir / "missing/a.jpg", kind_by_extension, 4, 4, color_rgb8), nullptr);
    EXPECT_EQ(image_kind_of_path("x.y/z.TIFF"), kind_tiff);
    // The dot belongs to the folder, so the path has no extension and the kind is 0.
    EXPECT_EQ(image_kind_of_path("x.jpg/z"), 0);
    // ".bigtiff" names a written file only; the tools never took it as an input.
    EXPECT_EQ(image_kind_of_path("x.BigTIFF"), kind_bigtiff);
    EXPECT_FALSE(is_input_image_path("x.bigtiff"));
    EXPECT_TRUE(is_input_image_path("a.b/x.JPEG"));
    EXPECT_FALSE(is_input_image_path("x.jpg/z"));
    ImageFile* f = create_image_file(dir / "a.trw", kind_tiff, 4, 4, color_rgb8);
    ASSERT_NE(f, nullptr) << "an explicit kind wins over the extension";
    EXPECT_EQ(f->kind, kind_tiff);
    // None of the 4 rows was written, so the close must return false.
    EXPECT_FALSE(close_image_file(f)) << "an image closed before its last row is reported";
}

TEST(ImageFileWriter, FlatLayeredHeaderSizesAndPlanePositions)
{
    TempDir dir;
    for (const char* name : {"a.psd", "a.psb"}) {
        bool psb = std::string(name) == "a.psb";
        ASSERT_TRUE(write_pattern(dir / name, 5, 2, color_rgba8));
        std::string bytes = read_file(dir / name);
        // The fixed header takes 26 bytes, the empty colour mode and resource sections 4 each, the
        // layer section length 4 and the compression word 2, which makes 40. A PSB has an 8-byte
        // layer length, hence 44.
        size_t header = psb ? 44 : 40;
        ASSERT_EQ(bytes.size(), header + 3 * 2 * 5);
        // The version is a big-endian word after the signature, so its high byte is the fifth
        // character and its low byte the sixth.
        EXPECT_EQ(bytes.substr(0, 6), std::string("8BPS\0", 5) + char(psb ? 2 : 1));
        EXPECT_EQ(bytes[13], 3) << "three channels";
        std::vector<uint8_t> row1 = pattern_row(color_rgba8, 5, 1);
        EXPECT_EQ(uint8_t(bytes[header]), pattern_row(color_rgba8, 5, 0)[0]) << "R plane first";
        // Each plane has 10 bytes, so the offset 2 * 10 + 5 + 4 = 29 is the last of the 30 data
        // bytes. In the interleaved source the same sample is pixel 4, channel 2.
        EXPECT_EQ(uint8_t(bytes[header + 2 * 10 + 5 + 4]), row1[4 * 4 + 2]) << "B plane, row 1, last pixel";
    }
}

TEST(ImageFileWriter, JpegSettings)
{
    TempDir dir;
    ImageFileOptions zero;
    zero.jpeg_quality = 0;
    zero.jpeg_optimize = false;
    ImageFileOptions q85 = zero;
    q85.jpeg_quality = 85;
    ASSERT_TRUE(write_pattern(dir / "zero.jpg", 64, 32, color_rgb8, &zero));
    ASSERT_TRUE(write_pattern(dir / "q85.jpg", 64, 32, color_rgb8, &q85));
    ASSERT_TRUE(write_pattern(dir / "none.jpg", 64, 32, color_rgb8, nullptr));
    // Whole files are compared, so each setting that reaches the encoder has to match, not just
    // the decoded pixels.
    EXPECT_EQ(read_file(dir / "zero.jpg"), read_file(dir / "q85.jpg")) << "quality 0 means 85";
    EXPECT_EQ(read_file(dir / "none.jpg"), read_file(dir / "q85.jpg")) << "no options: q85, 2x2, not optimized";

    ImageFileOptions o;
    o.jpeg_sampling_h = 4;
    o.jpeg_sampling_v = 2;
    o.xdpi = 300;
    // Differs from xdpi so that swapped values would be seen.
    o.ydpi = 150;
    o.jpeg_progressive = true;
    ASSERT_TRUE(write_pattern(dir / "s.jpg", 64, 32, color_rgb8, &o));
    ImageFileOptions back;
    // Cleared so that the values checked below must have come from the file and not from the
    // defaults.
    back.jpeg_sampling_h = back.jpeg_sampling_v = 0;
    ASSERT_EQ(read_all_rows(dir / "s.jpg", &back).size(), 32u);
    EXPECT_EQ(back.jpeg_sampling_h, 4);
    EXPECT_EQ(back.jpeg_sampling_v, 2);
    EXPECT_EQ(back.xdpi, 300);
    EXPECT_EQ(back.ydpi, 150);
}

// Reads the tag through libtiff, not the engine's reader. The text belongs to the open TIFF, so it
// is copied before TIFFClose. A file that cannot be opened and a missing tag both give an empty
// string.
std::string tiff_tag_text(const std::string& path, uint32_t tag)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    const char* text = nullptr;
    std::string out = t && TIFFGetField(t, tag, &text) && text ? text : "";
    if (t) TIFFClose(t);
    return out;
}

uint32_t tiff_tag_u32(const std::string& path, uint32_t tag)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    // TIFFGetField writes through a pointer of the tag's own type: rows per strip is 32 bits wide,
    // while the compression tag, like the other tags meant for this helper, is 16. A new tag of
    // another width needs its own branch. A missing tag gives 0.
    if (tag == TIFFTAG_ROWSPERSTRIP)
        TIFFGetField(t, tag, &v32);
    else if (TIFFGetField(t, tag, &v16))
        v32 = v16;
    TIFFClose(t);
    return v32;
}

TEST(ImageFileWriter, TiffTagsCompressionAndDescriptionMarker)
{
    TempDir dir;
    const struct {
        int code;
        uint32_t tag;
    } compressions[] = {{1, COMPRESSION_NONE},
                        {2, COMPRESSION_LZW},
                        {3, COMPRESSION_DEFLATE},
                        {4, COMPRESSION_JPEG},
                        {0, COMPRESSION_LZW}};
    // Code 0 is the unset choice and must give LZW, so it reads back as 2 below. Deflate level and
    // JPEG quality are 0 too, and the files must still be readable.
    for (auto c : compressions) {
        ImageFileOptions o;
        o.tiff_compression = TiffCompression(c.code);
        o.deflate_level = 0;
        o.jpeg_quality = 0;
        std::string path = dir / ("c" + std::to_string(c.code) + ".tif");
        ASSERT_TRUE(write_pattern(path, 40, 30, color_rgb8, &o));
        EXPECT_EQ(tiff_tag_u32(path, TIFFTAG_COMPRESSION), c.tag);
        ImageFileOptions back;
        // Starts as unknown so that the match below proves that the reader filled it in.
        back.tiff_compression = tiff_compression_unknown;
        EXPECT_EQ(read_all_rows(path, &back).size(), 30u);
        EXPECT_EQ(back.tiff_compression, c.code == 0 ? 2 : c.code);
        if (c.code == 4) {
            // JPEG works in blocks of 8 rows, so a strip has to hold a multiple of 8.
            EXPECT_EQ(tiff_tag_u32(path, TIFFTAG_ROWSPERSTRIP) % 8, 0u);
        }
    }
    ImageFileOptions o;
    o.description = "spheon;spheretocube;spheresize=4000x2000;cubesize=1273;";
    o.xdpi = 200;
    o.ydpi = 0;  // out of range: both become 72
    ASSERT_TRUE(write_pattern(dir / "d.tif", 8, 8, color_rgb8, &o));
    ImageFileOptions back;
    ASSERT_EQ(read_all_rows(dir / "d.tif", &back).size(), 8u);
    EXPECT_EQ(back.description, o.description);
    EXPECT_EQ(back.xdpi, 72);
    o.description = "made by someone else";
    ASSERT_TRUE(write_pattern(dir / "e.tif", 8, 8, color_rgb8, &o));
    // A free-form description is not stored. The tag is looked up with libtiff so that the check
    // sees the file itself and not what the engine's reader chooses to pass on.
    EXPECT_EQ(tiff_tag_text(dir / "e.tif", TIFFTAG_IMAGEDESCRIPTION), "");
}

TEST(ImageFileReader, PicksTheReaderByLeadingBytesNotByName)
{
    TempDir dir;
    ASSERT_TRUE(write_pattern(dir / "real.tif", 9, 4, color_rgb8));
    // TIFF bytes under a JPEG name: going by the extension would send them to the wrong reader.
    write_file(dir / "fake.jpg", read_file(dir / "real.tif"));
    ImageFile* f = open_image_file(dir / "fake.jpg");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, kind_tiff);
    close_image_file(f);
    EXPECT_EQ(read_all_rows(dir / "fake.jpg")[3], pattern_row(color_rgb8, 9, 3));
}

TEST(ImageFileReader, JpegWithoutEndMarkerIsReadToTheEnd)
{
    TempDir dir;
    ASSERT_TRUE(write_pattern(dir / "full.jpg", 64, 64, color_rgb8));
    std::string bytes = read_file(dir / "full.jpg");
    // The last two bytes of a JPEG are its end marker, so the picture data itself stays complete.
    write_file(dir / "noeoi.jpg", bytes.substr(0, bytes.size() - 2));
    write_file(dir / "cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
    // What was read is used, and the reader says that the file was damaged.
    last_image_damage();
    // A whole file comes first, to show that a good read leaves damage_none.
    EXPECT_EQ(read_all_rows(dir / "full.jpg").size(), 64u);
    EXPECT_EQ(last_image_damage(), damage_none);
    // C++ does not fix which of the two reads runs first, so the damage noted for noeoi.jpg has to
    // survive a following read of the good file for the next check to hold.
    EXPECT_EQ(read_all_rows(dir / "noeoi.jpg"), read_all_rows(dir / "full.jpg"));
    EXPECT_EQ(last_image_damage(), damage_cut_short);
    EXPECT_EQ(read_all_rows(dir / "cut.jpg").size(), 64u) << "missing data is filled in by the library";
    EXPECT_EQ(last_image_damage(), damage_cut_short);
}

TEST(ImageFileReader, CmykJpegIsUnsupportedWhenStreamed)
{
    TempDir dir;
    const uint8_t cmyk[4] = {200, 100, 50, 250};
    write_cmyk_jpeg(dir / "cmyk.jpg", 16, 16, cmyk);
    ImageFile* f = open_image_file(dir / "cmyk.jpg");
    ASSERT_NE(f, nullptr);
    // Unlike the refused files, this one opens and gives its size; the format tells the caller
    // that no rows can be read.
    EXPECT_EQ(f->color_format, color_unsupported);
    std::vector<uint8_t> row(16 * 4);
    EXPECT_FALSE(read_image_line(f, row.data()));
    // For a reader, closing before any row was read is no failure, unlike for a writer.
    EXPECT_TRUE(close_image_file(f));
}

// Byte i is i * 11 + 3, cut to 8 bits; 11 is odd, so values repeat only after 256 bytes. The bytes
// do not depend on the layout, so two documents of different channel counts share their first
// planes.
std::vector<uint8_t> planes_of(int channels, int depth, int width, int height)
{
    std::vector<uint8_t> planes(size_t(channels) * height * width * depth / 8);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = uint8_t(i * 11 + 3);
    return planes;
}

TEST(ImageFileReader, FlatLayeredDocuments)
{
    TempDir dir;
    // 16-bit RGB, PackBits: host-order words, channels interleaved.
    std::vector<uint8_t> p16 = planes_of(3, 16, 3, 2);
    // Three channels of 16 bits in mode 3 (RGB), 3 x 2 pixels, rows packed with PackBits.
    write_file(dir / "rgb16.psd", psd_document(1, 3, 16, 3, 3, 2, p16, 1));
    ImageFile* f = open_image_file(dir / "rgb16.psd");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->color_format, color_rgb16);
    EXPECT_EQ(f->kind, kind_psd);
    std::vector<uint16_t> row(9);
    ASSERT_TRUE(read_image_line(f, row.data()));
    // Overwrites the first row, so the buffer now holds row 1.
    ASSERT_TRUE(read_image_line(f, row.data()));
    // Row 1, pixel 2, channel 1 (green): plane 1 starts at 2 rows * 6 bytes.
    size_t g = 1 * 12 + 1 * 6 + 2 * 2;
    // The file stores the high byte first. Here g is 22, with bytes 245 and 0, so the word must be
    // 62720 on any host.
    EXPECT_EQ(row[2 * 3 + 1], uint16_t(p16[g] << 8 | p16[g + 1]));
    close_image_file(f);

    // 4 channels, 8-bit, raw: RGBA; PSB version 2.
    std::vector<uint8_t> p8 = planes_of(4, 8, 5, 3);
    write_file(dir / "rgba.psb", psd_document(2, 4, 8, 3, 5, 3, p8, 0));
    auto rows = read_all_rows(dir / "rgba.psb");
    ASSERT_EQ(rows.size(), 3u);
    // Channel 3 of the last pixel is the last of the 60 plane bytes: 45 + 10 + 4 = 59.
    EXPECT_EQ(rows[2][4 * 4 + 3], p8[3 * 15 + 2 * 5 + 4]);

    // Gray (with an extra channel): the first channel only.
    write_file(dir / "gray.psd", psd_document(1, 2, 8, 1, 5, 3, planes_of(2, 8, 5, 3), 1));
    rows = read_all_rows(dir / "gray.psd");
    ASSERT_EQ(rows.size(), 3u);
    // p8 can serve as the expected data because planes_of begins with the same bytes for 2
    // channels as for 4; bytes 5 to 9 are row 1 of the first plane.
    EXPECT_EQ(rows[1], std::vector<uint8_t>(p8.begin() + 5, p8.begin() + 10));
}

TEST(ImageFileReader, PackBitsRowThatEndsEarlyIsPaddedWithZeros)
{
    TempDir dir;
    std::vector<uint8_t> planes(3 * 1 * 8, 0x11);
    std::string doc = psd_document(1, 3, 8, 3, 8, 1, planes, 1);
    // Row of the first channel: 2-byte repeat run for 8 bytes; make it repeat only 3 times.
    size_t run = doc.size() - 3 * 2;
    // Each of the three constant rows packs to 2 bytes, so the first one starts 6 bytes before the
    // end. This confirms the place before it is changed.
    ASSERT_EQ(uint8_t(doc[run]), 257 - 8);
    // The run now yields 3 bytes instead of 8, while the length table still rightly says 2 packed
    // bytes.
    doc[run] = char(257 - 3);
    write_file(dir / "short.psd", doc);
    auto rows = read_all_rows(dir / "short.psd");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], 0x11);
    EXPECT_EQ(rows[0][2 * 3], 0x11);
    // The output is interleaved, so the first channel of pixel 3 is at 3 * 3. It is the first
    // sample that the short run no longer covers.
    EXPECT_EQ(rows[0][3 * 3], 0x00);
    EXPECT_EQ(rows[0][7 * 3 + 1], 0x11) << "the other channels are whole";
}

TEST(ImageFileReader, LayeredDocumentIsRefusedWithItsReason)
{
    TempDir dir;
    write_file(dir / "layers.psd", psd_document(1, 3, 8, 3, 4, 4, planes_of(3, 8, 4, 4), 0, 1));
    write_file(dir / "flat.psd", psd_document(1, 3, 8, 3, 4, 4, planes_of(3, 8, 4, 4), 0, 0));
    // Takes any text left by an earlier test, so that the message below belongs to this file.
    last_image_error();
    EXPECT_EQ(open_image_file(dir / "layers.psd"), nullptr);
    EXPECT_EQ(last_image_error(), "only flatten psd/psb files are supported");
    EXPECT_EQ(last_image_error(), "") << "taking the text clears it";
    // flat.psd differs from layers.psd only in its layer section, which ties the refusal to the
    // layers.
    EXPECT_EQ(read_all_rows(dir / "flat.psd").size(), 4u);
}

TEST(ImageFileReader, BadFilesFailCleanly)
{
    TempDir dir;
    ASSERT_TRUE(write_pattern(dir / "ok.tif", 8, 8, color_rgb8));
    ASSERT_TRUE(write_pattern(dir / "ok.trw", 8, 8, color_rgb16));
    std::string tif = read_file(dir / "ok.tif"), trw = read_file(dir / "ok.trw");
    std::string psd = psd_document(1, 3, 8, 3, 8, 8, planes_of(3, 8, 8, 8), 0);
    // 300000 x 300000 x 64 channels: the header must not make the reader allocate for it.
    std::string huge_raw = psd_document(2, 64, 8, 3, 300000, 300000, {}, 0) + std::string(1000, '\0');
    std::string huge = huge_raw;
    // The compression word sits just before the 1000 zero bytes, so this sets its low byte to 1.
    // The table would then need 64 * 300000 * 4 = 76800000 bytes, far more than the file has.
    huge[huge.size() - 1001] = 1;  // PackBits: the row-length table cannot fit the file
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.jpg", ""},
        {"short.jpg", "\xFF\xD8"},
        {"text.tif", "hello, this is not an image"},
        {"header.tif", tif.substr(0, 8)},
        {"nodir.tif", tif.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F", 4)},
        {"cut.trw", trw.substr(0, trw.size() - 1)},
        {"zero.trw", std::string("TRW\x01", 4) + std::string(16, '\0')},
        {"bits.trw", trw.substr(0, 15) + '\x0C' + trw.substr(16)},
        {"cut.psd", psd.substr(0, psd.size() - 1)},
        {"header.psd", psd.substr(0, 30)},
        {"huge.psb", huge},
        {"hugeraw.psb", huge_raw},
        {"v3.psd", psd.substr(0, 5) + '\x03' + psd.substr(6)},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.bytes);
        // The full reader and the size reader are both tried, since a caller may use either one
        // first on a bad file.
        EXPECT_EQ(open_image_file(dir / c.name), nullptr) << c.name;
        int w = 1, h = 1;
        EXPECT_FALSE(read_image_size(dir / c.name, w, h)) << c.name;
    }
    EXPECT_EQ(open_image_file(dir / "missing.jpg"), nullptr);
}

TEST(ImageFileReader, TiffLayoutsWithoutAReaderAreRefused)
{
    TempDir dir;
    const struct {
        int photometric, bits, samples, planar;
    } cases[] = {{PHOTOMETRIC_MINISBLACK, 16, 1, 1}, {PHOTOMETRIC_MINISBLACK, 32, 1, 1},
                 {PHOTOMETRIC_PALETTE, 8, 1, 1},     {PHOTOMETRIC_RGB, 8, 3, 2},
                 {PHOTOMETRIC_RGB, 32, 3, 1},        {PHOTOMETRIC_SEPARATED, 8, 4, 1}};
    // Each case overwrites the same file, and each differs from a readable layout in one respect:
    // sample depth, palette, separate planes or CMYK.
    for (const auto& c : cases) {
        write_odd_tiff(dir / "odd.tif", c.photometric, c.bits, c.samples, c.planar);
        EXPECT_EQ(open_image_file(dir / "odd.tif"), nullptr) << c.photometric << "/" << c.bits << "/" << c.samples;
    }
}

TEST(ImageFileReader, TiledTiffStreamsRowByRow)
{
    TempDir dir;
    write_tiled_tiff(dir / "tiled.tif", 70, 50, 32, color_rgb16);
    auto rows = read_all_rows(dir / "tiled.tif");
    ASSERT_EQ(rows.size(), 50u);
    // Rows 0 and 31 are the edges of the upper row of tiles, 32 starts the lower one, and 49 is
    // the last image row, in tiles filled for only 18 rows. Width 70 also leaves the third tile of
    // each row partly filled.
    for (int y : {0, 31, 32, 49}) EXPECT_EQ(rows[size_t(y)], pattern_row(color_rgb16, 70, y)) << y;
}

TEST(ImageSize, ReadsHeadersOfEveryFormat)
{
    TempDir dir;
    ImageFileOptions progressive;
    // A progressive JPEG carries its size in a different frame marker from a baseline one, so the
    // size reader must know both.
    progressive.jpeg_progressive = true;
    ASSERT_TRUE(write_pattern(dir / "a.jpg", 33, 17, color_rgb8, &progressive));
    ASSERT_TRUE(write_pattern(dir / "a.tif", 34, 18, color_gray8));
    ASSERT_TRUE(write_pattern(dir / "a.btf", 35, 19, color_rgb8));
    ASSERT_TRUE(write_pattern(dir / "a.psb", 36, 20, color_rgb16));
    ASSERT_TRUE(write_pattern(dir / "a.trw", 37, 21, color_rgba8));
    // In a TIFFOpen mode the b asks for big-endian byte order, not for binary mode.
    TIFF* t = TIFFOpen((dir / "be.tif").c_str(), "wb");  // big-endian, SHORT size tags
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 38u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 22u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    std::vector<uint8_t> row(38);
    for (uint32_t y = 0; y < 22; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
    // No two files have the same size, so a result left over from another file cannot pass.
    const struct {
        const char* name;
        int w, h;
    } cases[] = {{"a.jpg", 33, 17}, {"a.tif", 34, 18}, {"a.btf", 35, 19},
                 {"a.psb", 36, 20}, {"a.trw", 37, 21}, {"be.tif", 38, 22}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_TRUE(read_image_size(dir / c.name, w, h)) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
    // Nonzero at the start, so that the 0 below shows that a failed read resets the size.
    int w = 5, h = 5;
    EXPECT_FALSE(read_image_size(dir / "missing.jpg", w, h));
    EXPECT_EQ(w, 0);
    write_file(dir / "layers.psd", psd_document(1, 3, 8, 3, 4, 4, planes_of(3, 8, 4, 4), 0, 2));
    // The size reader refuses layers with the same message as open_image_file, although the size
    // itself stands in the header.
    EXPECT_FALSE(read_image_size(dir / "layers.psd", w, h));
    EXPECT_EQ(last_image_error(), "only flatten psd/psb files are supported");
}

}  // namespace

TEST(RowConvert, RgbToBgraEveryLengthAndBothAlphas)
{
    // The vector path takes four pixels a step and leaves the tail to the byte loop.
    for (size_t n = 0; n <= 21; ++n) {
        std::vector<uint8_t> in(n * 3);
        for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + 11);
        // The 4 spare bytes hold a guard value that the last loop checks, so a vector store that
        // runs past the final pixel is caught.
        std::vector<uint8_t> zero(n * 4 + 4, 0xEE), opaque(n * 4 + 4, 0xEE);
        convert_rgb8_to_bgra<0>(in.data(), zero.data(), n);
        convert_rgb8_to_bgra<255>(in.data(), opaque.data(), n);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                // 2 - c swaps red and blue and leaves green in place.
                EXPECT_EQ(zero[i * 4 + size_t(c)], in[i * 3 + size_t(2 - c)]) << n << " " << i;
                EXPECT_EQ(opaque[i * 4 + size_t(c)], in[i * 3 + size_t(2 - c)]) << n << " " << i;
            }
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(zero[i * 4 + 3], 0) << n;
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(opaque[i * 4 + 3], 255) << n;
        for (size_t k = n * 4; k < zero.size(); ++k) EXPECT_EQ(zero[k], 0xEE) << "wrote past " << n;
    }
}
