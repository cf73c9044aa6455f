#pragma once

#include <QTableView>

#include <functional>

// The game list's view: rows of fixed height for 40,000 rows, and type-ahead
// that finds a row by the beginning of its shown title.
class GameTableView : public QTableView {
    Q_OBJECT

public:
    using Finder = std::function<int(const QString &text, int start, bool wrap)>;

    explicit GameTableView(QWidget *parent = nullptr);
    void setIncrementalFind(Finder finder) { m_finder = std::move(finder); }
    void keyboardSearch(const QString &search) override;

private:
    Finder m_finder;
    QString m_typed;
    qint64 m_lastKey = 0;
};
