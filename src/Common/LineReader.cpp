#include "Common/LineReader.h"

#include "Common/TextFile.h"

#include <cstring>

// The fuzzing build reads in small blocks, so that lines across block ends are the rule there.
#ifndef KESTRELAN_LINE_BLOCK
#define KESTRELAN_LINE_BLOCK (4 << 20)
#endif
static constexpr qsizetype kBlock = KESTRELAN_LINE_BLOCK;

LineReader::LineReader(const QString &path, qint64 begin, qint64 end) : m_file(path)
{
    m_open = TextFile::isReadableFile(path) && m_file.open(QIODevice::ReadOnly);
    if (!m_open)
        return;
    m_size = m_file.size();
    m_limit = end < 0 ? m_size : qMin(end, m_size);
    if (begin > 0) {
        m_open = m_file.seek(begin);
        m_consumed = begin;
    }
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    // Keep the unfinished line, then append the next block behind it.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + kBlock);
    // (the block is cut to the end of the range)
    const qint64 want = qMin<qint64>(kBlock, m_limit - m_file.pos());
    const qint64 got = want > 0 ? m_file.read(m_buffer.data() + kept, want) : 0;
    if (got <= 0) {
        m_buffer.resize(kept);
        m_eof = true;
        m_failed = got < 0 || m_file.pos() < m_limit;
        return false;
    }
    m_buffer.resize(kept + got);
    return true;
}

bool LineReader::next(QByteArrayView &line)
{
    if (!m_open)
        return false;
    for (;;) {
        const char *base = m_buffer.constData();
        const qsizetype n = m_buffer.size();
        const void *nl = m_pos < n ? std::memchr(base + m_pos, '\n', static_cast<size_t>(n - m_pos)) : nullptr;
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
            // The last line, without a line end.
            if (m_pos >= m_buffer.size())
                return false;
            qsizetype len = m_buffer.size() - m_pos;
            if (m_buffer.at(m_pos + len - 1) == '\r')
                --len;
            line = QByteArrayView(m_buffer.constData() + m_pos, len);
            m_consumed += m_buffer.size() - m_pos;
            m_pos = m_buffer.size();
            return true;
        }
    }
}
