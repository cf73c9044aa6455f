/*
 * Keeps a small record beside the catalogue of which MAME executable and build made it, and checks
 * whether the MAME now set still matches. recordImport() and putOff() write the record; read()
 * drops it once the catalogue file's size has changed. plan() decides from the record and the
 * executable's stamp whether MAME must be asked its version. checkNow() asks synchronously and
 * MameVersionQuery asynchronously, and finish() turns the answer into the verdict that
 * statusText() and offersImport() report.
 */
#include "Common/MameOrigin.h"

#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"
#include "Common/XmlText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MameOrigin {

namespace {

const QString kOriginFormat = QStringLiteral("Kestrelan MAME origin");
constexpr int kOriginVersion = 1;

QStringList originStampFields(const QString &key, const Stamp &s)
{
    return {key, s.path, QString::number(s.size), QString::number(s.modified)};
}

// "KEY PATH SIZE MODIFIED"; throws ReadError on numbers that are not.
Stamp originStampFrom(const QStringList &fields)
{
    // A stamp line of any other field count throws just as bad numbers do, and read() then drops
    // the whole record.
    if (fields.size() != 4)
        throw TextFile::ReadError(QStringLiteral("bad stamp"));
    bool sizeOk = false, timeOk = false;
    Stamp s;
    s.path = fields[1];
    s.size = fields[2].toLongLong(&sizeOk);
    s.modified = fields[3].toLongLong(&timeOk);
    if (!sizeOk || !timeOk)
        throw TextFile::ReadError(QStringLiteral("bad stamp"));
    return s;
}

qint64 originCatalogueSize(const QString &programDir)
{
    const QFileInfo info(QDir(programDir).filePath(CatalogueFile::fileName()));
    // The result is -1 when there is no catalogue file.
    return info.isFile() ? info.size() : -1;
}

QString originShown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString fileName()
{
    return QStringLiteral("kestrelan.mame");
}

Stamp stampOf(const QString &exe)
{
    Stamp s;
    if (exe.isEmpty())
        return s;
    const QFileInfo info(exe);
    if (!info.isFile()) {
        // A missing executable is still told apart from another missing one.
        s.path = QDir::cleanPath(info.absoluteFilePath());
        return s;
    }
    // The canonical path resolves links, so two names for one executable give equal stamps; size
    // and time in milliseconds make a replaced file at the same path compare unequal.
    s.path = info.canonicalFilePath();
    s.size = info.size();
    s.modified = info.lastModified().toMSecsSinceEpoch();
    return s;
}

std::optional<Record> read(const QString &programDir)
{
    const QString path = QDir(programDir).filePath(fileName());
    if (!TextFile::isReadableFile(path))
        return std::nullopt;
    Record r;
    try {
        const QStringList lines = TextFile::readLines(path);
        // A header of another format or version means there is no record; it is not an error.
        if (lines.isEmpty() || TextFile::splitTab(lines[0]) != QStringList{kOriginFormat, QString::number(kOriginVersion)})
            return std::nullopt;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = TextFile::splitTab(lines[i]);
            if (f.isEmpty())
                continue;
            if (f[0] == u"exe")
                r.exe = originStampFrom(f);
            else if (f[0] == u"later")
                r.later = originStampFrom(f);
            else if (f[0] == u"build")
                r.build = f.value(1);
            else if (f[0] == u"catalogue")
                r.catalogueSize = f.value(1).toLongLong();
        }
    } catch (const TextFile::ReadError &) {
        return std::nullopt;
    }
    // A size of -1 is refused before comparing, so with no catalogue file no record is ever read.
    if (r.catalogueSize < 0 || r.catalogueSize != originCatalogueSize(programDir))
        return std::nullopt;
    return r;
}

bool write(const QString &programDir, const Record &r)
{
    QStringList lines{TextFile::joinFields({kOriginFormat, QString::number(kOriginVersion)})};
    if (!r.exe.path.isEmpty())
        lines << TextFile::joinFields(originStampFields(QStringLiteral("exe"), r.exe));
    lines << TextFile::joinFields({QStringLiteral("build"), r.build})
          << TextFile::joinFields({QStringLiteral("catalogue"), QString::number(r.catalogueSize)});
    if (!r.later.path.isEmpty())
        lines << TextFile::joinFields(originStampFields(QStringLiteral("later"), r.later));
    return TextFile::writeLines(QDir(programDir).filePath(fileName()), lines, TextFile::Encoding::Utf8Bom);
}

bool recordImport(const QString &programDir, const Stamp &ran, const QString &build)
{
    Record r;
    r.exe = ran;
    r.build = build;
    // The size is taken from the catalogue file as it is now, so this call must follow writing the
    // catalogue, or read() rejects the record. A fresh Record also drops any put-off stamp.
    r.catalogueSize = originCatalogueSize(programDir);
    return write(programDir, r);
}

QString writeFailedMessage(const QString &programDir)
{
    return QStringLiteral("「%1」を書き込めません。").arg(originShown(QDir(programDir).filePath(fileName())));
}

QString listBuild(const QString &xmlPath)
{
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The root element comes after MAME's document type, before the first machine.
    for (int i = 0; i < 100000 && !f.atEnd(); ++i) {
        const QByteArray line = f.readLine(1 << 16);
        if (XmlText::contains(line, "<mame "))
            return XmlText::DecodeXmlEntities(QString::fromUtf8(XmlText::attr(line, "build"))).trimmed();
        if (XmlText::contains(line, "<machine "))
            break;
    }
    return QString();
}

QString versionPart(const QString &build)
{
    const qsizetype paren = build.indexOf(u'(');
    // Keeps everything before the first "(", trimmed: a build "X (Y)" gives "X", and one without a
    // parenthesis is kept whole.
    return (paren >= 0 ? build.left(paren) : build).trimmed();
}

bool putOff(const QString &programDir, const Stamp &exe)
{
    // A catalogue without a record keeps the put-off notice in a record that names no executable.
    Record r = read(programDir).value_or(Record());
    // Refreshing the size keeps read() accepting the record after the catalogue changes; the
    // recorded exe and build stay as they were.
    r.catalogueSize = originCatalogueSize(programDir);
    r.later = exe;
    return write(programDir, r);
}

Check plan(const QString &programDir, const QString &exePath, const QString &catalogueVersion)
{
    Check c;
    c.exe = exePath;
    const std::optional<Record> record = read(programDir);
    // A record with a build supplies the whole build to compare. Otherwise only CATALOGUEVERSION
    // is known, and finish() compares version parts.
    c.wholeBuild = record && !record->build.isEmpty();
    c.catalogueBuild = c.wholeBuild ? record->build : catalogueVersion.trimmed();
    if (record)
        c.catalogueExe = record->exe.path;
    if (exePath.isEmpty())
        return c;
    c.stamp = stampOf(exePath);
    // The notice stays put off only for the exact stamp it was put off for; a changed executable
    // brings it back.
    c.putOff = record && !record->later.path.isEmpty() && record->later == c.stamp;
    if (!c.stamp.exists()) {
        c.verdict = Verdict::Missing;
    } else if (record && record->exe.exists() && record->exe == c.stamp) {
        c.verdict = Verdict::Agree;
        c.mameBuild = c.catalogueBuild;
    } else if (c.catalogueBuild.isEmpty()) {
        c.verdict = Verdict::Unknown;
    } else {
        c.askMame = true;
    }
    return c;
}

Check finish(Check c, const std::optional<QString> &answer)
{
    c.askMame = false;
    if (!answer) {
        c.verdict = Verdict::NoAnswer;
        return c;
    }
    c.mameBuild = *answer;
    // A catalogue without its record knows only the version, not the build.
    const bool same = c.wholeBuild ? c.mameBuild == c.catalogueBuild : versionPart(c.mameBuild) == versionPart(c.catalogueBuild);
    c.verdict = same ? Verdict::Agree : Verdict::Stale;
    return c;
}

std::optional<QString> versionAnswer(const QByteArray &output)
{
    // Takes the first non-blank line, trimmed; output that is all blank is no answer.
    for (const QString &line : TextFile::splitLines(QString::fromUtf8(output))) {
        const QStringView t = TextFile::trimmed(line);
        if (!t.isEmpty())
            return t.toString();
    }
    return std::nullopt;
}

Check checkNow(const QString &programDir, const QString &exePath, const QString &catalogueVersion, int timeoutMs)
{
    const Check planned = plan(programDir, exePath, catalogueVersion);
    if (!planned.askMame)
        return planned;
    QProcess p;
    // MAME runs in its own folder with no input and its error output discarded, so only its
    // standard output is read.
    p.setWorkingDirectory(QFileInfo(planned.stamp.path).absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(planned.stamp.path, {QStringLiteral("-version")});
    // A crash, a non-zero exit code or a time-out all leave ANSWER empty, which finish() turns
    // into NoAnswer.
    std::optional<QString> answer;
    // The time-out is for an answer; a start slowed by a busy machine is no hang.
    if (p.waitForStarted(30000) && p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit
        && p.exitCode() == 0)
        answer = versionAnswer(p.readAllStandardOutput());
    // A process still running after the time-out is killed and briefly waited for, so QProcess is
    // not destroyed while it runs.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    return finish(planned, answer);
}

QString statusText(const Check &c)
{
    switch (c.verdict) {
    case Verdict::NoProfile:
    case Verdict::Agree:
        return QString();
    case Verdict::Stale:
        return QStringLiteral("ゲームリストのMAME (%1) と現在のMAME (%2) のバージョンが異なります。")
            .arg(c.catalogueBuild, c.mameBuild);
    case Verdict::Missing:
        return QStringLiteral("MAME実行ファイル「%1」が見つかりません。").arg(originShown(c.exe));
    case Verdict::NoAnswer:
        return QStringLiteral("MAME「%1」のバージョンを確認できません。").arg(originShown(c.exe));
    case Verdict::Unknown:
        return QStringLiteral("ゲームリストを作成したMAMEのバージョンが不明です。");
    }
    return QString();
}

bool offersImport(const Check &c)
{
    return !c.putOff && (c.verdict == Verdict::Stale || c.verdict == Verdict::Missing);
}

} // namespace MameOrigin

MameVersionQuery::MameVersionQuery(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(false, QString()); });
}

MameVersionQuery::~MameVersionQuery()
{
    cancel();
}

void MameVersionQuery::start(const QString &program, int timeoutMs)
{
    // Any running query is dropped first, so only the newest one can answer.
    cancel();
    m_process = new QProcess(this);
    m_process->setWorkingDirectory(QFileInfo(program).absolutePath());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QProcess *p = m_process;
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
        if (p != m_process)
            return;
        const std::optional<QString> v = status == QProcess::NormalExit && code == 0
            ? MameOrigin::versionAnswer(p->readAllStandardOutput())
            : std::nullopt;
        end(v.has_value(), v.value_or(QString()));
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
        // Other errors are left to finished() or the time-out.
        if (p == m_process && e == QProcess::FailedToStart)
            end(false, QString());
    });
    // The timer starts before the process, so an end() reached at any point finds it running and
    // stops it.
    m_timer.start(timeoutMs);
    p->start(program, {QStringLiteral("-version")});
}

void MameVersionQuery::cancel()
{
    m_timer.stop();
    if (!m_process)
        return;
    QProcess *p = m_process;
    m_process = nullptr;
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
    }
    // deleteLater rather than delete: cancel() also runs through end() inside the process's own
    // finished() signal, where deleting it at once would remove the object under its emitter.
    p->deleteLater();
}

void MameVersionQuery::end(bool ok, const QString &version)
{
    // Cancelling before the signal leaves the query idle, so a slot on answered() may start a new
    // query at once, and the timer cannot fire a second answer.
    cancel();
    emit answered(ok, version);
}
