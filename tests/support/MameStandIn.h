#pragma once

// A MAME of a test's own: a copy of fake_mame in the test's folder, so that
// its file can be rebuilt (a new time) or removed, while what it answers to
// -version (FAKE_MAME_VERSION) and -listxml (FAKE_MAME_XML) the test changes
// between runs.
#include "TestUtil.h"

#include <QDateTime>
#include <QFile>

namespace MameStandIn {

[[nodiscard]] inline bool make(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(FAKE_MAME, path);
}

// The same program built again: the file's time moves on.
[[nodiscard]] inline bool rebuild(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QDateTime now = QFileInfo(path).lastModified();
    return f.setFileTime(now.addSecs(60), QFileDevice::FileModificationTime);
}

// A machine list of five machines from MAME BUILD.
inline QByteArray listXml(const QByteArray &build)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n";
    while (out.size() < 11 * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    out += "<mame build=\"" + build + "\">\n";
    for (const char *name : {"alpha", "beta", "gamma", "delta", "omega"})
        out += QByteArray("\t<machine name=\"") + name + "\" sourcefile=\"t.cpp\">\n\t\t<description>" + name
            + "</description>\n\t</machine>\n";
    return out + "</mame>\n";
}

// Makes FAKE_MAME_XML a list from BUILD, written to PATH.
inline void listsFrom(const QString &path, const QByteArray &build)
{
    TestUtil::writeFile(path, listXml(build));
    qputenv("FAKE_MAME_XML", path.toUtf8());
}

} // namespace MameStandIn
