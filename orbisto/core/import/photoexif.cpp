/*
 * Turns the EXIF block of one picture into the texts of a PhotoExif. readPhotoExif loads the block
 * once through loadExif, then asks entry for each tag. entry checks format, count and byte size,
 * so rationalAt and asciiValue can read an entry's bytes without checks of their own. A tag that
 * fails the check leaves its field empty and does not stop the others. Entries belong to the
 * ExifData and are valid only while the owning pointer in readPhotoExif lives.
 */
#include "orbisto/core/import/photoexif.h"

#include "orbisto/core/project/scenetemplate.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <QFile>
#include <memory>

namespace {

struct ExifDataFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataFree>;

// The EXIF block of the file as it is: without the entries libexif would add to follow the
// standard (they would invent values the photo does not have).
ExifDataPtr loadExif(const QString& path)
{
    // The loader only cuts the block out of the file. The buffer it hands out stays its own, so it
    // is released after the data has been parsed, not before.
    ExifLoader* loader = exif_loader_new();
    if (!loader) return nullptr;
    exif_loader_write_file(loader, QFile::encodeName(path).constData());
    const unsigned char* buf = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader, &buf, &size);
    ExifDataPtr data;
    if (buf && size > 0) {
        data.reset(exif_data_new());
        if (data) {
            // Must be cleared before loading, because libexif adds the missing entries at the end
            // of exif_data_load_data.
            exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
            exif_data_load_data(data.get(), buf, size);
        }
    }
    exif_loader_unref(loader);
    return data;
}

// The entry when it holds at least count values of one of the two formats.
ExifEntry* entry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat a, ExifFormat b, unsigned long count)
{
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (!e || !e->data || (e->format != a && e->format != b) || e->components < count) return nullptr;
    // components is the count the entry declares, size the bytes it really holds. Three rationals
    // need 3 * 8 = 24 bytes.
    if (e->size < count * exif_format_get_size(e->format)) return nullptr;
    return e;
}

// The index-th rational of e as a double; 0 when its denominator is 0.
double rationalAt(ExifData* data, ExifEntry* e, unsigned long index)
{
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const unsigned char* p = e->data + index * exif_format_get_size(e->format);
    if (e->format == EXIF_FORMAT_SRATIONAL) {
        const ExifSRational r = exif_get_srational(p, order);
        return r.denominator == 0 ? 0.0 : double(r.numerator) / double(r.denominator);
    }
    const ExifRational r = exif_get_rational(p, order);
    return r.denominator == 0 ? 0.0 : double(r.numerator) / double(r.denominator);
}

QString asciiValue(ExifEntry* e)
{
    // The size counts the closing NUL, which trimmed() would leave in place: the two bytes "N\0"
    // become "N".
    return QString::fromLatin1(reinterpret_cast<const char*>(e->data), int(e->size)).remove(QChar(0)).trimmed();
}

// degrees, minutes, seconds and the hemisphere reference of a GPS coordinate.
QString gpsValue(ExifData* data, ExifTag valueTag, ExifTag refTag)
{
    ExifEntry* v = entry(data, EXIF_IFD_GPS, valueTag, EXIF_FORMAT_RATIONAL, EXIF_FORMAT_SRATIONAL, 3);
    if (!v) return {};
    ExifEntry* ref = entry(data, EXIF_IFD_GPS, refTag, EXIF_FORMAT_ASCII, EXIF_FORMAT_UNDEFINED, 1);
    const QString refText = ref ? asciiValue(ref).toUpper() : QString();
    const QChar hemisphere = refText.isEmpty() ? QChar() : refText.front();
    return formatGpsDegrees(rationalAt(data, v, 0), rationalAt(data, v, 1), rationalAt(data, v, 2), hemisphere);
}

}  // namespace

PhotoExif readPhotoExif(const QString& path)
{
    PhotoExif out;
    ExifDataPtr data = loadExif(path);
    if (!data) return out;
    ExifData* d = data.get();
    if (ExifEntry* e = entry(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_FORMAT_ASCII, EXIF_FORMAT_ASCII, 1))
        out.camerTime = asciiValue(e);
    if (ExifEntry* e = entry(d, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, EXIF_FORMAT_RATIONAL, EXIF_FORMAT_SRATIONAL, 1))
        out.shutter = formatShutter(rationalAt(d, e, 0));
    if (ExifEntry* e = entry(d, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, EXIF_FORMAT_RATIONAL, EXIF_FORMAT_SRATIONAL, 1))
        out.aperture = formatAperture(rationalAt(d, e, 0));
    if (ExifEntry* e = entry(d, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, EXIF_FORMAT_SHORT, EXIF_FORMAT_LONG, 1)) {
        const ExifByteOrder order = exif_data_get_byte_order(d);
        const long iso =
            e->format == EXIF_FORMAT_SHORT ? exif_get_short(e->data, order) : exif_get_long(e->data, order);
        // Where long has 64 bits, a LONG of 4000000000 is cut to 1073741824 here, so the cast to
        // int cannot overflow.
        out.iso = formatIso(int(qMin<long>(iso, 1 << 30)));
    }
    // libexif defines the GPS tags as plain numbers outside ExifTag, since they repeat values of
    // the interoperability tags; hence the casts. The GPS directory that gpsValue passes on tells
    // them apart.
    out.lat = gpsValue(d, ExifTag(EXIF_TAG_GPS_LATITUDE), ExifTag(EXIF_TAG_GPS_LATITUDE_REF));
    out.lon = gpsValue(d, ExifTag(EXIF_TAG_GPS_LONGITUDE), ExifTag(EXIF_TAG_GPS_LONGITUDE_REF));
    return out;
}
