#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Emulation quality, stored in files as its ordinal 0..3.
enum class TGameStatus : std::uint8_t { gsGood = 0, gsImperfect = 1, gsPreliminary = 2, gsUnknown = 3 };

// Ordinal 0..3 to a status; anything else throws TextFile::ReadError.
TGameStatus statusFromOrdinal(int ordinal);

// A catalogue position that names no record (a clone whose parent is not listed).
constexpr quint16 kNoRecord = 0xFFFF;
// ID and MasterID are 16-bit, and 0xFFFF is kept for "no record".
constexpr int kMaxRecords = 0xFFFF;

// One machine of the catalogue.
struct TRecordset {
    QString ZipName;
    QString DescE;
    QString DescJ;
    QString Kana;
    QString Maker;
    QString Year;
    bool Master = false;
    QString CloneOf;
    QString SampleOf;
    QString RomOf;
    quint16 ID = 0;
    QString IDString;
    quint16 MasterID = 0;
    bool Vector = false;
    bool LightGun = false;
    bool Analog = false;
    bool Status = false;
    bool Vertical = false;
    quint8 Channels = 0;
    bool Flag = false;
    QString CPUs;
    QString Sounds;
    QString Screens;
    qint32 NumScreens = 0;
    qint32 Palettesize = 0;
    quint16 ResX = 0;
    quint16 ResY = 0;
    TGameStatus Color = TGameStatus::gsGood;
    TGameStatus Sound = TGameStatus::gsGood;
    TGameStatus GFX = TGameStatus::gsGood;
    TGameStatus Protect = TGameStatus::gsGood;
    TGameStatus Cocktail = TGameStatus::gsGood;
    TGameStatus SaveState = TGameStatus::gsGood;
    QString Source;
    QString CHD;
    bool CHDMerge = false;
    bool CHDOnly = false;
    bool ROM = false;
    bool Sample = false;
    bool LD = false;
    bool CHDNoDump = false;
    bool isMechanical = false;
};

// One MAME profile.
struct TMameExe {
    QString Title;
    QString ExePath;
    QString WorkDir;
    QString Option;
    bool OptEnbld = true;

    bool operator==(const TMameExe &o) const
    {
        return Title == o.Title && ExePath == o.ExePath && WorkDir == o.WorkDir && Option == o.Option
            && OptEnbld == o.OptEnbld;
    }
};

// Scan results carried from the settings file (or across an import) onto the records.
struct TROMTemp {
    QString Zip;
    bool ROM = false;
};
struct TSampleTemp {
    QString Zip;
    bool Sample = false;
};
