#include "app/tool/Tool.h"

#include "Common/CatalogueFile.h"
#include "Common/Library.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace Tool {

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

Catalogue previousCatalogue(const QString &dir)
{
    Catalogue old;
    try {
        const QString path = QDir(dir).filePath(CatalogueFile::fileName());
        if (QFileInfo::exists(path))
            CatalogueFile::load(path, old);
    } catch (const TextFile::ReadError &) {
    }
    return old;
}

QString usageLine(const Command &command)
{
    QString line = QStringLiteral("usage: kestrelan-tool [--dir DIR] ") + QString::fromLatin1(command.name);
    if (*command.synopsis)
        line += u' ' + QString::fromLatin1(command.synopsis);
    return line;
}

int Call::usageError(const QString &message) const
{
    QString text;
    if (!message.isEmpty())
        text += QStringLiteral("kestrelan-tool %1: %2\n").arg(QString::fromLatin1(command.name), message);
    text += usageLine(command) + u'\n';
    text += QStringLiteral("(kestrelan-tool %1 --help tells more)").arg(QString::fromLatin1(command.name));
    writeErr(text);
    return Usage;
}

QCommandLineOption flag(const char *name, const char *description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
}

QCommandLineOption valued(const char *name, const char *valueName, const char *description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description), QString::fromLatin1(valueName));
}

bool loadLibrary(Library &library, Settings &settings)
{
    const QString path = library.filePath(CatalogueFile::fileName());
    if (!QFileInfo::exists(path)) {
        writeErr(QStringLiteral("データファイル「%1」がありません。").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    try {
        const Library::Report report = library.start(settings);
        if (!report.ok()) {
            writeErr(CatalogueFile::startupMessage(report.result));
            return false;
        }
        for (const QString &w : report.warnings)
            writeErr(w);
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return false;
    }
    return true;
}

bool loadSettings(const QString &dir, Settings &settings)
{
    try {
        SettingsFile::LoadSettings(dir, settings);
        return true;
    } catch (const TextFile::ReadError &e) {
        writeErr(QStringLiteral("kestrelan.ini: ") + e.message());
        return false;
    }
}

void StderrProgress::setText(const QString &text)
{
    if (text != m_text) {
        m_text = text;
        m_tenth = -1;
        writeErr(text);
    }
}

void StderrProgress::setAmount(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    const int tenth = static_cast<int>(done * 10 / total);
    if (tenth != m_tenth) {
        m_tenth = tenth;
        writeErr(QStringLiteral("  %1%").arg(tenth * 10));
    }
}

} // namespace Tool
