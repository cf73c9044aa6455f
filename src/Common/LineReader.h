#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// Reads a large text file line by line as raw bytes, in big blocks, without
// decoding: the list parsers look at fixed ASCII texts and decode only the
// values they keep. Lines end at LF; a CR before it is dropped.
class LineReader {
public:
    // Reads the bytes [BEGIN, END) of the file (END -1: to its end); BEGIN must start a line.
    explicit LineReader(const QString &path, qint64 begin = 0, qint64 end = -1);

    // False also for anything but a regular file, which is never opened.
    bool isOpen() const { return m_open; }
    // Reading stopped at an error, not at the end of the file.
    bool failed() const { return m_failed; }
    qint64 size() const { return m_size; }
    // Bytes of the file consumed so far.
    qint64 position() const { return m_consumed; }

    // The next line, valid until the next call; false at the end of the file.
    bool next(QByteArrayView &line);

private:
    bool fill();

    QFile m_file;
    bool m_open = false;
    bool m_eof = false;
    bool m_failed = false;
    qint64 m_size = 0;
    qint64 m_limit = 0;
    qint64 m_consumed = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};
