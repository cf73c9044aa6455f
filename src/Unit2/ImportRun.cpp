#include "Unit2/ImportRun.h"

#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/SoftlistImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace ImportRun {

QString capture(const QString &program, const QStringList &arguments, const QString &workDir,
                const QString &outputFile, Progress *progress, bool *stopped)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(outputFile, QIODevice::Truncate);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000))
        return QStringLiteral("「%1」を起動できません。\r\n%2").arg(QDir::toNativeSeparators(program), p.errorString());
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (progress && progress->stopRequested()) {
            p.kill();
            p.waitForFinished(5000);
            *stopped = true;
            return QStringLiteral("中止しました。");
        }
    }
    return QString();
}

Outcome run(const Options &o, Progress *progress)
{
    Outcome out;
    out.ok = true;
    const QDir dir(o.programDir);
    const QString softTmp = dir.filePath(listSoftwareTmp());
    const QString xmlTmp = dir.filePath(listXmlTmp());
    const QString mameDir = QFileInfo(o.mameExe).absolutePath();
    auto busy = [&](const QString &text) {
        if (progress) {
            progress->setText(text);
            progress->setAmount(0, 0);
        }
    };

    if (o.softlist) {
        busy(QStringLiteral("listsoftware出力中..."));
        QFile::remove(softTmp);
        const QString error = capture(o.mameExe, {QStringLiteral("-listsoftware")}, mameDir, softTmp, progress,
                                      &out.stopped);
        if (!error.isEmpty()) {
            out.ok = false;
            if (!out.stopped)
                out.messages << error;
            return out;
        }
        try {
            if (!SoftlistImport::ParseListSoftware(softTmp, o.programDir, progress)) {
                out.messages << SoftlistImport::failedMessage();
                out.ok = false;
            }
        } catch (const TextFile::ReadError &e) {
            out.ok = false;
            if (progress && progress->stopRequested()) {
                out.stopped = true;
                return out;
            }
            out.messages << e.message() << SoftlistImport::failedMessage();
        }
    }

    busy(QStringLiteral("listxml出力中..."));
    QFile::remove(xmlTmp);
    const QString error = capture(o.mameExe, {QStringLiteral("-listxml")}, o.programDir, xmlTmp, progress,
                                  &out.stopped);
    if (!error.isEmpty()) {
        out.ok = false;
        if (!out.stopped)
            out.messages << error;
        return out;
    }
    try {
        const CatalogueBuilder::Outcome parsed =
            CatalogueBuilder::ParseListXml(xmlTmp, o.programDir, o.softlist, o.previousVersion, progress);
        out.machines = parsed.machines;
        if (!parsed.ok) {
            out.messages << parsed.messages;
            out.ok = false;
        }
    } catch (const TextFile::ReadError &e) {
        out.ok = false;
        if (progress && progress->stopRequested()) {
            out.stopped = true;
            return out;
        }
        out.messages << e.message() << CatalogueBuilder::listXmlFailedMessage();
    }

    if (out.ok) {
        QFile::remove(xmlTmp);
        QFile::remove(softTmp);
    }
    return out;
}

} // namespace ImportRun
