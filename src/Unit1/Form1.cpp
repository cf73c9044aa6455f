#include "Unit1/Form1.h"

#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "Unit2/Form2.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>

// Rows of the catalogue, produced on demand.
class CatalogueModel : public QAbstractTableModel {
public:
    explicit CatalogueModel(const Catalogue &c, QObject *parent) : QAbstractTableModel(parent), m_c(c) {}

    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_c.size(); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 6; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const TRecordset &r = m_c[index.row()];
        switch (index.column()) {
        case 0: return r.DescJ;
        case 1: return r.ZipName;
        case 2: return r.Maker;
        case 3: return r.Year;
        case 4: return r.CloneOf;
        default: return r.Source;
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const captions[] = {"ゲーム名", "ZIP名", "メーカー", "年度", "マスタ", "ドライバ"};
        return QString::fromUtf8(captions[section]);
    }

private:
    const Catalogue &m_c;
};

TForm1::TForm1(const QString &programDir, QWidget *parent) : QMainWindow(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Kestrelan"));
    m_model = new CatalogueModel(m_catalogue, this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setCentralWidget(m_list);
    statusBar();

    actOUpdateRes = new QAction(QStringLiteral("ゲームリスト更新(&U)..."), this);
    actOUpdateRes->setObjectName(QStringLiteral("actOUpdateRes"));
    connect(actOUpdateRes, &QAction::triggered, this, &TForm1::actOUpdateResExecute);
    actExit = new QAction(QStringLiteral("終了(&W)"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    menuBar()->addMenu(QStringLiteral("ファイル(&F)"))->addAction(actExit);
    menuBar()->addMenu(QStringLiteral("設定(&S)"))->addAction(actOUpdateRes);

    resize(m_settings.windowWidth, m_settings.windowHeight);
    m_form2 = new TForm2(m_settings, m_programDir, this);
}

TForm1::~TForm1() = default;

void TForm1::warn(const QString &message)
{
    QMessageBox::warning(this, QStringLiteral("Kestrelan"), message);
}

void TForm1::UpdateCaption()
{
    const QString v = m_catalogue.versionText.trimmed();
    setWindowTitle(v.isEmpty() ? QStringLiteral("Kestrelan") : QStringLiteral("Kestrelan - MAME %1").arg(v));
}

void TForm1::UpdateListView()
{
    m_model->reset();
    statusBar()->showMessage(QStringLiteral("%1 / %2").arg(m_catalogue.size()).arg(m_catalogue.size()));
}

int TForm1::LoadResource()
{
    const int result = CatalogueFile::load(QDir(m_programDir).filePath(CatalogueFile::fileName()), m_catalogue);
    m_versions = ReadVersionIni(QDir(m_programDir).filePath(m_settings.versionIniDirectory));
    m_hide.BuildHideSubsets(m_catalogue, m_mess);
    return result;
}

void TForm1::readTitles(bool withLang)
{
    if (TitleList::ReadTitleList(m_catalogue, m_programDir) || !withLang)
        return;
    const TitleList::LangResult r =
        TitleList::ReadLang(m_catalogue, QDir(m_programDir).filePath(m_settings.langDirectory));
    if (r == TitleList::LangResult::LstError || r == TitleList::LangResult::ReadingsError)
        QMessageBox::critical(this, QStringLiteral("エラー"), TitleList::langErrorMessage(r));
}

bool TForm1::FormShow()
{
    m_settings.SetDefaults();
    QDir::setCurrent(m_programDir);
    const QDir dir(m_programDir);
    const QString data = dir.filePath(CatalogueFile::fileName());
    const QString old = dir.filePath(CatalogueFile::oldFileName());
    if (QFileInfo::exists(old) && !QFileInfo::exists(data) && !QFile::rename(old, data)) {
        warn(QStringLiteral("データファイルのファイル名が変更されました。  \r\n\r\n「kestrelan.res」ファイルを「kestrelan.data」に改名して再起動して下さい。  "));
        return false;
    }
    if (!QFileInfo::exists(data) && m_form2->exec() != QDialog::Accepted)
        return false;
    m_mess.ReadMessFilter(m_programDir);
    const int result = LoadResource();
    if (result != CatalogueFile::Loaded) {
        warn(CatalogueFile::startupMessage(result));
        return false;
    }
    const Favorites::ReadResult fav = Favorites::read(m_programDir);
    m_favorites = fav.lines;
    if (fav.truncated)
        QMessageBox::critical(this, QStringLiteral("Kestrelan"), Favorites::tooManyMessage());
    SettingsFile::LoadSettings(m_programDir, m_settings);
    readTitles(false);
    m_catalogue.BuildZipIndex();
    SettingsFile::applyStoredFlags(m_catalogue, m_settings.romTemp, m_settings.sampleTemp);
    UpdateCaption();
    UpdateListView();
    for (int c = 0; c < m_settings.columnWidths.size() && c < 6; ++c)
        m_list->setColumnWidth(c, m_settings.columnWidths[c]);
    resize(m_settings.windowWidth, m_settings.windowHeight);
    m_startupDone = true;
    return true;
}

void TForm1::actOUpdateResExecute()
{
    m_form2->setPreviousVersion(m_catalogue.versionText);
    if (m_form2->exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scan results of the machines that stay, carried onto the new catalogue.
    std::vector<TROMTemp> roms;
    std::vector<TSampleTemp> samples;
    roms.reserve(m_catalogue.records.size());
    samples.reserve(m_catalogue.records.size());
    for (const TRecordset &r : m_catalogue.records) {
        roms.push_back({r.ZipName, r.ROM});
        samples.push_back({r.ZipName, r.Sample});
    }
    int result = CatalogueFile::TooShort;
    try {
        result = LoadResource();
    } catch (const TextFile::ReadError &) {
        result = CatalogueFile::TooShort;
    }
    if (result != CatalogueFile::Loaded) {
        QApplication::restoreOverrideCursor();
        QFile::remove(QDir(m_programDir).filePath(ImportRun::listXmlTmp()));
        const QString second = result == CatalogueFile::OldFormat
            ? QStringLiteral("正しいMAME本体を選択してください。")
            : QStringLiteral("MAME側のLIST.XMLフォーマットが変更された可能性があります。");
        QMessageBox::critical(this, QStringLiteral("Kestrelan"),
                              QStringLiteral("データファイルの読み込みに失敗しました。\r\n") + second);
        // Nothing is saved after a catalogue that cannot be read back.
        m_startupDone = false;
        emit terminateRequested();
        close();
        return;
    }
    m_catalogue.BuildZipIndex();
    readTitles(true);
    SettingsFile::applyStoredFlags(m_catalogue, roms, samples);
    m_versions = ReadVersionIni(QDir(m_programDir).filePath(m_settings.versionIniDirectory));
    UpdateCaption();
    m_mess.ReadMessFilter(m_programDir);
    m_hide.BuildHideSubsets(m_catalogue, m_mess);
    UpdateListView();
    QApplication::restoreOverrideCursor();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_startupDone && !m_catalogue.isEmpty()) {
        Favorites::write(m_programDir, m_favorites);
        if (!SettingsFile::SaveSettings(m_programDir, m_settings, m_catalogue))
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), QStringLiteral("設定ファイル書き込み失敗。"));
    }
    event->accept();
}
