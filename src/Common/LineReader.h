#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstring>
#include <functional>
#include <vector>

// A file another process is still writing (MAME's list dumps while they
// run). At the current end of the file the reader waits for more, until
// WRITERDONE says the writer has ended or STOP asks it to give up.
struct GrowingFile {
    std::function<bool()> writerDone;
    std::function<bool()> stop;
};

// Reads a large text file line by line as raw bytes, in big blocks, without
// decoding: the list parsers look at fixed ASCII texts and decode only the
// values they keep. Lines end at LF; a CR before it is dropped.
class LineReader {
public:
    // Reads the bytes [BEGIN, END) of the file (END -1: to its end); BEGIN must start a line.
    explicit LineReader(const QString &path, qint64 begin = 0, qint64 end = -1);
    // Follows a file that is still being written, from its start. GROWING must outlive the reader.
    LineReader(const QString &path, const GrowingFile &growing);

    // False also for anything but a regular file, which is never opened.
    bool isOpen() const { return m_open; }
    // Reading stopped at an error, not at the end of the file.
    bool failed() const { return m_failed; }
    // A followed file was given up on at the stop request.
    bool stopped() const { return m_stopped; }
    // The file's size when opened (a followed file: the bytes read so far).
    qint64 size() const { return m_growing ? m_consumed : m_size; }
    // Bytes of the file consumed so far.
    qint64 position() const { return m_consumed; }

    // The next line, valid until the next call; false at the end of the file.
    bool next(QByteArrayView &line)
    {
        // Called for every line: the common case, a whole line in the buffer, is inlined.
        if (m_pos < m_end) {
            const char *from = m_buffer.data() + m_pos;
            const void *nl = std::memchr(from, '\n', static_cast<size_t>(m_end - m_pos));
            if (nl) {
                const qsizetype len = static_cast<const char *>(nl) - from;
                line = QByteArrayView(from, len > 0 && from[len - 1] == '\r' ? len - 1 : len);
                m_consumed += len + 1;
                m_pos += len + 1;
                return true;
            }
        }
        return nextAfterFill(line);
    }

private:
    bool nextAfterFill(QByteArrayView &line);
    bool fill();
    qint64 readBlock(char *to, qint64 want);

    QFile m_file;
    const GrowingFile *m_growing = nullptr;
    bool m_open = false;
    bool m_eof = false;
    bool m_failed = false;
    bool m_stopped = false;
    qint64 m_size = 0;
    qint64 m_limit = 0;
    qint64 m_consumed = 0;
    // [m_pos, m_end) of m_buffer holds what is read and not yet handed out.
    std::vector<char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};
