#pragma once

#include "Common/MachineInputs.h"
#include "Common/Records.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class Progress;
struct GrowingFile;

// Reads MAME's -listxml output line by line (it is not parsed as XML: MAME
// writes one element per line with fixed tab indentation).
namespace ListXmlParser {

struct Result {
    std::vector<TRecordset> records;   // kept machines, in file order
    QStringList cpuNames;              // distinct CPU chip names
    QStringList soundNames;            // distinct sound chip names, without "Speaker"
    QStringList softlistLines;         // "zip TAB list TAB list…", one per machine using lists
    MachineInputs::Table inputs;       // the kept machines' <input> and <control> elements
    std::optional<QString> build;      // the MAME build text, when the file names one
    bool endedInsideMachine = false;   // the file stopped before a machine's end line
    bool complete = false;             // the file reached MAME's closing "</mame>" line
};

// Parses the file. Throws TextFile::ReadError when an attribute that must be
// a number is not one, when the file cannot be read, and when the stop
// request of the progress is raised. A TAB, CR or LF inside a value becomes a blank.
// A file of SPLITTHRESHOLD bytes or more is read in two parts at once (-1: never).
Result parse(const QString &path, Progress *progress, qint64 splitThreshold = 16 << 20);

// What a parse has read so far, for an import's progress; read from any thread.
struct Counters {
    std::atomic<int> kept{0};     // machines kept so far
    // How far through the list the read is, in thousandths, told from the
    // last machine's name: MAME prints its machines in name order, then its
    // devices. Only ever grows.
    std::atomic<int> estimate{0};
    std::atomic<int> lists{0};    // software lists the machines name, once the list is read
    std::atomic<bool> read{false}; // the whole list is read (or the read has ended)
    std::atomic<bool> complete{false}; // set before READ: the list reached MAME's closing line
    // Called with the name of each software list a machine (of any kind) names, in file order.
    std::function<void(QByteArrayView name)> listNamed;
    // Called with every line of the list, in order, for a reader beside the catalogue's.
    std::function<void(QByteArrayView line)> eachLine;
};

// Where NAME stands among the names of MAME's machines, in thousandths.
int nameEstimate(QByteArrayView name);

// Parses a file MAME is still writing, following it to its end; otherwise as parse().
Result parseGrowing(const QString &path, const GrowingFile &growing, Counters *counters, Progress *progress);

// The clean-up of chip texts: "__big_", "__little_", "_" and the entities
// (CPU texts), or "_" and the entities (sound texts); letter case ignored.
void cleanCpuText(QString &text);
void cleanSoundText(QString &text);

// " @ #.###### MHz" or " @ #.### KHz" for a clock in Hz.
QString clockText(qint64 hz);
// A number in the pattern "#.####…": at most DECIMALS decimals, no trailing
// zeros, no point for a whole number, and no "0" before the point.
QString patternNumber(double value, int decimals);

} // namespace ListXmlParser
