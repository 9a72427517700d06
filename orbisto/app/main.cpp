// orbisto: the desktop authoring application. The application folder is the program's own folder.
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/resources/mediapanel.h"
#include "orbisto/app/style.h"
#include "orbisto/app/translations.h"
#include "orbisto/app/webengineenv.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TMediaPanel::chooseBackend();
    prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbisto"));
    applyApplicationStyle(app);
    installChineseTranslations(app);
    TFormMain window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
