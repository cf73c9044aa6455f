#pragma once

#include "Common/Catalogue.h"
#include "Common/HideSubsets.h"
#include "Common/Settings.h"
#include "Common/Vocabulary.h"

#include <QMainWindow>

class QAction;
class QTableView;
class CatalogueModel;
class TForm2;

// The main window. It owns the program-wide state; its handlers delegate to the core.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(const QString &programDir, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start sequence; false when it ended the program (a message was shown).
    bool FormShow();

    int LoadResource();
    // The import command: the dialog, then the reload of everything that hangs on the catalogue.
    void actOUpdateResExecute();

    const Catalogue &catalogue() const { return m_catalogue; }
    const Settings &settings() const { return m_settings; }
    bool startupDone() const { return m_startupDone; }
    TForm2 *importDialog() const { return m_form2; }
    QAction *actOUpdateRes = nullptr;
    QAction *actExit = nullptr;

signals:
    // The program is to end (a reload after an import failed).
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void warn(const QString &message);
    void UpdateCaption();
    void UpdateListView();
    void readTitles(bool withLang);

    QString m_programDir;
    Catalogue m_catalogue;
    Settings m_settings;
    MessFilter m_mess;
    HideSubsets m_hide;
    VersionTable m_versions;
    QStringList m_favorites;
    bool m_startupDone = false;

    QTableView *m_list = nullptr;
    CatalogueModel *m_model = nullptr;
    TForm2 *m_form2 = nullptr;
};
