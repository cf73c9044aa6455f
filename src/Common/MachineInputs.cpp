#include "Common/MachineInputs.h"

#include "Common/TextFile.h"

#include <QFileInfo>

namespace MachineInputs {

namespace {

const QString kInputsFormat = QStringLiteral("kestrelan.inputs");
constexpr int kInputsVersion = 1;

// A control's field holds its values separated by commas; none of them may hold one.
QString controlPart(const QString &v)
{
    QString out = TextFile::fieldText(v);
    out.replace(u',', u' ');
    return out;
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
    const auto it = m_index.constFind(zip);
    return it == m_index.cend() ? nullptr : &m_machines[static_cast<size_t>(*it)];
}

void Table::insert(const QString &zip, Machine machine)
{
    const auto it = m_index.constFind(zip);
    if (it != m_index.cend()) {
        m_machines[static_cast<size_t>(*it)] = std::move(machine);
        return;
    }
    m_index.insert(zip, static_cast<int>(m_machines.size()));
    m_zips.append(zip);
    m_machines.push_back(std::move(machine));
}

bool save(const QString &path, const Table &t)
{
    QStringList lines;
    lines.reserve(t.size() + 1);
    lines << TextFile::joinFields({kInputsFormat, QString::number(kInputsVersion), t.build, QString::number(t.catalogueSize)});
    for (int i = 0; i < t.size(); ++i) {
        const Machine &m = t.at(i);
        QStringList f{t.zips()[i], QString::number(m.players), QString::number(m.coins),
                      m.service ? QStringLiteral("1") : QStringLiteral("0"),
                      m.tilt ? QStringLiteral("1") : QStringLiteral("0")};
        for (const Control &c : m.controls) {
            f << QStringList{controlPart(c.type), QString::number(c.player), QString::number(c.buttons),
                             QString::number(c.reqButtons), controlPart(c.ways), controlPart(c.ways2), controlPart(c.ways3)}
                     .join(u',');
        }
        lines << TextFile::joinFields(f);
    }
    return TextFile::writeLines(path, lines, TextFile::Encoding::Utf8Bom);
}

std::optional<Table> load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QStringList lines = TextFile::readLines(path, TextFile::Fallback::Utf8);
    const QString name = QFileInfo(path).fileName();
    auto damaged = [&name](qsizetype line) {
        return TextFile::ReadError(QStringLiteral("%1: %2 行目が壊れています。").arg(name).arg(line + 1));
    };
    const QStringList head = lines.isEmpty() ? QStringList() : TextFile::splitTab(lines.first());
    if (head.size() != 4 || head[0] != kInputsFormat)
        throw TextFile::ReadError(QStringLiteral("%1: 入力情報のファイルではありません。").arg(name));
    if (head[1] != QString::number(kInputsVersion))
        throw TextFile::ReadError(QStringLiteral("%1: 形式 %2 には対応していません。").arg(name, head[1]));
    Table t;
    t.build = head[2];
    try {
        t.catalogueSize = TextFile::toInt(head[3]);
    } catch (const TextFile::ReadError &) {
        throw damaged(0);
    }
    std::vector<QStringView> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        TextFile::splitTabViews(lines[i], fields);
        try {
            if (fields.size() < 5 || fields[0].isEmpty())
                throw damaged(i);
            Machine m;
            m.players = TextFile::toInt(fields[1]);
            m.coins = TextFile::toInt(fields[2]);
            m.service = TextFile::toInt(fields[3]) != 0;
            m.tilt = TextFile::toInt(fields[4]) != 0;
            for (size_t k = 5; k < fields.size(); ++k) {
                const QList<QStringView> v = fields[k].split(u',');
                if (v.size() != 7 || v[0].isEmpty())
                    throw damaged(i);
                Control c;
                c.type = v[0].toString();
                c.player = TextFile::toInt(v[1]);
                c.buttons = TextFile::toInt(v[2]);
                c.reqButtons = TextFile::toInt(v[3]);
                c.ways = v[4].toString();
                c.ways2 = v[5].toString();
                c.ways3 = v[6].toString();
                m.controls.push_back(std::move(c));
            }
            if (m.players < 0 || m.coins < 0)
                throw damaged(i);
            t.insert(fields[0].toString(), std::move(m));
        } catch (const TextFile::ReadError &) {
            throw damaged(i);
        }
    }
    return t;
}

int buttons(const Machine &m)
{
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
    QString caption = c.type;
    for (const auto &[type, text] : names) {
        if (c.type == QLatin1String(type)) {
            caption = QString::fromUtf8(text);
            break;
        }
    }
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
