// A second yardstick for start-up: the bare window with one Thai label in the
// program's font, so it also pays what any window with Thai text pays on its
// first show (the font configuration, the Thai font, the word-break dictionary).
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont f;
    f.setFamilies({QStringLiteral("Loma"), QStringLiteral("Garuda"), QStringLiteral("Norasi")});
    f.setPointSize(10);
    QApplication::setFont(f);
    QMainWindow w;
    w.setCentralWidget(new QLabel(QStringLiteral("ใบสั่งซื้อสินค้า"), &w));
    w.resize(1024, 640);
    w.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
