// kestrelan-tool: the headless companion of Kestrelan for scripts and cabinets.
#include "Common/CatalogueFile.h"
#include "Common/ProgramFolder.h"
#include "Common/RecordDump.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kUsage = 64;

void writeOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

void writeErr(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.endsWith(u'\n'))
        text += u'\n';
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

void usage()
{
    writeErr(QStringLiteral("usage: kestrelan-tool [--dir DIR] info ZIP...\n"
                            "  info ZIP...   print every field of the named machines\n"
                            "  --dir DIR     use DIR as the program folder"));
}

struct Options {
    QString dir;
    QString command;
    QStringList args;
};

bool parseOptions(const QStringList &argv, Options &o)
{
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (a == QLatin1String("--dir")) {
            if (++i >= argv.size())
                return false;
            o.dir = argv[i];
        } else if (a.startsWith(QLatin1String("--dir="))) {
            o.dir = a.mid(6);
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.args.append(a);
        }
    }
    return !o.command.isEmpty();
}

// Loads the catalogue as the start sequence does; false (message on stderr) when it cannot.
bool loadCatalogue(const QString &dir, Catalogue &catalogue)
{
    const QString path = QDir(dir).filePath(CatalogueFile::fileName());
    if (!QFileInfo::exists(path)) {
        writeErr(QStringLiteral("データファイル「%1」がありません。").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    try {
        const int result = CatalogueFile::load(path, catalogue);
        if (result != CatalogueFile::Loaded) {
            writeErr(CatalogueFile::startupMessage(result));
            return false;
        }
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return false;
    }
    return true;
}

int runInfo(const Options &o)
{
    if (o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    Catalogue catalogue;
    if (!loadCatalogue(o.dir, catalogue))
        return 1;
    try {
        TitleList::ReadTitleList(catalogue, o.dir);
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return 1;
    }
    catalogue.BuildZipIndex();
    // The last scan's ROM and sample flags, as the start sequence carries them over.
    try {
        Settings settings;
        if (SettingsFile::LoadSettings(o.dir, settings))
            SettingsFile::applyStoredFlags(catalogue, settings.romTemp, settings.sampleTemp);
    } catch (const TextFile::ReadError &e) {
        writeErr(QStringLiteral("kestrelan.ini: ") + e.message());
    }

    int status = 0;
    bool first = true;
    for (const QString &zip : o.args) {
        const int id = catalogue.FindZip(zip);
        if (id < 0) {
            writeErr(QStringLiteral("%1: カタログにありません。").arg(zip));
            status = 2;
            continue;
        }
        if (!first)
            writeOut(QStringLiteral("\n"));
        first = false;
        writeOut(recordFieldLines(catalogue[id]).join(u'\n') + u'\n');
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelan"));
    Options o;
    if (!parseOptions(QCoreApplication::arguments(), o)) {
        usage();
        return kUsage;
    }
    if (o.dir.isEmpty())
        o.dir = ProgramFolder::current();
    if (o.command == QLatin1String("info"))
        return runInfo(o);
    writeErr(QStringLiteral("unknown command: ") + o.command);
    usage();
    return kUsage;
}
