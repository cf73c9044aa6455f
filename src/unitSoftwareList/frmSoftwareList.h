#pragma once

#include "Unit1/BackgroundRead.h"
#include "unitSoftwareList/SoftwareLists.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class GameTableView;
class SoftwareListModel;
struct Settings;

// The software list window: the lists of the machine selected in the main
// window, the items of the chosen list, searched and sorted, and the launch
// of the machine with an item. The rules over the data live in SoftwareList.
class TfrmSoftwareList : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSoftwareList(const QString &programDir, QWidget *parent = nullptr);
    ~TfrmSoftwareList() override;

    bool init(const QString &exeDir);
    // init() with the reading on a thread of its own, so that the main window
    // shows at once: the lists come when read, and a machine chosen meanwhile
    // gets its lists then. A later init() or the window's end waits for it.
    void initInBackground(const QString &exeDir);
    // initInBackground() once PAINTED has been first painted: at the start
    // the reading keeps off the main window's way to its first frame. It
    // counts as loading meanwhile.
    void initAfterFirstPaint(const QString &exeDir, QWidget *painted);
    bool loading() const { return m_read.busy(); }
    // What a reading on its thread gives.
    struct Read {
        std::optional<SoftwareLists::Content> content;
        QString error;
    };
    void setSoftlist(const QString &zip, bool forceUpdate);
    void updateLang(const QString &newLang);
    bool saveIni();
    void SetListViewColumnSortMark(int ColumnIndex);
    // After an import: the lists read again and shown for ZIP. False when
    // there are none to show.
    bool reloadAfterImport(const QString &zip);

    // The main window's show command and the Delete-key command that the
    // search box holds off while it has the focus.
    void bindActions(QAction *actVSoftwarelist, QAction *actDelAllCfg);

    // The stored place, options and search (at start) and their gathering (at close).
    void applySettings(const Settings &s, const QRect &mainGeometry, int screenWidth, int workAreaBottom);
    void gatherSettings(Settings &s) const;

    bool softlistAvailable() const { return m_available; }
    const QString &lastZip() const { return m_lastZip; }
    const QString &currentSoftlistName() const { return m_currentName; }
    int currentSoftlistIndex() const { return m_currentIndex; }
    const QString &lang() const { return m_lang; }
    const QString &selectedSoftName() const { return m_selected; }
    int columnSort() const { return m_columnSort; }
    const QStringList &softlistHistory() const { return m_history; }
    const std::vector<int> &SubList() const { return m_sub; }
    QString panelText(int panel) const;
    const SoftwareLists &data() const { return m_data; }

    // Messages; replaceable so that tests see them.
    std::function<void(const QString &text)> showMessage;

    QComboBox *cmbSoftlist = nullptr;
    QLineEdit *SearchBox1 = nullptr;
    GameTableView *ListView1 = nullptr;
    QCheckBox *chkAlwaysOnTop = nullptr;
    QTimer *Timer1 = nullptr;
    QAction *actCopyZipName = nullptr;
    bool DoNotUpdateListView = false;

signals:
    // Enter or a double click on an item: MAME on the selected machine with it.
    void runSoft(const QString &softName);
    void shownChanged(bool shown);
    // The reading initInBackground() began has ended (lists or not).
    void loadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void RefreshList();
    void ListView1SelectItem();
    void ListView1ColumnClick(int logical);
    void launch();
    void chkAlwaysOnTopClick(bool on);
    void updateToggleAction();
    void setPanel(int panel, const QString &text);
    void beginReading();
    void loaded(Read read);

    QString m_dir;
    SoftwareLists m_data;
    QString m_pendingZip;
    std::vector<SoftwareList::Entry> m_entries;
    bool m_available = false;
    QString m_lastZip;
    QString m_currentName;
    int m_currentIndex = -1;
    QString m_lang = QStringLiteral("ja");
    QString m_selected;
    std::vector<int> m_sub;
    int m_columnSort = 1;
    QStringList m_history;
    SoftwareListModel *m_model = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    QAction *m_toggle = nullptr;
    QAction *m_delAllCfg = nullptr;
    bool m_delAllCfgWasEnabled = false;
    // Kept last: gone (and its thread waited for) before the rest.
    BackgroundRead<Read> m_read{this};
};
