/*
 * Holds the selected catalogue position and its source; select() turns a position the catalogue
 * lacks into -1 with None before emitting changed().
 */
#include "Common/Selection.h"

#include "Common/Catalogue.h"

bool Selection::hasRecord() const
{
    return m_catalogue.hasRecord(m_record);
}

QString Selection::zip() const
{
    return hasRecord() ? m_catalogue[m_record].ZipName : QString();
}

void Selection::select(int record, Source source)
{
    m_record = m_catalogue.hasRecord(record) ? record : -1;
    m_source = m_record < 0 ? None : source;
    emit changed(m_record, m_source);
}
