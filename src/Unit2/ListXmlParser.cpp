#include "Unit2/ListXmlParser.h"

#include "Common/HugePages.h"
#include "Common/LineReader.h"
#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Common/TextSet.h"
#include "Common/XmlText.h"

#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cstring>
#include <future>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using XmlText::attr;
using XmlText::elementText;

namespace ListXmlParser {

namespace {

Q_ALWAYS_INLINE bool startsWith(QByteArrayView line, const char *prefix, qsizetype n)
{
    return line.size() >= n && std::memcmp(line.data(), prefix, static_cast<size_t>(n)) == 0;
}
#define STARTS(line, lit) startsWith(line, lit, qsizetype(sizeof(lit) - 1))

template <size_t N>
inline bool contains(QByteArrayView line, const char (&text)[N])
{
    return XmlText::contains(line, QByteArrayView(text, qsizetype(N - 1)));
}

// The two tests that look through whole body lines run on millions of lines
// that hold neither text. Both texts are looked for in one pass, the first
// time a line is asked about either: sixteen places at a time are tested for
// each text's first and last character, and only where both are right is the
// rest compared.
class LineTexts {
public:
    explicit LineTexts(QByteArrayView line) : m_line(line) {}
    bool sampleName()
    {
        scan();
        return m_sample;
    }
    bool display()
    {
        scan();
        return m_display;
    }

private:
    static constexpr char kSample[] = "sample name";
    static constexpr char kDisplay[] = "<display ";
    static constexpr qsizetype kSampleSize = sizeof(kSample) - 1;
    static constexpr qsizetype kDisplaySize = sizeof(kDisplay) - 1;

    Q_ALWAYS_INLINE void at(qsizetype i)
    {
        const char *p = m_line.data() + i;
        const qsizetype left = m_line.size() - i;
        if (*p == 's' && left >= kSampleSize && std::memcmp(p, kSample, kSampleSize) == 0)
            m_sample = true;
        else if (*p == '<' && left >= kDisplaySize && std::memcmp(p, kDisplay, kDisplaySize) == 0)
            m_display = true;
    }
    void scan()
    {
        if (m_scanned)
            return;
        m_scanned = true;
        const char *s = m_line.data();
        const qsizetype len = m_line.size();
        qsizetype i = 0;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
        // A block tests the places [AT, AT + 16) for both texts; IGNORED masks places already tested.
        auto block = [&](qsizetype from, unsigned ignored) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + from));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + from + kSampleSize - 1));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + from + kDisplaySize - 1));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                                _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('s')), _mm_cmpeq_epi8(e, _mm_set1_epi8('e'))),
                                _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('<')), _mm_cmpeq_epi8(b, _mm_set1_epi8(' '))))))
                & ~ignored;
            while (mask) {
                at(from + __builtin_ctz(mask));
                mask &= mask - 1;
            }
        };
        // Blocks as long as every load stays inside the line; the last one overlaps the one before.
        const qsizetype blocked = len - (kSampleSize - 1); // the places whose loads stay inside
        if (blocked >= 16) {
            for (; i + 16 <= blocked; i += 16)
                block(i, 0);
            if (i < blocked)
                block(blocked - 16, ~(~0u << (i - (blocked - 16))));
            i = blocked;
        }
#endif
        // (no text starts where the shorter one does not fit)
        for (; i + kDisplaySize <= len; ++i)
            at(i);
    }

    QByteArrayView m_line;
    bool m_scanned = false;
    bool m_sample = false;
    bool m_display = false;
};

// Every value read ends up in a TAB-separated line of the catalogue or of
// _master.csv, where a TAB or a CR inside it would split the line.
inline QString text(QByteArrayView bytes)
{
    return TextFile::fieldText(QString::fromUtf8(bytes));
}

// The per-machine working state.
struct Machine {
    TRecordset r;
    QStringList cpus;
    QStringList sounds;
    QStringList displays;
    QString softlistLine;
    bool hasInput = false;
    MachineInputs::Machine inputs;
};

class Parser {
public:
    // Parses the bytes [BEGIN, END) of the file. Progress amounts are reported
    // scaled by SCALE (0: this part reports none, but still heeds the stop request).
    Parser(const QString &path, Progress *progress, qint64 begin = 0, qint64 end = -1, double scale = 1.0)
        : m_reader(path, begin, end), m_path(path), m_progress(progress), m_scale(scale)
    {
    }
    // Follows a growing file; its amounts are counted in machines, not bytes.
    Parser(const QString &path, const GrowingFile &growing, Counters *counters, Progress *progress)
        : m_reader(path, growing), m_path(path), m_progress(progress), m_scale(0.0), m_counters(counters),
          m_eachLine(counters && counters->eachLine ? &counters->eachLine : nullptr)
    {
    }

    void run();
    // The result, with the sets sorted.
    Result finish();
    // Takes in the machines of the part of the file that follows this one.
    void append(Parser &&later);
    bool endedInsideMachine() const { return m_result.endedInsideMachine; }

private:
    [[noreturn]] void notANumber(const char *name, QByteArrayView value) const
    {
        throw TextFile::ReadError(
            QStringLiteral("%1（%2）: %3 の値「%4」は数値ではありません。")
                .arg(QFileInfo(m_path).fileName(), m_machine.r.ZipName, QString::fromLatin1(name), text(value)));
    }
    qint64 integer(QByteArrayView line, const char *name) const
    {
        const QByteArrayView v = attr(line, name);
        bool ok = false;
        const qint64 n = QByteArray::fromRawData(v.data(), v.size()).toLongLong(&ok);
        if (!ok)
            notANumber(name, v);
        return n;
    }
    double decimal(QByteArrayView line, const char *name) const
    {
        const QByteArrayView v = attr(line, name);
        bool ok = false;
        const double d = QByteArray::fromRawData(v.data(), v.size()).toDouble(&ok);
        if (!ok)
            notANumber(name, v);
        return d;
    }

    void startMachine(QByteArrayView line);
    void bodyLine(QByteArrayView line);
    void driverLine(QByteArrayView line);
    void featureLine(QByteArrayView line);
    void displayLine(QByteArrayView line);
    void inputLine(QByteArrayView line);
    void controlLine(QByteArrayView line);
    QString controlWord(QByteArrayView bytes);
    void finishMachine();
    bool nextLine(QByteArrayView &line);
    const QString &clock(qint64 hz);
    static void noteName(TextSet &names, QSet<QString> &met, const QString &name);

    LineReader m_reader;
    QString m_path;
    Progress *m_progress;
    double m_scale = 1.0;
    Counters *m_counters = nullptr;
    const std::function<void(QByteArrayView)> *m_eachLine = nullptr;
    qint64 m_lineNo = 0;
    Machine m_machine;
    Result m_result;
    TextSet m_cpuNames;
    TextSet m_soundNames;
    // Chips repeat a few hundred names and clocks over tens of thousands of machines.
    QSet<QString> m_cpuMet;
    QSet<QString> m_soundMet;
    QHash<qint64, QString> m_clocks;
    QSet<QString> m_softlistLines;
    TextFile::StringPool m_pool;
    std::vector<std::pair<QByteArray, QString>> m_controlWords;
};

bool Parser::nextLine(QByteArrayView &line)
{
    if (!m_reader.next(line))
        return false;
    ++m_lineNo;
    if (m_eachLine)
        (*m_eachLine)(line);
    if (m_counters && m_counters->listNamed && line.size() > 16 && line[3] == 's' && STARTS(line, "\t\t<softwarelist "))
        m_counters->listNamed(attr(line, "name"));
    if ((m_lineNo & 0x3FFF) == 0 && m_progress) {
        if (m_scale > 0)
            m_progress->setAmount(qMin(m_reader.size(), qint64(m_reader.position() * m_scale)), m_reader.size());
        if (m_progress->stopRequested())
            throw TextFile::ReadError(QStringLiteral("中止しました。"));
    }
    return true;
}

void Parser::run()
{
    if (!m_reader.isOpen())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を開けません。").arg(m_path));
    // MAME writes about 7 KB per kept machine; room for all of them up front
    // (a followed file has no size yet: room for a full MAME's).
    const qint64 room = m_counters ? 40000 : m_reader.size() / 6000 + 16;
    m_result.records.reserve(static_cast<size_t>(qMin<qint64>(room, kMaxRecords + 1)));
    adviseHugePages(m_result.records.data(), m_result.records.capacity() * sizeof(TRecordset));
    QByteArrayView line;
    while (nextLine(line)) {
        if (STARTS(line, "</mame>")) {
            m_result.complete = true;
            continue;
        }
        if (contains(line, "<mame build=")) {
            QString build = text(attr(line, "build"));
            const qsizetype paren = build.indexOf(u'(');
            if (paren >= 0)
                build.truncate(paren);
            m_result.build = build;
        }
        if (!(STARTS(line, "\t<game") || STARTS(line, "\t<machi")))
            continue;
        if (m_counters) {
            // The devices come after every machine: the list is nearly read then.
            const int at = contains(line, "isdevice=\"yes\"") ? 999 : nameEstimate(attr(line, "name"));
            if (at > m_counters->estimate.load(std::memory_order_relaxed))
                m_counters->estimate.store(at, std::memory_order_relaxed);
        }
        if (contains(line, "runnable=\"no\"") || contains(line, "isbios=\"yes\""))
            continue;
        startMachine(line);
        bool ended = false;
        while (nextLine(line)) {
            if (line == QByteArrayView("\t</game>") || line == QByteArrayView("\t</machine>")) {
                ended = true;
                break;
            }
            bodyLine(line);
        }
        if (!ended) {
            // A file cut off inside a machine: the unfinished machine is dropped.
            m_result.endedInsideMachine = true;
            break;
        }
        finishMachine();
        if (m_counters)
            m_counters->kept.fetch_add(1, std::memory_order_relaxed);
    }
    if (m_reader.stopped())
        throw TextFile::ReadError(QStringLiteral("中止しました。"));
    if (m_reader.failed())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を読めません。").arg(m_path));
}

void Parser::append(Parser &&later)
{
    m_result.records.insert(m_result.records.end(), std::make_move_iterator(later.m_result.records.begin()),
                            std::make_move_iterator(later.m_result.records.end()));
    m_cpuNames.insertAll(later.m_cpuNames);
    m_soundNames.insertAll(later.m_soundNames);
    m_softlistLines.unite(later.m_softlistLines);
    m_result.inputs.append(std::move(later.m_result.inputs));
    if (later.m_result.build)
        m_result.build = later.m_result.build;
    m_result.endedInsideMachine = later.m_result.endedInsideMachine;
    m_result.complete = later.m_result.complete;
}

Result Parser::finish()
{
    if (m_progress)
        m_progress->setAmount(m_reader.size(), m_reader.size());
    m_result.cpuNames = m_cpuNames.sorted();
    m_result.soundNames = m_soundNames.sorted();
    m_result.softlistLines = QStringList(m_softlistLines.begin(), m_softlistLines.end());
    std::sort(m_result.softlistLines.begin(), m_result.softlistLines.end(),
              [](const QString &a, const QString &b) { return TextFile::compareAsciiCI(a, b) < 0; });
    return std::move(m_result);
}

// Where a large file can be cut in two: the start of a machine line past its middle.
qint64 splitPoint(const QString &path, qint64 threshold)
{
    QFile f(path);
    if (!TextFile::isReadableFile(path) || !f.open(QIODevice::ReadOnly) || f.size() < threshold)
        return -1;
    const qint64 from = f.size() / 2;
    if (!f.seek(from))
        return -1;
    // A machine is a few kilobytes; the next one starts soon after any point.
    QByteArray chunk;
    while (chunk.size() < (8 << 20)) {
        const QByteArray more = f.read(64 << 10);
        if (more.isEmpty())
            return -1;
        chunk += more;
        qsizetype at = -1;
        for (const char *start : {"\n\t<machine ", "\n\t<game "}) {
            const qsizetype p = chunk.indexOf(start);
            if (p >= 0 && (at < 0 || p < at))
                at = p;
        }
        if (at >= 0 && at + 16 <= chunk.size())
            return from + at + 1;
    }
    return -1;
}

void Parser::startMachine(QByteArrayView line)
{
    m_machine = Machine();
    TRecordset &r = m_machine.r;
    r.Year = QStringLiteral("????");
    r.Master = true;
    r.MasterID = kNoRecord;
    r.Sounds = QStringLiteral("--");
    r.Screens = QStringLiteral("--");
    r.Color = r.Sound = r.GFX = r.Protect = r.Cocktail = r.SaveState = TGameStatus::gsUnknown;
    r.CHDOnly = true;
    if (contains(line, "name="))
        r.ZipName = text(attr(line, "name"));
    if (contains(line, "cloneof=")) {
        r.CloneOf = text(attr(line, "cloneof"));
        r.Master = false;
    }
    if (contains(line, "romof="))
        r.RomOf = text(attr(line, "romof"));
    if (contains(line, "sampleof="))
        r.SampleOf = text(attr(line, "sampleof"));
    if (contains(line, "sourcefile="))
        r.Source = m_pool.intern(text(attr(line, "sourcefile")));
    r.isMechanical = contains(line, "ismechanical=\"yes\"");
}

void Parser::bodyLine(QByteArrayView line)
{
    TRecordset &r = m_machine.r;
    // Every prefix below but one starts with two TABs and "<"; the letter
    // after them rules out most tests with one comparison. The order of the
    // tests, and so which one a line meets first, stays as it is.
    const bool two = STARTS(line, "\t\t<");
    const char c = two && line.size() > 3 ? line[3] : '\0';
    LineTexts texts(line);
    if (c == 'd' && STARTS(line, "\t\t<desc")) {
        r.DescE = XmlText::DecodeXmlEntities(text(elementText(line)));
    } else if (c == 'y' && STARTS(line, "\t\t<year")) {
        r.Year = m_pool.intern(text(elementText(line)));
    } else if (c == 'm' && STARTS(line, "\t\t<manu")) {
        r.Maker = XmlText::DecodeXmlEntities(text(elementText(line)));
    } else if (c == 'r' && STARTS(line, "\t\t<rom") && r.CHDOnly) {
        // A machine needs only its disk image while none of its ROMs must be
        // found in an archive of its own: a ROM without a dump, or one merged
        // from the parent or the BIOS, leaves it set.
        if (!contains(line, "status=\"nodump\"") && attr(line, "merge").isEmpty())
            r.CHDOnly = false;
    } else if (c == 's' && STARTS(line, "\t\t<sou")) {
        r.Channels = static_cast<quint8>(integer(line, "channels"));
    } else if (c == 'd' && STARTS(line, "\t\t<disk")) {
        r.CHD = text(attr(line, "name"));
        if (!attr(line, "merge").isEmpty())
            r.CHDMerge = true;
        if (attr(line, "region") == QByteArrayView("laserdisc"))
            r.LD = true;
        if (attr(line, "status") == QByteArrayView("nodump"))
            r.CHDNoDump = true;
    } else if (c == 'i' && STARTS(line, "\t\t<input")) {
        inputLine(line);
    } else if (!two && STARTS(line, "\t\t\t<control")) {
        controlLine(line);
        if (contains(line, "lightgun"))
            r.LightGun = true;
        if (contains(line, "dial") || contains(line, "paddle") || contains(line, "stick") || contains(line, "trackball"))
            r.Analog = true;
    } else if (texts.sampleName()) {
        if (r.SampleOf.isEmpty())
            r.SampleOf = r.ZipName;
    } else if (c == 'd' && STARTS(line, "\t\t<dr")) {
        driverLine(line);
    } else if (c == 'f' && STARTS(line, "\t\t<feature")) {
        featureLine(line);
    } else if (c == 'c' && STARTS(line, "\t\t<chip type=\"cpu\"")) {
        const QString name = text(attr(line, "name"));
        const QString tag = text(attr(line, "tag"));
        noteName(m_cpuNames, m_cpuMet, name);
        QString entry = name + clock(integer(line, "clock"));
        if (tag == QLatin1String("soundcpu"))
            entry += QStringLiteral(" (sound)");
        else if (tag == QLatin1String("audiocpu"))
            entry += QStringLiteral(" (audio)");
        else if (tag == QLatin1String("maincpu"))
            entry += QStringLiteral(" (main)");
        else if (!TextFile::trimmed(tag).isEmpty())
            entry += QStringLiteral(" (") + tag + u')';
        m_machine.cpus.append(entry);
    } else if (c == 'c' && STARTS(line, "\t\t<chip type=\"audi")) {
        const QString name = text(attr(line, "name"));
        if (name == QLatin1String("Speaker"))
            return;
        noteName(m_soundNames, m_soundMet, name);
        QString entry = name;
        if (contains(line, "clock"))
            entry += clock(integer(line, "clock"));
        m_machine.sounds.append(entry);
    } else if (texts.display()) {
        displayLine(line);
    } else if (c == 's' && STARTS(line, "\t\t<software")) {
        if (m_machine.softlistLine.isEmpty())
            m_machine.softlistLine = r.ZipName;
        m_machine.softlistLine += u'\t' + text(attr(line, "name"));
    }
}

const QString &Parser::clock(qint64 hz)
{
    auto it = m_clocks.find(hz);
    if (it == m_clocks.end())
        it = m_clocks.insert(hz, clockText(hz));
    return it.value();
}

// A spelling met before is in the set already: the set's own look-up, which
// folds the letter case first, is left for the new ones.
void Parser::noteName(TextSet &names, QSet<QString> &met, const QString &name)
{
    if (met.contains(name))
        return;
    met.insert(name);
    names.insert(name);
}

void Parser::driverLine(QByteArrayView line)
{
    TRecordset &r = m_machine.r;
    if (contains(line, "emulation=\"good\""))
        r.Status = true;
    if (contains(line, "color=\"good\""))
        r.Color = TGameStatus::gsGood;
    else if (contains(line, "color=\"preliminary\""))
        r.Color = TGameStatus::gsPreliminary;
    else if (contains(line, "color=\"imperfect\""))
        r.Color = TGameStatus::gsImperfect;
    if (contains(line, "sound=\"good\""))
        r.Sound = TGameStatus::gsGood;
    else if (contains(line, "sound=\"preliminary\""))
        r.Sound = TGameStatus::gsPreliminary;
    else if (contains(line, "sound=\"imperfect\""))
        r.Sound = TGameStatus::gsImperfect;
    if (contains(line, "graphic=\"good\""))
        r.GFX = TGameStatus::gsGood;
    else if (contains(line, "graphic=\""))
        r.GFX = TGameStatus::gsImperfect;
    if (contains(line, "protection=\"preliminary\""))
        r.Protect = TGameStatus::gsPreliminary;
    if (contains(line, "cocktail=\"preliminary\""))
        r.Cocktail = TGameStatus::gsPreliminary;
    if (contains(line, "savestate=\"supported\""))
        r.SaveState = TGameStatus::gsGood;
    else if (contains(line, "savestate=\"unsupported\""))
        r.SaveState = TGameStatus::gsPreliminary;
    if (contains(line, "palettesize"))
        r.Palettesize = static_cast<qint32>(integer(line, "palettesize"));
}

void Parser::featureLine(QByteArrayView line)
{
    struct Rule {
        const char *text;
        TGameStatus TRecordset::*field;
        TGameStatus value;
    };
    static const Rule rules[] = {
        {"\"sound\" status=\"unemulated\"", &TRecordset::Sound, TGameStatus::gsPreliminary},
        {"\"sound\" status=\"imperfect\"", &TRecordset::Sound, TGameStatus::gsImperfect},
        {"\"graphics\" status=\"imperfect\"", &TRecordset::GFX, TGameStatus::gsImperfect},
        {"\"graphics\" status=\"unemulated\"", &TRecordset::GFX, TGameStatus::gsPreliminary},
        {"\"protection\" status=\"unemulated\"", &TRecordset::Protect, TGameStatus::gsPreliminary},
        {"\"protection\" status=\"imperfect\"", &TRecordset::Protect, TGameStatus::gsImperfect},
        {"\"palette\" status=\"unemulated\"", &TRecordset::Color, TGameStatus::gsPreliminary},
        {"\"palette\" status=\"imperfect\"", &TRecordset::Color, TGameStatus::gsImperfect},
    };
    for (const Rule &rule : rules) {
        if (XmlText::contains(line, QByteArrayView(rule.text))) {
            m_machine.r.*(rule.field) = rule.value;
            return;
        }
    }
}

void Parser::displayLine(QByteArrayView line)
{
    TRecordset &r = m_machine.r;
    if (contains(line, "vector"))
        r.Vector = true;
    const QByteArrayView rotate = attr(line, "rotate");
    QByteArrayView first = attr(line, "width");
    QByteArrayView second = attr(line, "height");
    const char *firstName = "width";
    const char *secondName = "height";
    if (rotate == QByteArrayView("90") || rotate == QByteArrayView("270")) {
        r.Vertical = true;
        std::swap(first, second);
        std::swap(firstName, secondName);
    }
    const double refresh = decimal(line, "refresh");
    QString entry;
    if (r.Vector) {
        entry = QStringLiteral("Vector @ ") + patternNumber(refresh, 6) + QStringLiteral(" Hz");
    } else {
        entry = text(first) + u'x' + text(second) + QStringLiteral(" @ ") + patternNumber(refresh, 6)
            + QStringLiteral(" Hz");
        if (r.ResX == 0) {
            r.ResX = static_cast<quint16>(integer(line, firstName));
            r.ResY = static_cast<quint16>(integer(line, secondName));
        }
    }
    m_machine.displays.append(entry);
    ++r.NumScreens;
}

// Calls F(name, value) for each name="value" of the element on LINE, in one
// pass: a control line has up to a dozen of them, and MAME writes some forty
// thousand such lines.
template <typename F>
void forEachAttr(QByteArrayView line, F f)
{
    const char *p = line.data();
    const char *const end = p + line.size();
    while (p < end && *p != ' ')
        ++p;
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        const char *name = p;
        while (p < end && *p != '=' && *p != ' ')
            ++p;
        if (p + 1 >= end || *p != '=' || p[1] != '"')
            return;
        const QByteArrayView n(name, p - name);
        const char *value = p + 2;
        p = value;
        while (p < end && *p != '"')
            ++p;
        if (p >= end)
            return;
        f(n, QByteArrayView(value, p - value));
        ++p;
    }
}

// A count of players, coins or buttons; one that is not a number counts as not given.
inline int inputCount(QByteArrayView v)
{
    bool ok = false;
    const int n = QByteArray::fromRawData(v.data(), v.size()).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

// The few texts the control lines repeat (types and ways), each made once.
QString Parser::controlWord(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    for (const auto &[key, word] : m_controlWords) {
        if (key == bytes)
            return word;
    }
    m_controlWords.emplace_back(bytes.toByteArray(), text(bytes));
    return m_controlWords.back().second;
}

void Parser::inputLine(QByteArrayView line)
{
    MachineInputs::Machine &m = m_machine.inputs;
    m_machine.hasInput = true;
    forEachAttr(line, [&m](QByteArrayView name, QByteArrayView value) {
        if (name == QByteArrayView("players"))
            m.players = inputCount(value);
        else if (name == QByteArrayView("coins"))
            m.coins = inputCount(value);
        else if (name == QByteArrayView("service"))
            m.service = value == QByteArrayView("yes");
        else if (name == QByteArrayView("tilt"))
            m.tilt = value == QByteArrayView("yes");
    });
}

void Parser::controlLine(QByteArrayView line)
{
    MachineInputs::Control c;
    forEachAttr(line, [this, &c](QByteArrayView name, QByteArrayView value) {
        if (name == QByteArrayView("type"))
            c.type = controlWord(value);
        else if (name == QByteArrayView("player"))
            c.player = inputCount(value);
        else if (name == QByteArrayView("buttons"))
            c.buttons = inputCount(value);
        else if (name == QByteArrayView("reqbuttons"))
            c.reqButtons = inputCount(value);
        else if (name == QByteArrayView("ways"))
            c.ways = controlWord(value);
        else if (name == QByteArrayView("ways2"))
            c.ways2 = controlWord(value);
        else if (name == QByteArrayView("ways3"))
            c.ways3 = controlWord(value);
    });
    if (!c.type.isEmpty())
        m_machine.inputs.controls.push_back(std::move(c));
}

// ",a,2 x b": each distinct entry once, in first-seen order, with its count.
QString joined(const QStringList &entries)
{
    QString out;
    const qsizetype n = entries.size();
    auto add = [&out](const QString &e, int count) {
        out += u',';
        if (count > 1)
            out += QString::number(count) + QStringLiteral(" x ");
        out += e;
    };
    // A machine has a handful of chips and screens: comparing each with the
    // others beats building hash tables for every machine.
    if (n <= 16) {
        for (qsizetype i = 0; i < n; ++i) {
            bool seen = false;
            for (qsizetype j = 0; j < i && !seen; ++j)
                seen = entries[j] == entries[i];
            if (seen)
                continue;
            int count = 1;
            for (qsizetype j = i + 1; j < n; ++j)
                count += entries[j] == entries[i] ? 1 : 0;
            add(entries[i], count);
        }
        return out;
    }
    QHash<QString, int> counts;
    for (const QString &e : entries)
        ++counts[e];
    QSet<QString> done;
    for (const QString &e : entries) {
        if (done.contains(e))
            continue;
        done.insert(e);
        add(e, counts.value(e));
    }
    return out;
}

void Parser::finishMachine()
{
    TRecordset &r = m_machine.r;
    if (!m_machine.softlistLine.isEmpty())
        m_softlistLines.insert(m_machine.softlistLine);
    if (m_machine.hasInput)
        m_result.inputs.insert(r.ZipName, std::move(m_machine.inputs));

    QString cpus = joined(m_machine.cpus).mid(1);
    cleanCpuText(cpus);
    r.CPUs = m_pool.intern(cpus);

    if (r.Maker.contains(u'&'))
        XmlText::replaceAll(r.Maker, QStringLiteral("&#233;"), QStringLiteral("e"));
    if (r.Maker == QLatin1String("unknown") || r.Maker == QLatin1String("Unknown"))
        r.Maker = QStringLiteral("<unknown>");
    r.Maker = m_pool.intern(r.Maker);

    const QString sounds = joined(m_machine.sounds);
    if (!sounds.isEmpty()) {
        QString s = sounds.mid(1);
        cleanSoundText(s);
        r.Sounds = m_pool.intern(s);
    }

    if (r.NumScreens >= 1) {
        QString prefix = r.Vector ? QStringLiteral("ベクタ，") : QStringLiteral("ラスタ，");
        prefix += r.Vertical ? QStringLiteral("縦表示，") : QStringLiteral("横表示，");
        if (!r.Vector && r.Palettesize != 0)
            prefix += QString::number(r.Palettesize) + QStringLiteral("色，");
        prefix += QString::number(r.NumScreens) + QStringLiteral("画面");
        r.Screens = m_pool.intern(prefix + joined(m_machine.displays));
    }
    m_result.records.push_back(std::move(r));
}

} // namespace

void cleanSoundText(QString &text)
{
    // Every replacement needs a "_" or a "&" to find.
    if (!text.contains(u'_') && !text.contains(u'&'))
        return;
    // ("_" has no other letter case.)
    text.replace(u'_', u' ');
    if (!text.contains(u'&'))
        return;
    XmlText::replaceAll(text, QStringLiteral("&quot;"), QStringLiteral("\""));
    XmlText::replaceAll(text, QStringLiteral("&amp;"), QStringLiteral("&"));
    XmlText::replaceAll(text, QStringLiteral("&lt;"), QStringLiteral("<"));
    XmlText::replaceAll(text, QStringLiteral("&gt;"), QStringLiteral(">"));
}

void cleanCpuText(QString &text)
{
    if (!text.contains(u'_') && !text.contains(u'&'))
        return;
    if (text.contains(QLatin1String("__"))) {
        XmlText::replaceAll(text, QStringLiteral("__big_"), QStringLiteral(" (big)"));
        XmlText::replaceAll(text, QStringLiteral("__little_"), QStringLiteral(" (little)"));
    }
    cleanSoundText(text);
}

QString patternNumber(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == QLatin1String("0"))
        return QString();
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return s;
}

QString clockText(qint64 hz)
{
    if (hz >= 1000000)
        return QStringLiteral(" @ ") + patternNumber(hz / 1e6, 6) + QStringLiteral(" MHz");
    return QStringLiteral(" @ ") + patternNumber(hz / 1e3, 3) + QStringLiteral(" KHz");
}

int nameEstimate(QByteArrayView name)
{
    // The share of MAME 0.251's 39,446 machines before each first character
    // (0-9, a-z), and within one the share before each second character,
    // taken over all of them; near enough for a progress bar at every version.
    static const short kFirst[37] = {0,   0,   1,   2,   3,   4,   4,   4,   5,   5,   5,   45,  74,
                                     112, 141, 184, 207, 241, 261, 271, 317, 331, 346, 581, 595, 602,
                                     661, 666, 692, 911, 949, 953, 976, 991, 994, 996, 1000};
    static const short kSecond[37] = {0,  0,  3,  4,  4,  20, 22, 24, 24, 25, 25, 32, 34, 52, 53, 59, 60, 61, 63,
                                      67, 67, 68, 70, 72, 74, 80, 85, 85, 89, 92, 94, 97, 98, 98, 99, 100, 100};
    // In MAME's (byte) order: digits, then "_", then letters.
    auto rank = [](char c) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c < '0')
            return 0;
        if (c <= '9')
            return c - '0';
        if (c < 'a')
            return 10;
        if (c <= 'z')
            return c - 'a' + 10;
        return 35;
    };
    if (name.isEmpty())
        return 0;
    const int first = rank(name[0]);
    const int second = name.size() > 1 ? rank(name[1]) : 0;
    const int low = kFirst[first], high = kFirst[first + 1];
    return qMin(998, low + (high - low) * kSecond[second] / 100);
}

Result parseGrowing(const QString &path, const GrowingFile &growing, Counters *counters, Progress *progress)
{
    Parser whole(path, growing, counters, progress);
    whole.run();
    Result result = whole.finish();
    if (counters) {
        counters->complete.store(result.complete && !result.endedInsideMachine);
        QSet<QStringView> lists;
        for (const QString &line : result.softlistLines) {
            const QList<QStringView> fields = QStringView(line).split(u'\t');
            for (qsizetype i = 1; i < fields.size(); ++i)
                lists.insert(fields[i]);
        }
        counters->lists.store(static_cast<int>(lists.size()));
    }
    return result;
}

Result parse(const QString &path, Progress *progress, qint64 splitThreshold)
{
    // A large list is read in two parts at once, cut at the start of a
    // machine. When the first part ends inside a machine (a broken file), the
    // one pass over the whole file decides, as the parts cannot.
    const qint64 cut = splitThreshold >= 0 ? splitPoint(path, splitThreshold) : -1;
    if (cut > 0) {
        const double scale = double(QFileInfo(path).size()) / double(cut);
        Parser first(path, progress, 0, cut, scale);
        Parser second(path, progress, cut, -1, 0.0);
        auto later = std::async(std::launch::async, [&second] { second.run(); });
        try {
            first.run();
        } catch (...) {
            later.wait();
            throw;
        }
        later.get();
        if (!first.endedInsideMachine()) {
            first.append(std::move(second));
            return first.finish();
        }
    }
    Parser whole(path, progress);
    whole.run();
    return whole.finish();
}

} // namespace ListXmlParser
