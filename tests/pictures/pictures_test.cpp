// The committed pictures are what the window expects: the schematics decode with our libjpeg
// decoder at their size and density, the splash is a 24-bit bitmap, the icon and the glyphs
// keep to 16 colours; the larger icons and the scalable one are one smooth drawing.
#include "platform/jpeg_picture.h"

#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The file is read from the PICTURE_FOLDER directory. EXPECT rather than ASSERT lets the function
// return a value: a file that won't open is reported by name, and the checks on its bytes then
// fail as well.
QByteArray readPicture(const char* name) {
    QFile file(QStringLiteral(PICTURE_FOLDER "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Converting to ARGB32 first makes indexed and direct images count colours the same way, with
// alpha as part of each colour.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Counts pixels whose weighted grey level is below 96 of 255.
int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return count;
}

// This order is shared by all three schematic tests and names the pairs in their traces.
const char* const schematicNames[] = {"Image1.jpg", "Image3.jpg", "Image2.jpg"};

TEST(Schematics, DecodeAt680By242WithADensityOf96DotsPerInch) {
    for (const char* name : schematicNames) {
        SCOPED_TRACE(name);
        const QByteArray bytes = readPicture(name);
        const QImage image = platform::decodeJpeg(bytes);
        EXPECT_EQ(image.size(), QSize(680, 242));
        // The JFIF header comes first: APP0, "JFIF", version, units 1 (dots per inch), X, Y.
        ASSERT_GT(bytes.size(), 18);
        EXPECT_EQ(bytes.mid(0, 4), QByteArray("\xFF\xD8\xFF\xE0"));
        EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF", 5));
        EXPECT_EQ(bytes.at(13), 1);
        // JFIF stores both densities as big-endian 16-bit numbers.
        EXPECT_EQ(qFromBigEndian<quint16>(bytes.constData() + 14), 96);
        EXPECT_EQ(qFromBigEndian<quint16>(bytes.constData() + 16), 96);
    }
}

TEST(Schematics, AreBlackDrawingsOnWhite) {
    for (const char* name : schematicNames) {
        SCOPED_TRACE(name);
        const QImage image = platform::decodeJpeg(readPicture(name));
        const int total = image.width() * image.height();
        int white = 0;
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                white += qGray(p) > 230 ? 1 : 0;
                // A grey pixel has nearly equal channels. A margin of 40 lets JPEG noise through
                // while any real tint counts as coloured.
                coloured += qAbs(qRed(p) - qBlue(p)) > 40 || qAbs(qRed(p) - qGreen(p)) > 40;
            }
        }
        // For a 680 by 242 picture, 164560 pixels, this asks for more than 131648 white and more
        // than 4936 dark pixels.
        EXPECT_GT(white, total * 80 / 100);
        EXPECT_GT(darkPixels(image), total * 3 / 100); // a drawing, not a blank page
        EXPECT_EQ(coloured, 0);
    }
}

TEST(Schematics, DifferFromEachOther) {
    const QImage images[] = {platform::decodeJpeg(readPicture(schematicNames[0])),
                             platform::decodeJpeg(readPicture(schematicNames[1])),
                             platform::decodeJpeg(readPicture(schematicNames[2]))};
    // Visits each unordered pair once: (0,1), (0,2) and (1,2).
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            SCOPED_TRACE(std::string(schematicNames[a]) + " and " + schematicNames[b]);
            int different = 0;
            for (int y = 0; y < images[a].height(); ++y)
                for (int x = 0; x < images[a].width(); ++x)
                    different +=
                        qAbs(qGray(images[a].pixel(x, y)) - qGray(images[b].pixel(x, y))) > 128;
            EXPECT_GT(different, 20); // at least a switch blade's worth of pixels
        }
    }
}

TEST(Splash, IsA400By300BitmapOf24BitsPerPixelOnBlueWithYellowLettering) {
    const QByteArray bytes = readPicture("Hello.bmp");
    // 54 bytes cover the 14-byte file header and the 40-byte information header that the fields
    // below are read from.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 18), 400);
    // The height is compared by absolute value, because a negative height stores the rows top to
    // bottom.
    EXPECT_EQ(qAbs(qFromLittleEndian<qint32>(bytes.constData() + 22)), 300);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 30), 0u); // uncompressed

    const QImage image = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(image.size(), QSize(400, 300));
    const int total = image.width() * image.height();
    int blue = 0;
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            blue += qBlue(p) > 96 && qRed(p) < 64 && qGreen(p) < 64;
            yellow += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100;
        }
    }
    // For 400 by 300, 120000 pixels, this needs more than 72000 blue and more than 4800 yellow
    // pixels.
    EXPECT_GT(blue, total * 60 / 100);
    EXPECT_GT(yellow, total * 4 / 100);
}

TEST(Glyphs, Are16By16InAtMost16ColoursOnATransparentGround) {
    for (const char* name :
         {"glyph_copy.png", "glyph_save.png", "glyph_measure.png", "glyph_exit.png"}) {
        SCOPED_TRACE(name);
        const QImage image = QImage::fromData(readPicture(name), "PNG");
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_LE(image.colorCount(), 16);
        // All four corners must be fully transparent, not just one, so a glyph drawn to its edges
        // fails.
        for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        EXPECT_GE(distinctColours(image), 3); // a picture, not a blot
    }
}

TEST(AppIcon, Is32By32InAtMost16Colours) {
    const QImage image = QImage::fromData(readPicture("app_icon.png"), "PNG");
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 16);
    EXPECT_GE(distinctColours(image), 2);
}

// Software centres and desktops take the icon at these sizes: square, on a transparent ground
// (the corners), the navy tile filling the middle.
TEST(AppIcon, ComesAt48And64And128PixelsOnATransparentGround) {
    for (const int size : {48, 64, 128}) {
        SCOPED_TRACE(size);
        const QByteArray name = "app_icon_" + QByteArray::number(size) + ".png";
        const QImage image = QImage::fromData(readPicture(name.constData()), "PNG");
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
        // The probe point lies at the top middle: (64, 18) at 128 pixels, (32, 9) at 64 and (24,
        // 6) at 48. qRgb makes the expected colour opaque navy, so a translucent pixel there
        // fails.
        EXPECT_EQ(image.pixel(size / 2, size * 9 / 64), qRgb(0, 0, 128)); // inside the frame
        EXPECT_GE(distinctColours(image), 8); // drawn smooth, not in pixels
    }
}

// The scalable icon is the same drawing: rendered at 128 pixels it matches the PNG of that
// size but for the antialiasing of edges.
TEST(AppIcon, ScalableOneIsTheSameDrawing) {
    QSvgRenderer svg(readPicture("app_icon.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 128, 128));
    QImage rendered(128, 128, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared to transparent before the drawing goes
    // on.
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    // The painter is ended before pixels are read, so the rendering is finished.
    painter.end();
    const QImage png = QImage::fromData(readPicture("app_icon_128.png"), "PNG")
                           .convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = png.pixel(x, y);
            // A pixel counts as differing when any channel, alpha included, is off by more than
            // 64.
            differing += qAbs(qRed(a) - qRed(b)) > 64 || qAbs(qGreen(a) - qGreen(b)) > 64 ||
                         qAbs(qBlue(a) - qBlue(b)) > 64 || qAbs(qAlpha(a) - qAlpha(b)) > 64;
        }
    }
    // Fewer than 327 of the 16384 pixels may differ, which leaves room for edge antialiasing only.
    EXPECT_LT(differing, 128 * 128 / 50);
}

} // namespace
