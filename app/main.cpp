#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Zelvan Resonance Desk"));
    window.setWindowTitle(QStringLiteral("Zelvan Resonance Desk"));
    window.show();
    return app.exec();
}
