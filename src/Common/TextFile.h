#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <stdexcept>
#include <vector>

class QSaveFile;

// Text files of the program: how they are decoded, cut into lines and fields,
// and written back. Every reader and writer of the program goes through here.
namespace TextFile {

// A file that cannot be read, or a value in it that cannot be converted.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What to assume when a file carries no byte-order mark.
enum class Fallback { Utf8, Ansi };

// Encodings the program writes.
enum class Encoding { Utf8Bom, Utf8, Ansi };

// True for a regular file (a symbolic link to one included): the readers
// open nothing else.
bool isReadableFile(const QString &path);

// Reads a whole file's bytes; throws ReadError when it is not a regular file
// or cannot be opened or read.
QByteArray readBytes(const QString &path);

// Decodes by byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE); without a mark
// by the fallback. The mark itself is dropped.
QString decode(const QByteArray &bytes, Fallback fallback);

// The system's ANSI code page of the program (CP932).
QString decodeAnsi(const QByteArray &bytes);
// Characters CP932 cannot represent become "?".
QByteArray encodeAnsi(QStringView text);

// Cuts text into lines ended by CR LF, LF or CR. A line end after the last
// line does not make an empty line of its own.
std::vector<QStringView> lineViews(QStringView text);
QStringList splitLines(QStringView text);

// Reads a file and cuts it into lines.
QStringList readLines(const QString &path, Fallback fallback = Fallback::Utf8);

// Cuts a line at every TAB; an empty line gives no field at all.
std::vector<QStringView> splitTabViews(QStringView line);
// The same into a vector that is reused from line to line.
void splitTabViews(QStringView line, std::vector<QStringView> &fields);
QStringList splitTab(QStringView line);

// A text as it may stand in a TAB-separated line: every TAB, CR and LF
// becomes a blank, so that it can neither split its line nor the file's lines.
QString fieldText(const QString &text);
// FIELDS joined by TABs, each as fieldText gives it.
QString joinFields(const QStringList &fields);

// Removes characters up to U+0020 from both ends.
QStringView trimmed(QStringView text);

// Replaces the file atomically with the lines, each ended by CR LF.
// Returns false (and leaves the old file as it was) when it cannot be written.
bool writeLines(const QString &path, const QStringList &lines, Encoding encoding);
bool writeBytes(const QString &path, const QByteArray &bytes);
// The same for a file made of PARTS, in order.
bool writeBytes(const QString &path, const QList<QByteArray> &parts);

// A file replaced atomically in two steps, so that the slow part can run
// beside other work: write() puts the whole content into a temporary beside
// the file and onto the disk, commit() then puts it in place of the old one.
// A file not committed is thrown away and the old one stays as it was. The
// two steps may run on different threads, one after the other.
class PreparedFile {
public:
    explicit PreparedFile(const QString &path);
    ~PreparedFile();
    PreparedFile(const PreparedFile &) = delete;
    PreparedFile &operator=(const PreparedFile &) = delete;
    // False when the content could not be written whole.
    bool write(const QList<QByteArray> &parts);
    // The same in pieces, for content made as it is written: start(), then
    // append() each piece in order, then finish(); each false once one failed.
    bool start();
    bool append(QByteArrayView bytes);
    bool finish();
    // False when nothing was written or the file could not be put in place.
    bool commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    bool m_failed = false;
    bool m_written = false;
};

// Number forms shared by the program's files. Each throws ReadError on text
// that is not a number of that form.
qint32 toInt(QStringView text);
// A Boolean written as "-1"/"0": a number (non-zero is true) or True/False in
// any letter case.
bool toBool(QStringView text);

// Hands out one shared copy of each distinct text, so that the many records
// naming the same maker, year, chips or driver share one string.
class StringPool {
public:
    QString intern(QStringView text);

private:
    // Each key views the buffer of the string stored with it.
    QHash<QStringView, QString> m_strings;
};

// ASCII-only case folding, as used by the catalogue order and several comparisons.
int compareAsciiCI(QStringView a, QStringView b);

} // namespace TextFile
