/*
 * Encodes a picture through libpng straight onto a QIODevice, holding no more than the band being
 * written. begin() builds the libpng state and writes what precedes the rows, writeRows() appends
 * band after band, and finish() checks the row count before it ends the file. libpng leaves a
 * failing call by a long jump, so each of the three sets its own jump point before it writes; the
 * error text travels through Encoder::message into m_error, and Encoder::failed then refuses
 * further work.
 */
#include "app/pngstreamwriter.h"

#include <QIODevice>
#include <QImage>

#include <png.h>

#include <csetjmp>

struct PngStreamWriter::Encoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QIODevice* device = nullptr;
    QSize size;
    int rowsWritten = 0;
    bool failed = false;
    QString message;

    ~Encoder()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

namespace {

void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    // A short write counts as a failure; png_error jumps away and does not return here.
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file cannot be written");
}

// Does nothing, yet must be given: for a null callback libpng uses its own flush, which takes the
// io pointer for a C FILE.
void flushData(png_structp) {}

void reportError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<QString*>(png_get_error_ptr(png));
    *text = QString::fromLatin1(message);
    // An error callback must not return to libpng. The 1 makes setjmp return non-zero in the
    // method that set the jump point last.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

} // namespace

PngStreamWriter::PngStreamWriter() = default;
PngStreamWriter::~PngStreamWriter() = default;

bool PngStreamWriter::begin(QIODevice* device, QSize size)
{
    m_encoder = std::make_unique<Encoder>();
    Encoder& e = *m_encoder;
    e.device = device;
    e.size = size;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e.message, reportError, ignoreWarning);
    if (!e.png || !(e.info = png_create_info_struct(e.png))) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(e.png))) {
        e.failed = true;
        m_error = e.message;
        return false;
    }
    png_set_write_fn(e.png, device, writeData, flushData);
    // A drawing is mostly plain white: fast settings compress it nearly as well as slow ones.
    png_set_compression_level(e.png, 1);
    png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(e.png, e.info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(e.png, e.info);
    // RGB32 rows hold B, G, R and an unused byte in memory order on this byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(e.png);
    png_set_filler(e.png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(e.png, 0, PNG_FILLER_BEFORE);
#endif
    return true;
}

bool PngStreamWriter::writeRows(const QImage& band)
{
    if (!m_encoder || m_encoder->failed)
        return false;
    Encoder& e = *m_encoder;
    const QImage rows = band.format() == QImage::Format_RGB32 ? band : band.convertToFormat(QImage::Format_RGB32);
    // With a height of 600 and 590 rows written, a band of 10 rows fits and one of 11 is refused.
    if (rows.width() != e.size.width() || e.rowsWritten + rows.height() > e.size.height()) {
        m_error = QStringLiteral("a band does not fit the picture");
        e.failed = true;
        return false;
    }
    // The jump point set in begin() ended with that call, so it has to be set anew.
    if (setjmp(png_jmpbuf(e.png))) {
        e.failed = true;
        m_error = e.message;
        return false;
    }
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(e.png, const_cast<png_bytep>(rows.constScanLine(y)));
    e.rowsWritten += rows.height();
    return true;
}

bool PngStreamWriter::finish()
{
    if (!m_encoder || m_encoder->failed)
        return false;
    Encoder& e = *m_encoder;
    // The encoder is not marked as failed here, so the missing rows may still be appended before
    // another finish().
    if (e.rowsWritten != e.size.height()) {
        m_error = QStringLiteral("the picture is incomplete");
        return false;
    }
    if (setjmp(png_jmpbuf(e.png))) {
        e.failed = true;
        m_error = e.message;
        return false;
    }
    png_write_end(e.png, e.info);
    // Frees the libpng state; writeRows() and finish() then return false until the next begin().
    m_encoder.reset();
    return true;
}
