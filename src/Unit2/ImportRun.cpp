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

// One import step's parse. A stop request ends the run; any other read error
// (a number that is not one) becomes its message and the step's failure message.
template <typename Parse>
static bool parseStep(Outcome &out, Progress *progress, const QString &failed, Parse parse)
{
    try {
        return parse();
    } catch (const TextFile::ReadError &e) {
        out.ok = false;
        if (progress && progress->stopRequested())
            out.stopped = true;
        else
            out.messages << e.message() << failed;
        return false;
    }
}

Outcome run(const Options &o, Progress *progress)
{
    Outcome out;
    out.ok = true;
    // MAME's outputs go into the program folder, which a first run may still have to make.
    if (!QDir().mkpath(o.programDir)) {
        out.ok = false;
        out.messages << QStringLiteral("フォルダ「%1」を作成できません。").arg(QDir::toNativeSeparators(o.programDir));
        return out;
    }
    const QDir dir(o.programDir);
    const QString softTmp = dir.filePath(listSoftwareTmp());
    const QString xmlTmp = dir.filePath(listXmlTmp());
    const QString mameDir = QFileInfo(o.mameExe).absolutePath();
    // Runs MAME for one list; false (the run ends) when it could not run to its end.
    auto dump = [&](const QString &text, const QString &option, const QString &workDir, const QString &file) {
        if (progress) {
            progress->setText(text);
            progress->setAmount(0, 0);
        }
        QFile::remove(file);
        const QString error = capture(o.mameExe, {option}, workDir, file, progress, &out.stopped);
        if (error.isEmpty())
            return true;
        out.ok = false;
        if (!out.stopped)
            out.messages << error;
        return false;
    };

    if (o.softlist) {
        if (!dump(QStringLiteral("listsoftware出力中..."), QStringLiteral("-listsoftware"), mameDir, softTmp))
            return out;
        const bool written = parseStep(out, progress, SoftlistImport::failedMessage(), [&] {
            if (SoftlistImport::ParseListSoftware(softTmp, o.programDir, progress))
                return true;
            out.messages << SoftlistImport::failedMessage();
            out.ok = false;
            return false;
        });
        if (!written && out.stopped)
            return out;
    }

    if (!dump(QStringLiteral("listxml出力中..."), QStringLiteral("-listxml"), o.programDir, xmlTmp))
        return out;
    parseStep(out, progress, CatalogueBuilder::listXmlFailedMessage(), [&] {
        const CatalogueBuilder::Outcome parsed =
            CatalogueBuilder::ParseListXml(xmlTmp, o.programDir, o.softlist, o.previousVersion, progress);
        out.machines = parsed.machines;
        if (!parsed.ok) {
            out.messages << parsed.messages;
            out.ok = false;
        }
        return parsed.ok;
    });
    if (out.stopped)
        return out;

    if (out.ok) {
        QFile::remove(xmlTmp);
        QFile::remove(softTmp);
    }
    return out;
}

} // namespace ImportRun
