#pragma once

#include <QSize>
#include <QString>

#include <memory>

class QImage;
class QIODevice;

/// Writes a PNG row band by row band, so that a picture of any height is encoded without ever
/// being held whole. Rows come as RGB32 images of the picture's width, top band first; the
/// file is complete once finish() returns true.
class PngStreamWriter
{
public:
    PngStreamWriter();
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    /// Starts a picture of the given size on an open device; false (see errorString) on failure.
    bool begin(QIODevice* device, QSize size);
    /// Appends every row of the band; its width must be the picture's.
    bool writeRows(const QImage& band);
    /// Ends the picture; false when fewer rows came than the size holds or writing failed.
    bool finish();
    QString errorString() const { return m_error; }

private:
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
    QString m_error;
};
