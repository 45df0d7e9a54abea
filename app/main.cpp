#include "FormFonts.h"
#include "HelperPrograms.h"
#include "MainWindow.h"
#include "ProcessLauncher.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QSplashScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FormFonts::install();

    // The sound helper runs on its own: it is never contacted, and whether it
    // started is of no concern.
    if (HelperPrograms::HelperExecutableExists())
        ProcessLauncher::instance().startDetached(
            QFileInfo(HelperPrograms::soundHelper()).absoluteFilePath(), {});

    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, 153));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(14);

    const QPixmap logo = QPixmap(QStringLiteral(":/assets/Zelvan.png"))
                             .scaledToHeight(200, Qt::FastTransformation)
                             .scaledToWidth(200, Qt::FastTransformation);
    QPointer<QSplashScreen> splash = new QSplashScreen(logo);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setMaximumSize(210, 210);
    splash->setGraphicsEffect(shadow); // the splash screen owns it from here
    splash->show();

    MainWindow window;

    QTimer::singleShot(3500, splash, &QWidget::close);
    QTimer::singleShot(3500, &window, &QWidget::show);

    const int exitCode = app.exec();
    // Still there when the program ended within its first seconds.
    delete splash.data();
    return exitCode;
}
