#include "Unit2/HashSoftlists.h"

#include "Unit2/PlainXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <expat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace HashSoftlists {

namespace {

// Bytes of the MAME form, appended without a call into Qt for each piece:
// the array is kept at its full capacity, and cut to what was written when taken.
class FormBytes {
public:
    void add(const char *s, qsizetype n)
    {
        if (n <= 0)
            return;
        if (n > m_bytes.size() - m_size)
            grow(n);
        std::memcpy(m_bytes.data() + m_size, s, size_t(n));
        m_size += n;
    }
    void add(QByteArrayView v) { add(v.data(), v.size()); }
    template <size_t N>
    void add(const char (&literal)[N])
    {
        add(literal, qsizetype(N - 1));
    }
    void add(const FormBytes &other) { add(other.m_bytes.constData(), other.m_size); }

    // The escaping of MAME's list output: these four characters, nothing else.
    void addEscaped(QByteArrayView value)
    {
        if (6 * value.size() > m_bytes.size() - m_size)
            grow(6 * value.size());
        char *out = m_bytes.data() + m_size;
        for (const char c : value) {
            switch (c) {
            case '"':
                std::memcpy(out, "&quot;", 6);
                out += 6;
                break;
            case '&':
                std::memcpy(out, "&amp;", 5);
                out += 5;
                break;
            case '<':
                std::memcpy(out, "&lt;", 4);
                out += 4;
                break;
            case '>':
                std::memcpy(out, "&gt;", 4);
                out += 4;
                break;
            default:
                *out++ = c;
            }
        }
        m_size = out - m_bytes.constData();
    }
    void addEscaped(const FormBytes &other) { addEscaped(other.view()); }

    void reserve(qsizetype n)
    {
        if (n > m_bytes.size())
            m_bytes.resize(n);
    }
    void clear() { m_size = 0; }
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_size); }
    void swap(FormBytes &other)
    {
        m_bytes.swap(other.m_bytes);
        std::swap(m_size, other.m_size);
    }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        m_size = 0;
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype n) { m_bytes.resize(std::max(2 * m_bytes.size(), m_size + n + 256)); }

    QByteArray m_bytes; // its size is the capacity
    qsizetype m_size = 0;
};

template <size_t N>
bool named(QByteArrayView name, const char (&literal)[N])
{
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Expat's attributes as the list form reads them.
class ExpatAttributes {
public:
    explicit ExpatAttributes(const XML_Char **attrs) : m_attrs(attrs) {}
    bool find(const char *name, QByteArrayView *value) const
    {
        for (int i = 0; m_attrs[i]; i += 2) {
            if (std::strcmp(m_attrs[i], name) == 0) {
                *value = QByteArrayView(m_attrs[i + 1], qsizetype(std::strlen(m_attrs[i + 1])));
                return true;
            }
        }
        return false;
    }
    qsizetype newlineAt() const
    {
        for (int i = 0; m_attrs[i]; i += 2) {
            if (std::strchr(m_attrs[i + 1], '\n'))
                return i / 2;
        }
        return -1;
    }
    QByteArrayView name(qsizetype i) const { return QByteArrayView(m_attrs[2 * i], qsizetype(std::strlen(m_attrs[2 * i]))); }

private:
    const XML_Char **m_attrs;
};

// The MAME form of one list file, built from its elements as MAME's own list
// reader sees them (it uses expat): MAME ignores elements it does not know,
// keeps the last of a repeated description, year or publisher, and drops an
// info without a name or value. Either reader below drives it.
class ListForm {
public:
    ListForm(const QString &name, qsizetype fileSize) : m_name(name.toUtf8())
    {
        // The form is about a quarter of the file in MAME's lists.
        m_form.reserve(fileSize / 3 + 256);
    }

    // False, with problem(), when the list cannot be printed as MAME would.
    template <class Attributes>
    bool start(QByteArrayView name, const Attributes &attrs)
    {
        ++m_depth;
        if (m_depth == 1) {
            if (!named(name, "softwarelist"))
                return fail(QStringLiteral("softwarelist がありません。"));
            m_sawRoot = true;
            QByteArrayView description;
            attrs.find("description", &description);
            m_form.add("\t<softwarelist name=\"");
            m_form.add(m_name);
            m_form.add("\" description=\"");
            m_form.addEscaped(description);
            m_form.add("\">\n");
            return true;
        }
        if (m_depth == 2 && named(name, "software"))
            return startSoftware(attrs);
        if (m_depth == 3 && m_inSoftware) {
            if (named(name, "description"))
                m_field = Field::Description;
            else if (named(name, "year"))
                m_field = Field::Year;
            else if (named(name, "publisher"))
                m_field = Field::Publisher;
            if (m_field != Field::None) {
                m_text.clear();
                return true;
            }
            if (named(name, "info")) {
                QByteArrayView infoName, value;
                if (attrs.find("name", &infoName) && attrs.find("value", &value)) {
                    // MAME prints an info's name as it stands: a line break
                    // in it would start lines of its own.
                    if (infoName.contains('\n'))
                        return fail(QStringLiteral("info の name に改行があります。"));
                    m_infos.add("\t\t\t<info name=\"");
                    m_infos.add(infoName);
                    m_infos.add("\" value=\"");
                    m_infos.addEscaped(value);
                    m_infos.add("\"/>\n");
                }
                return true;
            }
        }
        if (m_depth == 4 && m_field != Field::None) {
            // Text with markup inside: not a case to guess at.
            return fail(QStringLiteral("%1 の中に要素があります。").arg(QString::fromUtf8(name)));
        }
        // The other values MAME prints on lines of their own (parts, data
        // areas, ROMs, shared features…): a line break in one of them would
        // start a line the import reads.
        if (const qsizetype i = attrs.newlineAt(); i >= 0)
            return fail(QStringLiteral("%1 の %2 に改行があります。").arg(QString::fromUtf8(name), QString::fromUtf8(attrs.name(i))));
        return true;
    }

    void end()
    {
        if (m_depth == 3 && m_field != Field::None) {
            FormBytes &to = m_field == Field::Description ? m_description
                : m_field == Field::Year                   ? m_year
                                                           : m_publisher;
            to.swap(m_text);
            m_field = Field::None;
        } else if (m_depth == 2 && m_inSoftware) {
            m_form.add(m_head);
            m_form.add("\t\t\t<description>");
            m_form.addEscaped(m_description);
            m_form.add("</description>\n\t\t\t<year>");
            m_form.addEscaped(m_year);
            m_form.add("</year>\n\t\t\t<publisher>");
            m_form.addEscaped(m_publisher);
            m_form.add("</publisher>\n");
            m_form.add(m_infos);
            m_form.add("\t\t</software>\n");
            ++m_items;
            m_inSoftware = false;
        }
        --m_depth;
    }

    bool wantsText() const { return m_field != Field::None && m_depth == 3; }
    void text(const char *s, qsizetype n) { m_text.add(s, n); }

    QString problem() const { return m_problem; }
    bool sawRoot() const { return m_sawRoot; }
    Parsed finish()
    {
        m_form.add("\t</softwarelist>\n");
        Parsed parsed;
        parsed.mameForm = m_form.take();
        parsed.items = m_items;
        return parsed;
    }

private:
    enum class Field { None, Description, Year, Publisher };

    bool fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }

    template <class Attributes>
    bool startSoftware(const Attributes &attrs)
    {
        QByteArrayView swName;
        if (!attrs.find("name", &swName) || swName.isEmpty()) {
            // MAME then drops the whole list with an error.
            return fail(QStringLiteral("software に name がありません。"));
        }
        m_inSoftware = true;
        m_head.clear();
        m_head.add("\t\t<software name=\"");
        m_head.addEscaped(swName);
        m_head.add("\"");
        if (QByteArrayView clone; attrs.find("cloneof", &clone) && !clone.isEmpty()) {
            m_head.add(" cloneof=\"");
            m_head.addEscaped(clone);
            m_head.add("\"");
        }
        QByteArrayView supported;
        if (attrs.find("supported", &supported)) {
            if (named(supported, "partial"))
                m_head.add(" supported=\"partial\"");
            else if (named(supported, "no"))
                m_head.add(" supported=\"no\"");
        }
        m_head.add(">\n");
        m_description.clear();
        m_year.clear();
        m_publisher.clear();
        m_infos.clear();
        return true;
    }

    QByteArray m_name;
    FormBytes m_form;
    int m_items = 0;
    QString m_problem;
    bool m_sawRoot = false;
    int m_depth = 0;
    bool m_inSoftware = false;
    Field m_field = Field::None;
    FormBytes m_text;
    FormBytes m_head, m_description, m_year, m_publisher, m_infos;
};

// Reads any list file, through expat, as MAME does.
class ExpatListReader {
public:
    ExpatListReader(const QString &name, qsizetype size) : m_form(name, size) {}

    std::optional<Parsed> parse(const QByteArray &xml, QString *reason)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) {
            *reason = QStringLiteral("メモリが足りません。");
            return std::nullopt;
        }
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ExpatListReader::onStart, &ExpatListReader::onEnd);
        XML_SetCharacterDataHandler(parser, &ExpatListReader::onText);
        m_parser = parser;
        const bool ok = XML_Parse(parser, xml.constData(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        if (!ok && m_problem.isEmpty()) {
            m_problem = QStringLiteral("%1 行目: %2")
                            .arg(XML_GetCurrentLineNumber(parser))
                            .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))));
        }
        XML_ParserFree(parser);
        if (ok && m_problem.isEmpty() && !m_form.sawRoot())
            m_problem = QStringLiteral("softwarelist がありません。");
        if (!m_problem.isEmpty()) {
            *reason = m_problem;
            return std::nullopt;
        }
        return m_form.finish();
    }

private:
    static void onStart(void *self, const XML_Char *name, const XML_Char **attrs)
    {
        auto *r = static_cast<ExpatListReader *>(self);
        if (!r->m_form.start(QByteArrayView(name, qsizetype(std::strlen(name))), ExpatAttributes(attrs)))
            r->stop();
    }
    static void onEnd(void *self, const XML_Char *)
    {
        static_cast<ExpatListReader *>(self)->m_form.end();
    }
    static void onText(void *self, const XML_Char *s, int len)
    {
        auto *r = static_cast<ExpatListReader *>(self);
        if (r->m_form.wantsText())
            r->m_form.text(s, len);
    }

    void stop()
    {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1 行目: %2").arg(XML_GetCurrentLineNumber(m_parser)).arg(m_form.problem());
        XML_StopParser(m_parser, XML_FALSE);
    }

    ListForm m_form;
    XML_Parser m_parser = nullptr;
    QString m_problem;
};

// Reads a list file written the plain way, giving up (nothing) on any other;
// for the files it reads it gives what expat's reader gives, at a fraction of the work.
std::optional<Parsed> parsePlain(QByteArrayView xml, const QString &name)
{
    ListForm form(name, xml.size());
    PlainXml::Reader<ListForm> reader(form);
    if (!reader.read(xml) || !form.sawRoot())
        return std::nullopt;
    return form.finish();
}

// MAME's own expansion of a path: $NAME or ${NAME} from the environment.
std::optional<QString> expanded(const QString &path)
{
    QString out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != u'$') {
            out += path[i];
            continue;
        }
        QString name;
        if (i + 1 < path.size() && path[i + 1] == u'{') {
            const qsizetype close = path.indexOf(u'}', i + 2);
            if (close < 0)
                return std::nullopt;
            name = path.mid(i + 2, close - i - 2);
            i = close;
        } else {
            qsizetype j = i + 1;
            while (j < path.size() && (path[j].isLetterOrNumber() || path[j] == u'_') && path[j].unicode() < 128)
                ++j;
            name = path.mid(i + 1, j - i - 1);
            i = j - 1;
        }
        if (name.isEmpty() || !qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            return std::nullopt;
        out += qEnvironmentVariable(name.toLocal8Bit().constData());
    }
    return out;
}

} // namespace

std::optional<QStringList> hashFolders(const QByteArray &showConfig, const QString &mameDir, QString *reason)
{
    for (const QByteArray &line : showConfig.split('\n')) {
        if (!line.startsWith("hashpath") || line.size() <= 8 || (line[8] != ' ' && line[8] != '\t'))
            continue;
        QString value = QString::fromUtf8(line.sliced(8)).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (value.isEmpty()) {
            *reason = QStringLiteral("hashpath が空です。");
            return std::nullopt;
        }
        QStringList folders;
        for (const QString &entry : value.split(u';')) {
            const std::optional<QString> path = expanded(entry);
            // An empty entry, or one starting with "~", is read by MAME in ways this reader does not follow.
            if (!path || path->isEmpty() || path->startsWith(u'~')) {
                *reason = QStringLiteral("hashpath「%1」をたどれません。").arg(value);
                return std::nullopt;
            }
            folders << QDir::cleanPath(QDir(mameDir).absoluteFilePath(*path));
        }
        return folders;
    }
    *reason = QStringLiteral("MAME の設定に hashpath がありません。");
    return std::nullopt;
}

std::optional<Parsed> parseList(const QByteArray &xml, const QString &name, QString *reason)
{
    // Nearly every list file is read by the plain reader; expat reads the
    // rest, and gives the reason for any that does not parse.
    if (std::optional<Parsed> parsed = parsePlain(xml, name))
        return parsed;
    return parseListExpat(xml, name, reason);
}

std::optional<Parsed> parseListPlain(const QByteArray &xml, const QString &name)
{
    return parsePlain(xml, name);
}

std::optional<Parsed> parseListExpat(const QByteArray &xml, const QString &name, QString *reason)
{
    return ExpatListReader(name, xml.size()).parse(xml, reason);
}

// One list file's entry; nothing, and the FAILURE, when it does not parse.
static std::optional<Folders::Entry> entryOf(const std::optional<Parsed> &parsed, const QString &name,
                                             const QString &where, const Folders::Convert &convert, const QString &why,
                                             QString *failure)
{
    if (!parsed) {
        *failure = QStringLiteral("「%1」を解析できません（%2）。").arg(QDir::toNativeSeparators(where), why);
        return std::nullopt;
    }
    Folders::Entry e;
    e.items = parsed->items;
    e.formSize = parsed->mameForm.size();
    if (e.items > 0)
        e.kept = convert ? convert(name, *parsed) : parsed->mameForm;
    return e;
}

static std::optional<Folders::Entry> listEntry(const QByteArray &xml, const QString &name, const QString &where,
                                               const Folders::Convert &convert, QString *failure)
{
    QString why;
    const std::optional<Parsed> parsed = parseList(xml, name, &why);
    return entryOf(parsed, name, where, convert, why, failure);
}

// The list files of one folder, read and converted by whichever thread takes
// each first. Shared with the helping threads, which may come late.
struct Folders::FileJobs {
    struct Result {
        std::optional<Entry> entry;
        QString failure;
    };
    std::vector<QFileInfo> files;
    std::vector<Result> results;
    std::function<bool()> stop;
    Convert convert;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable changed;
    size_t done = 0;

    void work()
    {
        for (size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1)) {
            // After a failure the later files need not be read: the first failure decides.
            if (!failed.load())
                read(files[i], results[i]);
            if (!results[i].entry)
                failed.store(true);
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_all();
        }
    }
    void waitAll()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return done == files.size(); });
    }
    void read(const QFileInfo &file, Result &r)
    {
        if (stop && stop()) {
            r.failure = QStringLiteral("中止しました。");
            return;
        }
        QFile f(file.filePath());
        if (!file.isFile() || !f.open(QIODevice::ReadOnly)) {
            r.failure = QStringLiteral("ファイル「%1」を読めません。").arg(QDir::toNativeSeparators(file.filePath()));
            return;
        }
        const QString cannotRead = QStringLiteral("ファイル「%1」を読めません。").arg(QDir::toNativeSeparators(file.filePath()));
        const qint64 size = f.size();
        if (size > (qint64(1) << 30)) {
            r.failure = cannotRead;
            return;
        }
        QByteArray xml(static_cast<qsizetype>(size), Qt::Uninitialized);
        const qint64 n = size > 0 ? f.read(xml.data(), size) : 0;
        if (n != size || f.error() != QFileDevice::NoError) {
            r.failure = cannotRead;
            return;
        }
        const QString name = file.fileName().chopped(4);
        QString why;
        const std::optional<Parsed> parsed = parseList(xml, name, &why);
        r.entry = entryOf(parsed, name, file.filePath(), convert, why, &r.failure);
    }
};

Folders::Folders(QStringList folders, QString mameDir, Convert convert)
    : m_folders(std::move(folders)), m_mameDir(std::move(mameDir)), m_convert(std::move(convert))
{
}

bool Folders::fail(const QString &reason)
{
    if (m_reason.isEmpty())
        m_reason = reason;
    return false;
}

bool Folders::keep(Place &place, const QString &name, const QByteArray &xml, const QString &where)
{
    QString failure;
    std::optional<Entry> e = listEntry(xml, name, where, m_convert, &failure);
    if (!e)
        return fail(failure);
    place.lists.insert(name, std::move(*e));
    if (place.archive)
        place.folded.insert(name.toLower(), name);
    return true;
}

bool Folders::read(const std::function<bool()> &stop)
{
    m_places.clear();
    m_reason.clear();
    m_above.clear();
    for (const QString &folder : m_folders) {
        if (!readFolder(folder, stop))
            return false;
        // Past the folder's own archive, MAME looks for a list it has not
        // found inside an archive named after each folder above it (the path
        // below it a member path), up to one named ".zip" in its working
        // folder; this reader does not look there.
        QString above = folder;
        for (qsizetype slash = above.lastIndexOf(u'/'); slash >= 0; slash = above.lastIndexOf(u'/')) {
            above.truncate(slash);
            for (const char *suffix : {".zip", ".7z"}) {
                const QString archive = above.isEmpty() ? QDir(m_mameDir).filePath(QString::fromLatin1(suffix))
                                                        : above + QString::fromLatin1(suffix);
                if (m_above.isEmpty() && QFileInfo::exists(archive))
                    m_above = archive;
            }
        }
    }
    return true;
}

bool Folders::readFolder(const QString &folder, const std::function<bool()> &stop)
{
    m_places.emplace_back();
    const QFileInfo info(folder);
    if (info.exists()) {
        if (!info.isDir())
            return fail(QStringLiteral("「%1」はフォルダではありません。").arg(QDir::toNativeSeparators(folder)));
        QDir dir(folder);
        dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        dir.setNameFilters({QStringLiteral("*.xml")});
        dir.setSorting(QDir::Name);
        if (!info.isReadable() || !info.isExecutable())
            return fail(QStringLiteral("フォルダ「%1」を読めません。").arg(QDir::toNativeSeparators(folder)));
        auto jobs = std::make_shared<FileJobs>();
        for (const QFileInfo &file : dir.entryInfoList()) {
            if (file.fileName().endsWith(QLatin1String(".xml")))
                jobs->files.push_back(file); // the filter ignores case; MAME's file names do not
        }
        jobs->results.resize(jobs->files.size());
        jobs->stop = stop;
        jobs->convert = m_convert;
        if (m_help && jobs->files.size() > 1)
            m_help([jobs] { jobs->work(); });
        jobs->work();
        jobs->waitAll();
        // The outcome is that of reading the files in order: the first failure counts.
        Place &place = m_places.back();
        for (size_t i = 0; i < jobs->files.size(); ++i) {
            FileJobs::Result &r = jobs->results[i];
            if (!r.entry)
                return fail(r.failure);
            place.lists.insert(jobs->files[i].fileName().chopped(4), std::move(*r.entry));
        }
    }
    // MAME's order in each folder: the file, then the same name in FOLDER.zip, then in FOLDER.7z.
    for (const bool sevenZip : {false, true}) {
        const QString archive = folder + (sevenZip ? QStringLiteral(".7z") : QStringLiteral(".zip"));
        m_places.emplace_back();
        m_places.back().archive = true;
        if (QFileInfo::exists(archive) && !readArchive(archive, sevenZip, stop))
            return false;
    }
    return true;
}

bool Folders::readArchive(const QString &path, bool sevenZip, const std::function<bool()> &stop)
{
    const QString shown = QDir::toNativeSeparators(path);
    struct archive *a = archive_read_new();
    if (!a)
        return fail(QStringLiteral("メモリが足りません。"));
    struct Closer {
        struct archive *a;
        ~Closer() { archive_read_free(a); }
    } closer{a};
    if (sevenZip)
        archive_read_support_format_7zip(a);
    else
        archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK)
        return fail(QStringLiteral("アーカイブ「%1」を読めません（%2）。").arg(shown, QString::fromUtf8(archive_error_string(a))));
    Place &place = m_places.back();
    struct archive_entry *entry = nullptr;
    int r = ARCHIVE_OK;
    while ((r = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        if (stop && stop())
            return fail(QStringLiteral("中止しました。"));
        const char *raw = archive_entry_pathname_utf8(entry);
        if (!raw)
            raw = archive_entry_pathname(entry);
        const QString member = QString::fromUtf8(raw ? raw : "");
        if (!member.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        // Members in folders, names told apart by letter case only, or an
        // ending in capitals: MAME's matching of member names is not followed here.
        const QString name = member.chopped(4);
        if (member.contains(u'/') || member.contains(u'\\') || !member.endsWith(QLatin1String(".xml"))
            || place.folded.contains(name.toLower()) || archive_entry_filetype(entry) != AE_IFREG)
            return fail(QStringLiteral("アーカイブ「%1」の「%2」をたどれません。").arg(shown, member));
        QByteArray xml;
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (size > 0 && size < (la_int64_t(1) << 31))
            xml.reserve(static_cast<qsizetype>(size));
        char buffer[1 << 16];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n < 0)
                return fail(QStringLiteral("アーカイブ「%1」の「%2」を読めません（%3）。")
                                .arg(shown, member, QString::fromUtf8(archive_error_string(a))));
            if (n == 0)
                break;
            xml.append(buffer, static_cast<qsizetype>(n));
        }
        if (!keep(place, name, xml, path + u'/' + member))
            return false;
    }
    if (r != ARCHIVE_EOF)
        return fail(QStringLiteral("アーカイブ「%1」を読めません（%2）。").arg(shown, QString::fromUtf8(archive_error_string(a))));
    return true;
}

Folders::Found Folders::find(const QString &name, const Entry **kept, QString *reason) const
{
    for (const Place &place : m_places) {
        auto it = place.lists.constFind(name);
        if (it != place.lists.constEnd()) {
            // MAME stops at the first file it opens, even one without items.
            if (it->items == 0)
                return Found::No;
            *kept = &*it;
            return Found::Yes;
        }
        if (place.archive && place.folded.contains(name.toLower())) {
            *reason = QStringLiteral("「%1」の名前が大文字小文字だけ違います。").arg(name);
            return Found::Unsure;
        }
    }
    if (!m_above.isEmpty()) {
        *reason = QStringLiteral("「%1」は「%2」の中にあり得ます。").arg(name, QDir::toNativeSeparators(m_above));
        return Found::Unsure;
    }
    return Found::No;
}

} // namespace HashSoftlists
