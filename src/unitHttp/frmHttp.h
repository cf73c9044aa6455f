#pragma once

#include "Common/Progress.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class CloudUpdate;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct Settings;

// The cloud file update: the checks start once the dialog is on screen,
// the download runs on request; the result is OK when the last handled
// file was saved.
class TfrmHttp : public QDialog, private Progress {
    Q_OBJECT

public:
    TfrmHttp(const QString &programDir, Settings &settings, QWidget *parent = nullptr);
    ~TfrmHttp() override;

    QLabel *lblStatus = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnCancel = nullptr;

    bool wasMESSFltUpdated() const;
    CloudUpdate *core() const { return m_core; }

    // Replaceable for the tests: the question about a newer build, and the browser.
    std::function<bool(const QString &text)> confirm;
    std::function<void(const QUrl &url)> openUrl;

    void btnDownloadClick();
    void btnCancelClick();
    bool checksRunning() const { return m_busy; }

signals:
    // The user chose the download page of a newer build: the program ends.
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void StartChecks();
    void runDownload();
    bool ShowDialogCentered(const QString &text);
    void setText(const QString &text) override;
    void setAmount(qint64 done, qint64 total) override;

    CloudUpdate *m_core;
    bool m_busy = false;
    bool m_downloadPending = false;
};
