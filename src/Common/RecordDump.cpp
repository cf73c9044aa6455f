/*
 * Turns a catalogue record into "Name: value" lines, one per field, for inspection or comparison.
 */
#include "Common/RecordDump.h"

QStringList recordFieldLines(const TRecordset &r)
{
    QStringList out;
    // Every field goes through this lambda, so every line has the same "Name: value" shape.
    auto text = [&](const char *name, const QString &v) { out.append(QLatin1String(name) + QLatin1String(": ") + v); };
    auto flag = [&](const char *name, bool v) { text(name, v ? QStringLiteral("true") : QStringLiteral("false")); };
    // Takes qint64, so the narrower integer fields widen without change of value.
    auto number = [&](const char *name, qint64 v) { text(name, QString::number(v)); };
    // A status prints as its ordinal, 0 to 3, the form the files store.
    auto status = [&](const char *name, TGameStatus v) { number(name, static_cast<int>(v)); };
    text("ZipName", r.ZipName);
    text("DescE", r.DescE);
    text("DescJ", r.DescJ);
    text("Kana", r.Kana);
    text("Maker", r.Maker);
    text("Year", r.Year);
    flag("Master", r.Master);
    text("CloneOf", r.CloneOf);
    text("SampleOf", r.SampleOf);
    text("RomOf", r.RomOf);
    number("ID", r.ID);
    text("IDString", r.IDString);
    number("MasterID", r.MasterID);
    flag("Vector", r.Vector);
    flag("LightGun", r.LightGun);
    flag("Analog", r.Analog);
    // Status is a bool field, so it prints as true/false, unlike the TGameStatus fields below.
    flag("Status", r.Status);
    flag("Vertical", r.Vertical);
    number("Channels", r.Channels);
    flag("Flag", r.Flag);
    text("CPUs", r.CPUs);
    text("Sounds", r.Sounds);
    text("Screens", r.Screens);
    number("NumScreens", r.NumScreens);
    number("Palettesize", r.Palettesize);
    number("ResX", r.ResX);
    number("ResY", r.ResY);
    status("Color", r.Color);
    status("Sound", r.Sound);
    status("GFX", r.GFX);
    status("Protect", r.Protect);
    status("Cocktail", r.Cocktail);
    status("SaveState", r.SaveState);
    text("Source", r.Source);
    text("CHD", r.CHD);
    flag("CHDMerge", r.CHDMerge);
    flag("CHDOnly", r.CHDOnly);
    flag("ROM", r.ROM);
    flag("Sample", r.Sample);
    flag("LD", r.LD);
    flag("CHDNoDump", r.CHDNoDump);
    flag("isMechanical", r.isMechanical);
    return out;
}
