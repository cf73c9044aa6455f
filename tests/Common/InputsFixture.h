#pragma once

// A hand-made machine list with the <input> and <control> forms MAME prints,
// and small catver.ini / category.ini files of our own for it.
#include "TestUtil.h"
#include "Unit2/CatalogueBuilder.h"

#include <QByteArray>
#include <QDir>
#include <QString>

namespace InputsFixture {

inline QByteArray machineXml(const QByteArray &name, const QByteArray &year, const QByteArray &input,
                             const QByteArray &cloneOf = QByteArray())
{
    QByteArray m = "\t<machine name=\"" + name + "\" sourcefile=\"fixture.cpp\"";
    if (!cloneOf.isEmpty())
        m += " cloneof=\"" + cloneOf + "\" romof=\"" + cloneOf + "\"";
    m += ">\n\t\t<description>" + name + " game</description>\n\t\t<year>" + year
        + "</year>\n\t\t<manufacturer>Fixture</manufacturer>\n" + input
        + "\t\t<driver status=\"good\" emulation=\"good\" savestate=\"supported\"/>\n\t</machine>\n";
    return m;
}

// The machines, with what each shows:
//  nocontrol  no <input> at all
//  fighter    2 players, an 8-way joystick with 6 buttons each; fighterj and fighteru its clones
//  shooter    2 players, 8-way, 2 buttons, year "199?"
//  quad       4 players with 4-way joysticks
//  golf       1 player: trackball and a dial, a button panel; service and tilt
//  dual       a double joystick (ways and ways2) with reqbuttons written before buttons
//  mj         mahjong panels (19 keys), hanafuda a hanafuda panel, slot a gambling panel
//  six        6 players; pong2 a paddle and an up-and-down 2-way joystick; players="0" for nothing
inline QByteArray listXml()
{
    QByteArray body;
    body += machineXml("dual", "1986",
                       "\t\t<input players=\"1\" coins=\"1\">\n"
                       "\t\t\t<control type=\"doublejoy\" player=\"1\" reqbuttons=\"2\" buttons=\"4\" ways=\"8\" ways2=\"8\"/>\n"
                       "\t\t</input>\n");
    auto fight = [](const QByteArray &name, const QByteArray &year, const QByteArray &clone) {
        return machineXml(name, year,
                          "\t\t<input players=\"2\" coins=\"2\" service=\"yes\">\n"
                          "\t\t\t<control type=\"joy\" player=\"1\" buttons=\"6\" ways=\"8\"/>\n"
                          "\t\t\t<control type=\"joy\" player=\"2\" buttons=\"6\" ways=\"8\"/>\n"
                          "\t\t</input>\n",
                          clone);
    };
    body += fight("fighter", "1991", "");
    body += fight("fighterj", "1991", "fighter");
    body += fight("fighteru", "1992", "fighter");
    body += machineXml("golf", "1983",
                       "\t\t<input players=\"1\" coins=\"1\" service=\"yes\" tilt=\"yes\">\n"
                       "\t\t\t<control type=\"trackball\" player=\"1\" minimum=\"0\" maximum=\"255\" sensitivity=\"50\" keydelta=\"10\"/>\n"
                       "\t\t\t<control type=\"dial\" player=\"1\" buttons=\"3\" minimum=\"0\" maximum=\"255\" sensitivity=\"30\" keydelta=\"15\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("hanafuda", "1990",
                       "\t\t<input players=\"1\" coins=\"1\">\n"
                       "\t\t\t<control type=\"hanafuda\" player=\"1\" buttons=\"14\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("mj", "1988",
                       "\t\t<input players=\"2\" coins=\"1\">\n"
                       "\t\t\t<control type=\"mahjong\" player=\"1\" buttons=\"19\"/>\n"
                       "\t\t\t<control type=\"mahjong\" player=\"2\" buttons=\"19\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("nocontrol", "1995", "");
    body += machineXml("nothing", "2001", "\t\t<input players=\"0\"/>\n");
    body += machineXml("pong2", "1976",
                       "\t\t<input players=\"2\" coins=\"1\">\n"
                       "\t\t\t<control type=\"paddle\" player=\"1\" minimum=\"0\" maximum=\"255\" sensitivity=\"40\" keydelta=\"10\"/>\n"
                       "\t\t\t<control type=\"joy\" player=\"2\" buttons=\"1\" ways=\"vertical2\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("quad", "1985",
                       "\t\t<input players=\"4\" coins=\"4\">\n"
                       "\t\t\t<control type=\"joy\" player=\"1\" buttons=\"2\" ways=\"4\"/>\n"
                       "\t\t\t<control type=\"joy\" player=\"2\" buttons=\"2\" ways=\"4\"/>\n"
                       "\t\t\t<control type=\"joy\" player=\"3\" buttons=\"2\" ways=\"4\"/>\n"
                       "\t\t\t<control type=\"joy\" player=\"4\" buttons=\"2\" ways=\"4\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("shooter", "199?",
                       "\t\t<input players=\"2\" coins=\"2\">\n"
                       "\t\t\t<control type=\"joy\" player=\"1\" buttons=\"2\" ways=\"8\"/>\n"
                       "\t\t\t<control type=\"joy\" player=\"2\" buttons=\"2\" ways=\"8\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("six", "1993",
                       "\t\t<input players=\"6\" coins=\"6\">\n"
                       "\t\t\t<control type=\"joy\" player=\"1\" buttons=\"3\" ways=\"8\"/>\n"
                       "\t\t</input>\n");
    body += machineXml("slot", "1994",
                       "\t\t<input players=\"1\" coins=\"1\" service=\"yes\">\n"
                       "\t\t\t<control type=\"gambling\" player=\"1\" buttons=\"8\"/>\n"
                       "\t\t</input>\n");
    QByteArray out = "<?xml version=\"1.0\"?>\n<!DOCTYPE mame [\n";
    while (out.size() < 11 * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    return out + "]>\n\n<mame build=\"0.251 (fixture)\" debug=\"no\" mameconfig=\"10\">\n" + body + "</mame>\n";
}

inline QByteArray catverIni()
{
    return ";; our own test entries\n"
           "[Category]\n"
           "fighter=Fighter / Versus\n"
           "fighterj=Fighter / Versus\n"
           "fighteru=Fighter / Versus * Mature *\n"
           "shooter=Shooter / Flying Vertical\n"
           "mj=Tabletop / Mahjong * Mature *\n"
           "golf=Sports / Golf\n"
           "\n"
           "[VerAdded]\n"
           "fighter=.100\n";
}

// The machines catver.ini leaves out; "shooter" is named here too and keeps catver.ini's entry.
inline QByteArray categoryIni()
{
    return "[FOLDER_SETTINGS]\nRootFolderIcon mame\nSubFolderIcon folder\n\n[ROOT_FOLDER]\n\n"
           "[Maze / Collect]\nquad\n\n[Shooter / Flying Horizontal]\nshooter\nsix\n\n[Sports / Golf]\n";
}

// Who plays at once, our own entries; the last line is no entry.
inline QByteArray nplayersIni()
{
    return ";; test\n[NPlayers]\nfighter=2P sim\nfighterj=2P sim\nfighteru=2P alt\nquad=4P alt / 2P sim\nsix=6P sim\n"
           "golf=1P\nthis is no entry\n";
}

// A program folder made by the import itself from the list, with the two files in DIR/folders.
[[nodiscard]] inline bool makeFolder(const QString &dir, bool withCategories = true)
{
    const QDir d(dir);
    if (!d.mkpath(QStringLiteral("folders")))
        return false;
    TestUtil::writeFile(d.filePath(QStringLiteral("listxml.tmp")), listXml());
    const CatalogueBuilder::Outcome o =
        CatalogueBuilder::ParseListXml(d.filePath(QStringLiteral("listxml.tmp")), dir, false, QString(), nullptr);
    QFile::remove(d.filePath(QStringLiteral("listxml.tmp")));
    if (withCategories) {
        TestUtil::writeFile(d.filePath(QStringLiteral("folders/catver.ini")), catverIni());
        TestUtil::writeFile(d.filePath(QStringLiteral("folders/category.ini")), categoryIni());
    }
    return o.ok;
}

} // namespace InputsFixture
