#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What MAME's machine list says about each machine's controls: its <input>
// element (players, coins, service, tilt) and every <control> inside it.
// Kept in a file of its own beside the catalogue, written by the import
// together with it.
namespace MachineInputs {

struct Control {
    QString type;      // as MAME prints it: joy, stick, paddle, mahjong, only_buttons, ...
    int player = 0;    // 0: not given
    int buttons = 0;
    int reqButtons = 0;
    QString ways;      // "8", "4", "2", "vertical2", "3 (half4)", ...; empty when not given
    QString ways2;
    QString ways3;

    bool operator==(const Control &o) const
    {
        return type == o.type && player == o.player && buttons == o.buttons && reqButtons == o.reqButtons
            && ways == o.ways && ways2 == o.ways2 && ways3 == o.ways3;
    }
};

struct Machine {
    int players = 0;
    int coins = 0;
    bool service = false;
    bool tilt = false;
    std::vector<Control> controls;

    bool operator==(const Machine &o) const
    {
        return players == o.players && coins == o.coins && service == o.service && tilt == o.tilt
            && controls == o.controls;
    }
};

// The machines of one catalogue, by zip name. A machine the list gave no
// <input> element has no entry.
class Table {
public:
    const Machine *find(const QString &zip) const;
    // A machine of ZIP (a later one of the same name is found instead of an earlier one).
    void insert(const QString &zip, Machine machine);
    // Every machine of LATER after these.
    void append(Table &&later);
    int size() const { return static_cast<int>(m_zips.size()); }
    bool isEmpty() const { return m_zips.isEmpty(); }
    const QStringList &zips() const { return m_zips; }
    const Machine &at(int i) const { return m_machines[static_cast<size_t>(i)]; }

    // The catalogue the table was written with: its MAME build and its number
    // of machines, so that a table left from another catalogue is told apart.
    QString build;
    int catalogueSize = 0;

private:
    QStringList m_zips;
    std::vector<Machine> m_machines;
    // Made at the first look-up: an import only adds.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexed = false;
};

QString fileName(); // "kestrelan.inputs"

// Replaces the file atomically; false when it could not be written.
bool save(const QString &path, const Table &table);
// The file's bytes, as save() writes them.
QByteArray encode(const Table &table);
// Nothing for a missing file; throws TextFile::ReadError for one that is not
// such a table or is damaged.
std::optional<Table> load(const QString &path);

// The most buttons on one control of the machine, key panels (mahjong,
// hanafuda, gambling, keypad, keyboard) left out: their keys are not buttons.
int buttons(const Machine &m);

// The lines the information panel shows: players, buttons, then each kind of
// control once (with its players), e.g. "2人 / 6ボタン" and "8方向ジョイスティック×2".
QString describe(const Machine &m);
// A control type's Japanese caption ("joy" with its ways).
QString controlCaption(const Control &c);

} // namespace MachineInputs
