// The notation of a command section drawn with the icon strip. The first byte
// picks 2P mirroring, full-width folding and the display density; the rest is
// the section's UTF-8 text.
#include "FuzzSupport.h"

#include "unitCommandViewer/CommandRenderer.h"

#include <QGuiApplication>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::quiet();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is drawn with the system's fonts, which need a GUI application.
    new QGuiApplication(*argc, *argv);
    CommandRenderer::iconStrip();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const double densities[] = {96, 120, 144, 192};
    CommandRenderer::Options options;
    options.mirror = data[0] & 1;
    options.zenToHan = data[0] & 2;
    options.dpi = densities[(data[0] >> 2) & 3];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QImage bitmap;
    CommandRenderer::RenderCommandText(bitmap, text, options);
    return 0;
}
