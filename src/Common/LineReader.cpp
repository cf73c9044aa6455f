#include "Common/LineReader.h"

#include "Common/HugePages.h"
#include "Common/TextFile.h"

#include <chrono>
#include <cstring>
#include <thread>

// The fuzzing build reads in small blocks, so that lines across block ends are the rule there.
#ifndef KESTRELAN_LINE_BLOCK
#define KESTRELAN_LINE_BLOCK (256 << 10)
#endif
static constexpr qsizetype kBlock = KESTRELAN_LINE_BLOCK;

LineReader::LineReader(const QString &path, qint64 begin, qint64 end) : m_file(path)
{
    m_open = TextFile::isReadableFile(path) && m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!m_open)
        return;
    m_size = m_file.size();
    m_limit = end < 0 ? m_size : qMin(end, m_size);
    if (begin > 0) {
        m_open = m_file.seek(begin);
        m_consumed = begin;
    }
}

LineReader::LineReader(const QString &path, const GrowingFile &growing) : m_file(path), m_growing(&growing)
{
    m_open = TextFile::isReadableFile(path) && m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Up to WANT bytes; for a followed file it waits until some are there or the
// writer has ended. 0 at the end, -1 at an error.
qint64 LineReader::readBlock(char *to, qint64 want)
{
    if (!m_growing)
        return want > 0 ? m_file.read(to, want) : 0;
    for (;;) {
        // Asked before the read: a writer that ended before it has written everything it will.
        const bool ended = m_growing->writerDone();
        const qint64 got = m_file.read(to, want);
        if (got != 0)
            return got;
        // A writer stopped on request leaves a cut-off file: that is no end of it.
        if (m_growing->stop && m_growing->stop()) {
            m_stopped = true;
            return 0;
        }
        if (ended)
            return 0;
        // The writer writes tens of megabytes a second; a short nap at its
        // heels costs nothing and keeps a core free for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    // Keep the unfinished line at the front, then read the next block behind it.
    const qsizetype kept = m_end - m_pos;
    if (m_pos > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, static_cast<size_t>(kept));
    m_pos = 0;
    m_end = kept;
    if (m_buffer.size() < static_cast<size_t>(kept + kBlock)) {
        m_buffer.resize(static_cast<size_t>(kept + kBlock));
        adviseHugePages(m_buffer.data(), m_buffer.size());
    }
    // (a range's block is cut to the end of the range)
    const qint64 want = m_growing ? kBlock : qMin<qint64>(kBlock, m_limit - m_file.pos());
    const qint64 got = readBlock(m_buffer.data() + kept, want);
    if (got <= 0) {
        m_eof = true;
        m_failed = got < 0 || (!m_growing && m_file.pos() < m_limit);
        return false;
    }
    m_end = kept + static_cast<qsizetype>(got);
    return true;
}

bool LineReader::nextAfterFill(QByteArrayView &line)
{
    if (!m_open)
        return false;
    for (;;) {
        const char *base = m_buffer.data();
        const void *nl = m_pos < m_end ? std::memchr(base + m_pos, '\n', static_cast<size_t>(m_end - m_pos)) : nullptr;
        if (nl) {
            const qsizetype end = static_cast<const char *>(nl) - base;
            qsizetype len = end - m_pos;
            if (len > 0 && base[m_pos + len - 1] == '\r')
                --len;
            line = QByteArrayView(base + m_pos, len);
            m_consumed += end + 1 - m_pos;
            m_pos = end + 1;
            return true;
        }
        if (!fill()) {
            // The last line, without a line end; none when the read was given up.
            if (m_pos >= m_end || m_stopped)
                return false;
            qsizetype len = m_end - m_pos;
            if (m_buffer[static_cast<size_t>(m_pos + len - 1)] == '\r')
                --len;
            line = QByteArrayView(m_buffer.data() + m_pos, len);
            m_consumed += m_end - m_pos;
            m_pos = m_end;
            return true;
        }
    }
}
