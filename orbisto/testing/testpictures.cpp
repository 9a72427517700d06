/*
 * Draws a JPEG in memory, optionally splices in an EXIF block built with libexif, and writes the
 * bytes to disk, creating the folder first. exifBlock assembles the block entry by entry through
 * the small setters, and makeJpeg wraps it in a segment.
 */
#include "orbisto/testing/testpictures.h"

#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The content takes its own reference, so dropping ours leaves the entry alive until data is
// freed; the returned pointer is valid until then. The zeroed buffer is freed with the entry.
ExifEntry* addEntry(ExifData* data, ExifIfd ifd, int tag, ExifFormat format, unsigned long components)
{
    ExifEntry* e = exif_entry_new();
    e->tag = ExifTag(tag);
    e->format = format;
    e->components = components;
    e->size = components * exif_format_get_size(format);
    e->data = static_cast<unsigned char*>(calloc(e->size, 1));
    exif_content_add_entry(data->ifd[ifd], e);
    exif_entry_unref(e);
    return e;
}

void setRationals(ExifData* data, ExifIfd ifd, int tag, std::initializer_list<double> values)
{
    ExifEntry* e = addEntry(data, ifd, tag, EXIF_FORMAT_RATIONAL, values.size());
    unsigned long i = 0;
    for (double v : values) {
        // Values are kept to four decimals: 0.005 becomes 50/10000. A rational takes 8 bytes.
        const ExifRational r{ExifLong(std::lround(v * 10000)), 10000};
        exif_set_rational(e->data + 8 * i++, exif_data_get_byte_order(data), r);
    }
}

void setAscii(ExifData* data, ExifIfd ifd, int tag, const char* text)
{
    // The extra byte is the terminating zero, already there from calloc.
    ExifEntry* e = addEntry(data, ifd, tag, EXIF_FORMAT_ASCII, strlen(text) + 1);
    memcpy(e->data, text, strlen(text));
}

QByteArray exifBlock(const TestExif& x)
{
    ExifData* data = exif_data_new();
    // Stops libexif from adding or correcting tags to follow the specification.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Set before the entries, because setRationals asks data for the order while the ISO value is
    // written as Intel directly.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    if (x.dateTime) setAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, x.dateTime);
    if (x.exposure > 0) setRationals(data, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {x.exposure});
    if (x.fNumber > 0) setRationals(data, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {x.fNumber});
    if (x.iso > 0) {
        ExifEntry* e = addEntry(data, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, EXIF_FORMAT_SHORT, 1);
        exif_set_short(e->data, EXIF_BYTE_ORDER_INTEL, ExifShort(x.iso));
    }
    if (x.latRef) {
        setAscii(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, std::string(1, x.latRef).c_str());
        setRationals(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {x.lat[0], x.lat[1], x.lat[2]});
    }
    if (x.lonRef) {
        setAscii(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF, std::string(1, x.lonRef).c_str());
        setRationals(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE, {x.lon[0], x.lon[1], x.lon[2]});
    }
    unsigned char* buf = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &buf, &size);
    QByteArray block(reinterpret_cast<const char*>(buf), int(size));
    free(buf);
    exif_data_unref(data);
    return block;
}

}  // namespace

void makeJpeg(const std::string& path, int width, int height, const std::optional<TestExif>& exif)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x * 255 / width, y * 255 / height, (x / 16 + y / 16) % 2 * 200);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A failure returns from makeJpeg alone; no file is written and the calling test goes on.
    ASSERT_TRUE(image.save(&buffer, "JPEG", 90));
    if (exif) {
        // An APP1 segment right after the start-of-image marker.
        const QByteArray block = exifBlock(*exif);
        // The length counts its own two bytes but not the marker: a 300-byte block gives 302,
        // stored high byte first as 01 2E.
        const int length = int(block.size()) + 2;
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char(length >> 8)).append(char(length & 0xFF)).append(block);
        jpeg.insert(2, segment);
    }
    QDir().mkpath(QFileInfo(qs(path)).path());
    write_file(path, jpeg.toStdString());
}

// Gives an invalid QSize when the picture cannot be read.
QSize pictureSize(const std::string& path)
{
    return QImageReader(qs(path)).size();
}
