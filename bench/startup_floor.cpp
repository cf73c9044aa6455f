// The floor of bench_startup: an empty main window with a table, shown the
// way any Qt Widgets program shows its first window.
#include <QApplication>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *table = new QTableView(&window);
    table->setModel(new QStandardItemModel(0, 6, table));
    window.setCentralWidget(table);
    // The size of the program's main window at a first start.
    window.resize(1171, 886);
    window.show();
    return app.exec();
}
