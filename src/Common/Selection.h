#pragma once

#include <QObject>
#include <QString>

class Catalogue;

// The road of a selection: the record the window shows and where it was
// chosen. Every panel subscribes to changed() in the road's order, connected
// in one place, and reads the record from the catalogue.
class Selection : public QObject {
    Q_OBJECT

public:
    enum Source { None, GameList, FamilyList };
    Q_ENUM(Source)

    explicit Selection(const Catalogue &catalogue, QObject *parent = nullptr)
        : QObject(parent), m_catalogue(catalogue) {}

    int record() const { return m_record; }
    Source source() const { return m_source; }
    bool hasRecord() const;
    // The zip name of the selected record; empty for none.
    QString zip() const;

    // Publishes RECORD (a catalogue position, or -1 for none) chosen in SOURCE.
    void select(int record, Source source);
    void clear() { select(-1, None); }

signals:
    void changed(int record, Selection::Source source);

private:
    const Catalogue &m_catalogue;
    int m_record = -1;
    Source m_source = None;
};
