#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstring>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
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
        // Called for every line: the common case, a line end already found
        // in the buffer, is inlined. The line ends are found 64 bytes at a
        // time, as a mask, rather than by a search per line.
        for (;;) {
            if (m_mask) {
                const qsizetype end = m_window + lowestBit(m_mask);
                m_mask &= m_mask - 1;
                const char *from = m_buffer.data() + m_pos;
                const qsizetype len = end - m_pos;
                line = QByteArrayView(from, len > 0 && from[len - 1] == '\r' ? len - 1 : len);
                m_consumed += len + 1;
                m_pos = end + 1;
                return true;
            }
            if (m_window + kWindow >= m_end)
                return nextAfterFill(line);
            m_window += kWindow;
            m_mask = lineEnds(m_buffer.data() + m_window, m_end - m_window);
        }
    }

private:
    static constexpr qsizetype kWindow = 64;
    // The line ends among the first min(AVAILABLE, 64) bytes at P, one bit
    // each; the 64 bytes must be readable.
    static quint64 lineEnds(const char *p, qsizetype available);
    static int lowestBit(quint64 mask)
    {
#if defined(_MSC_VER)
        unsigned long at;
        _BitScanForward64(&at, mask);
        return int(at);
#else
        return __builtin_ctzll(mask);
#endif
    }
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
    // [m_pos, m_end) of m_buffer holds what is read and not yet handed out,
    // followed by room for a window's read past the end.
    std::vector<char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // The line ends not yet handed out among the 64 bytes from m_window;
    // there are none in [m_pos, m_window).
    qsizetype m_window = 0;
    quint64 m_mask = 0;
};
