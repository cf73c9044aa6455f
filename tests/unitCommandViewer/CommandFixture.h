#pragma once

// A small command.dat of our own in the file's notation, for the tests that
// want a whole file: comment blocks, entries named together (one written after
// ", " keeps its blank), sections with text between them that belongs to none,
// arrows, buttons, long @ names, full-width text and an entry without sections.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace CommandFixture {

inline QByteArray text()
{
    return QByteArrayLiteral(
        "##############################################################\n"
        "# Sky Raid                                     (C)1984 Test  #\n"
        "##############################################################\n"
        "$info=skyraid\n"
        "$cmd\n"
        "[Controls]\n"
        "\n"
        "  _7_8_9\n"
        "  _4_5_6   steer the plane\n"
        "  _1_2_3\n"
        "\n"
        "  ^E       fire\n"
        "  ^F       loop\n"
        "$end\n"
        "$cmd\n"
        "[Hints]\n"
        "Hold ^E for a stream of shots; _8 then ^F rolls away.\n"
        "$end\n"
        "\n"
        "##############################################################\n"
        "# Brawlers                                     (C)1991 Test  #\n"
        "##############################################################\n"
        "$info=brawlers,brawlersj, brawlersu\n"
        "$cmd\n"
        "*---INFO---*\n"
        "Brawlers, a fighting game of our own.\n"
        "Three punches and three kicks.\n"
        "$end\n"
        "# A note between two sections: it belongs to neither.\n"
        "$cmd\n"
        "\xC2\xAB" "Buttons\xC2\xBB\n"
        "^E: Light Punch\n"
        "^F: Medium Punch\n"
        "^G: Strong Punch\n"
        "^H: Light Kick\n"
        "^I: Medium Kick\n"
        "^J: Strong Kick\n"
        "$end\n"
        "$cmd\n"
        "\xC2\xAB" "Specials\xC2\xBB\n"
        "Fireball                               _2_3_6_+_P\n"
        "Rising Uppercut                        _6_2_3_+_P\n"
        "Whirl Kick                             _2_1_4_+_K\n"
        "Super Fireball                   _2_3_6_2_3_6_+^E^F^G\n"
        "$end\n"
        "$cmd\n"
        "Ranger\n"
        "Rolling Strike                         ^4_6_+_P\n"
        "Leap Kick                    (in the air)_2_+_K\n"
        "Charged Dash            (charge)_4_`_6_+_P\n"
        "@hcb @2-punch\n"
        "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91 full-width\n"
        "$end\n"
        "\n"
        "$info=brawlersh\n"
        "$cmd\n"
        "*---INFO---*\n"
        "A hack with sections of its own.\n"
        "$end\n"
        "$cmd\n"
        "Hack Moves\n"
        "Air Dash                               _9_6_+^E\n"
        "$end\n"
        "$cmd\n"
        "Hack Specials\n"
        "Double Fireball                        _2_3_6_2_3_6_+_P\n"
        "$end\n"
        "$cmd\n"
        "Hack Throws\n"
        "Air Throw             (in the air, close)^-_6_+^G\n"
        "$end\n"
        "\n"
        "$info=quiet\n"
        "\n"
        "$info=mazerun,mazerunj\n"
        "$cmd\n"
        "Maze Run\n"
        "_8_2_4_6 walk the maze, _S to start.\n"
        "$end\n");
}

// The entries in TEXT, in file order.
constexpr int kEntries = 5;

// Writes the fixture to PATH; false when it cannot.
inline bool write(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const QByteArray bytes = text();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A large real command.dat named by KESTRELAN_COMMAND_DAT, for the tests that
// want real text as well; empty when none is given or it is not there.
inline QString realFile()
{
    const QString path = qEnvironmentVariable("KESTRELAN_COMMAND_DAT");
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

} // namespace CommandFixture
