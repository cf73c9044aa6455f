#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <vector>

class Progress;
struct GrowingFile;

// MAME's -listsoftware output into softlists/_softlist.data.
namespace SoftlistImport {

// One software item.
struct TSoftware {
    QString name;
    QString cloneof;
    QString desc;
    QString alt;
    QString year;
    QString publisher;
    QString supported;
};

// Converts the file; true when softlists/_softlist.data was written. False,
// and the previous file kept, also for an output that does not reach MAME's
// closing "</softwarelists>" line. A TAB, CR or LF inside a value becomes a
// blank. Throws TextFile::ReadError when the file cannot be read and when the
// stop request of the progress is raised. With GROWING, follows a file MAME
// is still writing; LISTSREAD, when given, counts the lists read so far.
bool ParseListSoftware(const QString &fileName, const QString &programDir, Progress *progress,
                       const GrowingFile *growing = nullptr, std::atomic<int> *listsRead = nullptr);

// One list as MAME's -listsoftware prints it, from its "\t<softwarelist"
// line to its end line, into its lines of _softlist.data (UTF-8, CR LF).
QByteArray convertListText(QByteArrayView mameForm, Progress *progress);
// Writes softlists/_softlist.data from the lines of each list, in order.
bool writeSoftlistData(const QString &programDir, const std::vector<QByteArray> &lists);

QString DecodeSoftlistText(QString text);
QString ToHalfWidth(QString text);
QString TranslateSoftlistDesc(QString text);
// alt + " " + the bracketed end of desc, when there is both.
QString altWithDescSuffix(const QString &alt, const QString &desc);

QString failedMessage();

} // namespace SoftlistImport
