#include "Common/LineReader.h"

#include "Common/HugePages.h"
#include "Common/TextFile.h"

#include <chrono>
#include <cstring>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define KESTRELAN_LINE_SSE2 1
#endif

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

quint64 LineReader::lineEnds(const char *p, qsizetype available)
{
    quint64 mask = 0;
#if defined(KESTRELAN_LINE_SSE2)
    const __m128i nl = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        mask |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, nl)))) << (16 * k);
    }
#else
    for (int i = 0; i < kWindow; ++i)
        mask |= quint64(p[i] == '\n') << i;
#endif
    // (past the end lie bytes of no line)
    if (available < kWindow)
        mask &= (quint64(1) << available) - 1;
    return mask;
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
    m_window = kept;
    m_mask = 0;
    if (m_buffer.size() < static_cast<size_t>(kept + kBlock + kWindow)) {
        m_buffer.resize(static_cast<size_t>(kept + kBlock + kWindow));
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

// There is no line end in [m_pos, m_end): more is read until there is one.
bool LineReader::nextAfterFill(QByteArrayView &line)
{
    if (!m_open)
        return false;
    for (;;) {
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
        // The new bytes, a window at a time, until a line ends among them.
        for (;;) {
            m_mask = lineEnds(m_buffer.data() + m_window, m_end - m_window);
            if (m_mask)
                return next(line);
            if (m_window + kWindow >= m_end)
                break;
            m_window += kWindow;
        }
    }
}
