// Draws every picture that the program carries and writes them into one folder.
#include "glyphs.h"
#include "schematic.h"
#include "splash.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>

namespace {

// A quality of -1 leaves the writer's default for the format. On failure the writer's error goes
// to stderr and false is returned.
bool write(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "draw-pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

bool writeBytes(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    // Success needs all three steps: the file opened, every byte written and the flush done. A
    // short write counts as failure.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    std::fprintf(stderr, "draw-pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application, but no screen: draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With no argument, the folder is the one compiled in as DEFAULT_PICTURE_FOLDER.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : QStringLiteral(DEFAULT_PICTURE_FOLDER));
    // The folder is not created, so a missing one stops the run before anything is drawn.
    if (!folder.exists()) {
        std::fprintf(stderr, "draw-pictures: no folder %s\n", qPrintable(folder.path()));
        return EXIT_FAILURE;
    }
    // The JPEG quality is high because a line drawing shows every compression artefact.
    const int jpegQuality = 95;
    // The `&=` chain goes on after a failure. Every picture is still attempted, and any failure
    // makes the exit status a failure. Image1 has no signal and no threshold, Image3 adds the
    // threshold, and Image2 adds the signal.
    bool ok = write(drawSchematic({.signalOn = false, .outputToThreshold = false}),
                    folder.filePath("Image1.jpg"), "JPEG", jpegQuality);
    ok &= write(drawSchematic({.signalOn = false, .outputToThreshold = true}),
                folder.filePath("Image3.jpg"), "JPEG", jpegQuality);
    ok &= write(drawSchematic({.signalOn = true, .outputToThreshold = true}),
                folder.filePath("Image2.jpg"), "JPEG", jpegQuality);
    ok &= write(drawSplash(), folder.filePath("Hello.bmp"), "BMP");
    ok &= write(drawAppIcon(), folder.filePath("app_icon.png"), "PNG");
    // The sizes give app_icon_48.png, app_icon_64.png and app_icon_128.png.
    for (const int size : {48, 64, 128})
        ok &= write(drawLargeAppIcon(size),
                    folder.filePath(QStringLiteral("app_icon_%1.png").arg(size)), "PNG");
    // The vector icon arrives as SVG bytes, not an image, so it is written as it is.
    ok &= writeBytes(drawScalableAppIcon(), folder.filePath("app_icon.svg"));
    ok &= write(drawCopyGlyph(), folder.filePath("glyph_copy.png"), "PNG");
    ok &= write(drawSaveGlyph(), folder.filePath("glyph_save.png"), "PNG");
    ok &= write(drawMeasureGlyph(), folder.filePath("glyph_measure.png"), "PNG");
    ok &= write(drawExitGlyph(), folder.filePath("glyph_exit.png"), "PNG");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
