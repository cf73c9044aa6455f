#pragma once

#include <QDialog>

class QLabel;

// The about box: the program's name, its build number and the credits. A
// click anywhere closes it.
class TForm5 : public QDialog {
    Q_OBJECT

public:
    explicit TForm5(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr; // the name
    QLabel *Label1 = nullptr; // the build number
    QLabel *Label4 = nullptr; // the maker
    QLabel *Label7 = nullptr; // the libraries

    // Where the box goes over a window of the given frame: centred, halves rounded towards zero.
    static QPoint centredOver(const QRect &main, const QSize &own);

protected:
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
