#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zantrove"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zantrove"));
    window.resize(800, 500);
    window.show();
    return app.exec();
}
