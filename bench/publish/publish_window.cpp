// Publishes a project through the main window's own code path (gauge, ">>Copying：" status text,
// event processing) on the offscreen platform, for bench/publish/run.sh:
//   publish_window APP_DIR PROJECT TARGET_BASE
// Prints the seconds of the publish itself and the gauge updates seen; exit code 1 when the
// publish did not succeed.
#include "orbisto/app/mainwindow.h"
#include "orbisto/core/project/projectpaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: publish_window APP_DIR PROJECT TARGET_BASE\n");
        return 2;
    }
    bool failed = false;
    Prompts prompts = standardPrompts();
    prompts.inform = prompts.errorReport = [&failed](QWidget*, const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        failed = true;
    };
    TFormMain w(withTrailingSlash(QString::fromLocal8Bit(argv[1])), prompts);
    w.show();
    // The user clicks "发布" in a window that is drawn already: its first paint is not timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) app.processEvents(QEventLoop::AllEvents, 50);
    w.state().openProject = withTrailingSlash(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    w.findChild<QLineEdit*>(QStringLiteral("edtBuildPath"))->setText(QString::fromLocal8Bit(argv[3]));
    int moves = 0;
    QObject::connect(w.findChild<QProgressBar*>(QStringLiteral("pbGauge")), &QProgressBar::valueChanged,
                     [&moves](int) { ++moves; });
    QElapsedTimer clock;
    clock.start();
    w.btnBuild2LocalClick();
    std::printf("publish_s %.3f gauge_updates %d\n", clock.nsecsElapsed() / 1e9, moves);
    return failed || moves < 2 ? 1 : 0;
}
