#pragma once

#include "Common/Catalogue.h"
#include "Common/HideSubsets.h"
#include "Common/Settings.h"
#include "Common/Vocabulary.h"

#include <QMainWindow>

class QTableView;
class CatalogueModel;

// The main window. It owns the program-wide state; its handlers delegate to the core.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(const QString &programDir, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start sequence; false when it ended the program (a message was shown).
    bool FormShow();

    int LoadResource();

    const Catalogue &catalogue() const { return m_catalogue; }
    bool startupDone() const { return m_startupDone; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void warn(const QString &message);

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
};
