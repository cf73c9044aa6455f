/*
 * Saves and loads the per-machine input table as tab-separated UTF-8 text, and turns a machine's
 * controls into the captions the panel shows. encode() writes a header of format name, version,
 * build and catalogue size, then one line per machine: zip, players, coins, the service and tilt
 * flags, and one comma-joined field per control. load() reads exactly that layout back and rejects
 * anything else with a ReadError naming the line. Table keeps zips and machines in two parallel
 * lists and builds its name index lazily, on the first find() after a change.
 */
#include "Common/MachineInputs.h"

#include "Common/TextFile.h"

#include <QFileInfo>

namespace MachineInputs {

namespace {

const QString kInputsFormat = QStringLiteral("kestrelan.inputs");
constexpr int kInputsVersion = 1;

// A control's field holds its values separated by commas; none of them may
// hold one, nor a TAB or a line break.
void appendControlPart(QByteArray &out, const QString &v)
{
    // Only the bytes appended here are scanned. UTF-8 writes every non-ASCII character with bytes
    // of 0x80 and above, so swapping a single ASCII byte can never split a character.
    const qsizetype from = out.size();
    out += v.toUtf8();
    for (qsizetype i = from; i < out.size(); ++i) {
        const char ch = out[i];
        if (ch == ',' || ch == '\t' || ch == '\r' || ch == '\n')
            out[i] = ' ';
    }
}

bool isInputKeyPanel(const QString &type)
{
    return type == QLatin1String("mahjong") || type == QLatin1String("hanafuda") || type == QLatin1String("gambling")
        || type == QLatin1String("keypad") || type == QLatin1String("keyboard");
}

} // namespace

QString fileName()
{
    return kInputsFormat;
}

const Machine *Table::find(const QString &zip) const
{
    // Rebuilt whole from m_zips after any insert() or append(). QHash::insert keeps the last index
    // for a repeated zip, so the later machine of that name is the one found.
    if (!m_indexed) {
        m_index.clear();
        m_index.reserve(m_zips.size());
        for (int i = 0; i < m_zips.size(); ++i)
            m_index.insert(m_zips[i], i);
        m_indexed = true;
    }
    const auto it = m_index.constFind(zip);
    // The pointer points into m_machines and is good only until the next insert() or append(),
    // which may reallocate it.
    return it == m_index.cend() ? nullptr : &m_machines[static_cast<size_t>(*it)];
}

void Table::insert(const QString &zip, Machine machine)
{
    m_zips.append(zip);
    m_machines.push_back(std::move(machine));
    m_indexed = false;
}

void Table::append(Table &&later)
{
    m_zips += later.m_zips;
    m_machines.insert(m_machines.end(), std::make_move_iterator(later.m_machines.begin()),
                      std::make_move_iterator(later.m_machines.end()));
    m_indexed = false;
    // Resetting LATER leaves it empty and consistent, rather than holding its old zips beside
    // moved-from machines.
    later = Table();
}

bool save(const QString &path, const Table &t)
{
    return TextFile::writeBytes(path, encode(t));
}

QByteArray encode(const Table &t)
{
    // Written as bytes: an import writes some 40,000 lines, and a list of
    // strings per line would cost more than the rest of the import's writing.
    QByteArray out;
    // A rough 48 bytes per machine plus the header, only to cut reallocations; the array still
    // grows past it.
    out.reserve(t.size() * 48 + 64);
    out += "\xEF\xBB\xBF";
    // These are the four header fields that load() checks: exactly four, the format name first and
    // the version as written here.
    out += TextFile::joinFields({kInputsFormat, QString::number(kInputsVersion), t.build, QString::number(t.catalogueSize)})
               .toUtf8();
    out += "\r\n";
    for (int i = 0; i < t.size(); ++i) {
        const Machine &m = t.at(i);
        // The zip gets the same clean-up, so a TAB or line break in it cannot shift the line's
        // fields.
        appendControlPart(out, t.zips()[i]);
        out += '\t';
        out += QByteArray::number(m.players);
        out += '\t';
        out += QByteArray::number(m.coins);
        out += m.service ? "\t1" : "\t0";
        out += m.tilt ? "\t1" : "\t0";
        for (const Control &c : m.controls) {
            out += '\t';
            appendControlPart(out, c.type);
            // Each control becomes seven comma-separated parts: type, player, buttons, required
            // buttons and the three ways. For example, "joy,1,2,0,8,," is a stick with no second
            // or third ways; load() insists on exactly seven.
            for (int n : {c.player, c.buttons, c.reqButtons}) {
                out += ',';
                out += QByteArray::number(n);
            }
            for (const QString *w : {&c.ways, &c.ways2, &c.ways3}) {
                out += ',';
                appendControlPart(out, *w);
            }
        }
        out += "\r\n";
    }
    return out;
}

std::optional<Table> load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QStringList lines = TextFile::readLines(path, TextFile::Fallback::Utf8);
    const QString name = QFileInfo(path).fileName();
    // LINE is zero-based with the header at 0; the message shows it one-based.
    auto damaged = [&name](qsizetype line) {
        return TextFile::ReadError(QStringLiteral("%1: %2 行目が壊れています。").arg(name).arg(line + 1));
    };
    // An empty file has no header and fails the same check as a foreign file.
    const QStringList head = lines.isEmpty() ? QStringList() : TextFile::splitTab(lines.first());
    if (head.size() != 4 || head[0] != kInputsFormat)
        throw TextFile::ReadError(QStringLiteral("%1: 入力情報のファイルではありません。").arg(name));
    if (head[1] != QString::number(kInputsVersion))
        throw TextFile::ReadError(QStringLiteral("%1: 形式 %2 には対応していません。").arg(name, head[1]));
    Table t;
    t.build = head[2];
    // A size field that is not a number is reported as damage to the first line.
    try {
        t.catalogueSize = TextFile::toInt(head[3]);
    } catch (const TextFile::ReadError &) {
        throw damaged(0);
    }
    std::vector<QStringView> fields;
    // A few kinds of control and ways, each kept once.
    TextFile::StringPool pool;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        TextFile::splitTabViews(lines[i], fields);
        // Any ReadError raised inside, from toInt or from the checks here, is rethrown as damage
        // to this line, so the caller always gets the line number.
        try {
            if (fields.size() < 5 || fields[0].isEmpty())
                throw damaged(i);
            Machine m;
            m.players = TextFile::toInt(fields[1]);
            m.coins = TextFile::toInt(fields[2]);
            m.service = TextFile::toInt(fields[3]) != 0;
            m.tilt = TextFile::toInt(fields[4]) != 0;
            // Fields from the sixth on are controls; a line of exactly five fields is a machine
            // with none.
            for (size_t k = 5; k < fields.size(); ++k) {
                const QList<QStringView> v = fields[k].split(u',');
                if (v.size() != 7 || v[0].isEmpty())
                    throw damaged(i);
                Control c;
                c.type = pool.intern(v[0]);
                c.player = TextFile::toInt(v[1]);
                c.buttons = TextFile::toInt(v[2]);
                c.reqButtons = TextFile::toInt(v[3]);
                c.ways = pool.intern(v[4]);
                c.ways2 = pool.intern(v[5]);
                c.ways3 = pool.intern(v[6]);
                m.controls.push_back(std::move(c));
            }
            if (m.players < 0 || m.coins < 0)
                throw damaged(i);
            // A repeated zip is stored twice; find() returns the later one.
            t.insert(fields[0].toString(), std::move(m));
        } catch (const TextFile::ReadError &) {
            throw damaged(i);
        }
    }
    return t;
}

int buttons(const Machine &m)
{
    // The result is zero when the machine has no controls or only key panels.
    int most = 0;
    for (const Control &c : m.controls) {
        if (!isInputKeyPanel(c.type))
            most = qMax(most, c.buttons);
    }
    return most;
}

QString controlCaption(const Control &c)
{
    static const std::pair<const char *, const char *> names[] = {
        {"joy", "ジョイスティック"},       {"doublejoy", "ダブルジョイスティック"},
        {"triplejoy", "トリプルジョイスティック"}, {"stick", "アナログスティック"},
        {"paddle", "パドル"},             {"pedal", "ペダル"},
        {"lightgun", "ライトガン"},       {"positional", "ポジショナル"},
        {"dial", "ダイヤル"},             {"trackball", "トラックボール"},
        {"mouse", "マウス"},              {"only_buttons", "ボタンのみ"},
        {"keypad", "キーパッド"},         {"keyboard", "キーボード"},
        {"mahjong", "麻雀パネル"},        {"hanafuda", "花札パネル"},
        {"gambling", "ギャンブルパネル"},
    };
    // A type missing from the table is shown as MAME prints it.
    QString caption = c.type;
    for (const auto &[type, text] : names) {
        if (c.type == QLatin1String(type)) {
            caption = QString::fromUtf8(text);
            break;
        }
    }
    // For example, ways "8" gives "8方向ジョイスティック" and "vertical2" gives "上下2方向ジョイスティック". "3 (half4)"
    // is not a number, so it gives "ジョイスティック（3 (half4)）".
    if (c.type == QLatin1String("joy") && !c.ways.isEmpty()) {
        bool number = false;
        c.ways.toInt(&number);
        if (number)
            return c.ways + QStringLiteral("方向") + caption;
        if (c.ways == QLatin1String("vertical2"))
            return QStringLiteral("上下2方向") + caption;
        return caption + QStringLiteral("（") + c.ways + QStringLiteral("）");
    }
    return caption;
}

QString describe(const Machine &m)
{
    QStringList out;
    // The head always carries the players; buttons and coins are added only when above zero, as in
    // "2人 / 6ボタン / コイン1".
    QString head = QString::number(m.players) + QStringLiteral("人");
    const int b = buttons(m);
    if (b > 0)
        head += QStringLiteral(" / ") + QString::number(b) + QStringLiteral("ボタン");
    if (m.coins > 0)
        head += QStringLiteral(" / コイン") + QString::number(m.coins);
    out << head;
    // Each kind of control once, in the list's order, with how many players have one.
    QStringList kinds;
    std::vector<int> counts;
    for (const Control &c : m.controls) {
        // Controls are grouped by caption text, key counts included. Two 8-way sticks give one
        // line, "8方向ジョイスティック×2"; an 8-way and a 4-way stick give two lines.
        QString k = controlCaption(c);
        if (isInputKeyPanel(c.type) && c.buttons > 0)
            k += QStringLiteral("（%1キー）").arg(c.buttons);
        const qsizetype at = kinds.indexOf(k);
        if (at < 0) {
            kinds << k;
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(at)];
        }
    }
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const int n = counts[static_cast<size_t>(i)];
        out << (n > 1 ? kinds[i] + QStringLiteral("×") + QString::number(n) : kinds[i]);
    }
    return out.join(u'\n');
}

} // namespace MachineInputs
