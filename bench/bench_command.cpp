// The command viewer's costs: loading command.dat (a generated one of 5,000
// entries, about 20 MB, and a real one when KESTRELAN_COMMAND_DAT names it) against a bare read of the same
// file's lines, and rendering a 200-line section against the 16 ms of a frame.
#include "Common/TextFile.h"
#include "unitCommandViewer/CommandDat.h"
#include "unitCommandViewer/CommandRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The load check requires exactly this many entries from the generated file.
constexpr int kEntries = 5000;
// Seven rounds per file; the median is the fourth fastest.
constexpr int kRounds = 7;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Entries in the file's own shape: a comment block, an $info line with clones,
// three sections of move lines full of codes.
void generate(const QString &path)
{
    // Each move line has a name padded to a fixed column, then its codes, such as "_2" or "^E", as
    // command.dat writes them.
    static const char *const moves[] = {
        "Hadouken                               _2_3_6_+_P",
        "Shoryuken                              _6_2_3_+_P",
        "Tatsumaki Senpukyaku                   _2_1_4_+_K",
        "Spinning Bird Kick             (charge)_2_`_8_+_K",
        "Super Combo                  _2_3_6_2_3_6_+^E^F^G",
        "  Air Throw          (in the air, close)^-_^_6_+^G",
    };
    QByteArray out;
    // Each entry comes to about 4 KB, so 5,000 entries fill roughly 20 MB. Reserving 21 MB up
    // front keeps the appends from reallocating.
    out.reserve(21 * 1024 * 1024);
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "##############################################################\n# Game " + n
            + "                                  (C)1991 CAPCOM #\n"
              "##############################################################\n";
        // Each $info line names three sets, game<n>, game<n>a and game<n>j, so an entry serves a
        // parent and two clones.
        out += "$info=game" + n + ",game" + n + "a,game" + n + "j\n";
        for (int s = 0; s < 3; ++s) {
            out += "$cmd\n[Section " + QByteArray::number(s) + "]\n-----------------------------------------------\n";
            for (int l = 0; l < 25; ++l)
                out += QByteArray(moves[(i + s + l) % 6]) + '\n';
            out += "$end\n";
        }
        out += '\n';
    }
    QFile f(path);
    // A failed write is only reported here; the load check that follows then fails and ends the
    // run.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The floor: the file read and cut into lines, nothing kept.
qsizetype bareRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The whole file is decoded from UTF-8 once, and the lines are then cut as views, so no line
    // is copied.
    const QString text = QString::fromUtf8(f.readAll());
    qsizetype n = 0;
    // Only non-empty lines are counted; the count feeds the sink.
    for (QStringView line : TextFile::lineViews(text))
        n += line.size() > 0;
    return n;
}

bool compareLoad(const char *name, const QString &path, int entries)
{
    std::vector<double> bare, load;
    qsizetype sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        sink += bareRead(path);
        bare.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        CommandDat d;
        // A count of 0 or more must match exactly. The real file is passed -1 and only has to
        // yield at least one entry.
        if (!d.load(path) || (entries >= 0 ? d.entryCount() != entries : d.entryCount() == 0)) {
            std::fprintf(stderr, "%s did not load\n", name);
            return false;
        }
        load.push_back(t.nsecsElapsed() / 1e6);
    }
    const double b = median(bare), l = median(load);
    std::printf("%s: %.1f MB, bare line read %.1f ms, LoadCommandDat %.1f ms, ratio %.2fx (target: at most 3x) (sink %lld)\n",
                name, QFile(path).size() / 1048576.0, b, l, l / b, static_cast<long long>(sink));
    // Returns false when the load takes more than three times the bare read; main turns that into
    // exit code 2.
    return l / b <= 3.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering needs a QGuiApplication. The offscreen platform lets it run without a display,
    // unless the environment already chooses a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString generated = tmp.filePath("command.dat");
    generate(generated);
    bool ok = compareLoad("generated command.dat", generated, kEntries);
    const QString realDat = qEnvironmentVariable("KESTRELAN_COMMAND_DAT");
    // compareLoad is written first so it always runs, even when an earlier load already failed.
    if (!realDat.isEmpty() && QFile::exists(realDat))
        ok = compareLoad("real command.dat", realDat, -1) && ok;
    else
        std::printf("real command.dat: skipped (KESTRELAN_COMMAND_DAT names one)\n");

    // 200 lines with codes from the sections of a file (the real one when there is one).
    CommandDat source;
    source.load(!realDat.isEmpty() && QFile::exists(realDat) ? realDat : generated);
    QStringList lines;
    for (const QString &entry : source.commandList()) {
        for (const QString &text : CommandDat::splitSections(entry).texts) {
            for (const QString &line : CommandRenderer::SplitByDelimiter(QStringLiteral("\r\n"), text)) {
                // All sections are walked, but only the first 200 lines that hold a "_" or "^"
                // code are kept.
                if (lines.size() < 200 && (line.contains(u'_') || line.contains(u'^')))
                    lines << line;
            }
        }
    }
    // The lines are joined with CRLF, the same delimiter SplitByDelimiter cut them on.
    const QString section = lines.join(QStringLiteral("\r\n"));
    std::vector<double> renders;
    QImage bitmap;
    // The same bitmap is reused for all 31 rounds. The first round is also printed on its own,
    // since it can include one-time setup that the median hides.
    for (int round = 0; round < 31; ++round) {
        QElapsedTimer t;
        t.start();
        CommandRenderer::RenderCommandText(bitmap, section, CommandRenderer::Options{});
        renders.push_back(t.nsecsElapsed() / 1e6);
    }
    const double r = median(renders);
    std::printf("render of a %lld-line section (%dx%d): %.2f ms median of 31, first %.2f ms (target: under 16 ms)\n",
                static_cast<long long>(lines.size()), bitmap.width(), bitmap.height(), r, renders.front());
    // Only the median render is held to the 16 ms frame; the first render is printed for
    // information only.
    ok = ok && r < 16.0;
    return ok ? 0 : 2;
}
