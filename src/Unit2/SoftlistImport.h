#pragma once

#include <QString>

#include <atomic>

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

QString DecodeSoftlistText(QString text);
QString ToHalfWidth(QString text);
QString TranslateSoftlistDesc(QString text);
// alt + " " + the bracketed end of desc, when there is both.
QString altWithDescSuffix(const QString &alt, const QString &desc);

QString failedMessage();

} // namespace SoftlistImport
