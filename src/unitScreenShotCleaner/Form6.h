#pragma once

#include "unitScreenShotCleaner/ShotCleaner.h"

#include <QDialog>

#include <functional>

class Catalogue;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
struct Settings;

// The screenshot cleaner: analyse lists what the clean-up would do, the
// clean-up does it (the recycle bin for what goes, a rename for 0000.png).
class TForm6 : public QDialog {
    Q_OBJECT

public:
    TForm6(const Catalogue &catalogue, const Settings &settings, const QString &programDir, QWidget *parent = nullptr);

    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *btnAnalyze = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnCleanup = nullptr;

    // Replaceable for the tests: the recycle bin, and the error box.
    std::function<bool(const QString &path)> trash;
    std::function<void(const QString &text)> error;

    void btnAnalyzeClick();
    void btnCleanupClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString snapDir() const;
    ShotCleaner::Tasks tasks() const;
    void addRows(const std::vector<ShotCleaner::Row> &rows, size_t from);
    bool folderExists();
    bool startRun();

    const Catalogue &m_catalogue;
    const Settings &m_settings;
    QString m_programDir;
};
