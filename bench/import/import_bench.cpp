// The window's import of one panorama, timed: a fresh application folder with the built tools, a
// project made from its template, the project's first group opened in the main window, and the
// panorama handed to the window's drop handler over the scene list. Prints the import's wall time
// and the largest gap between the ticks of a 10 ms timer while it ran (the event loop's longest
// wait), as "RESULT <seconds> <milliseconds>".
//   import_bench BUILT_APP_DIR WORK_DIR PANORAMA
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/resources/mediapanel.h"
#include "orbisto/app/webengineenv.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

namespace {

// The built Command/ in app: programs linked, the rest copied.
bool layOut(const QString& built, const QString& app)
{
    QDirIterator it(built + QStringLiteral("/Command"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileName() == QStringLiteral("tmp.config")) continue;
        const QString to = app + file.mid(built.size());
        QDir().mkpath(QFileInfo(to).path());
        if (!(QFileInfo(file).isExecutable() ? QFile::link(file, to) : QFile::copy(file, to))) return false;
    }
    QFile ini(app + QStringLiteral("/Config.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write("[Config]\nShowTip=0\n") > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: import_bench BUILT_APP_DIR WORK_DIR PANORAMA\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window holds browsers and a media panel: the same preparation as the program's own start.
    TMediaPanel::chooseBackend();
    prepareWebEngine();
    QApplication application(argc, argv);
    const QString built = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString app = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QStringLiteral("/app");
    const QString panorama = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    QDir(app).removeRecursively();
    if (!layOut(built, app) || !QDir().mkpath(app + QStringLiteral("/Projects"))) {
        std::fprintf(stderr, "import_bench: cannot lay out %s\n", qPrintable(app));
        return 1;
    }
    const CreateResult project = createProject(NewProject{app + QLatin1Char('/'), app + QStringLiteral("/Projects/"),
                                                          QStringLiteral("bench"), QString(), QString()});
    if (project.status != CreateStatus::Created) {
        std::fprintf(stderr, "import_bench: %s\n", qPrintable(project.error));
        return 1;
    }

    // Whatever the window would ask or report goes to the console: nobody answers boxes here.
    Prompts prompts;
    prompts.inputText = [](QWidget*, const QString&, const QString&, QString*) { return false; };
    prompts.confirm = [](QWidget*, const QString&, const QString&) { return false; };
    prompts.inform = [](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    prompts.errorReport = prompts.inform;
    TFormMain window(app + QLatin1Char('/'), prompts);
    window.show();
    QApplication::processEvents();
    WorkspaceViewModel* model = window.workspaceModel();
    const QModelIndex node = model->findNode([](const Tdirdata& d) { return d.NodeType == ntProject; });
    window.workspaceTree()->expand(node);
    window.workspaceTree()->setCurrentIndex(model->index(0, 0, model->index(0, 0, node)));
    if (window.state().openGroup.isEmpty()) {
        std::fprintf(stderr, "import_bench: the group did not open\n");
        return 1;
    }
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0, largestGap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largestGap = std::max(largestGap, now - last);
        last = now;
    });
    QWidget* list = window.findChild<QWidget*>(QStringLiteral("vstScene"));
    const QPoint over = list->mapTo(&window, list->rect().center());
    clock.start();
    ticks.start();
    window.dropFiles({panorama}, over);
    const qint64 elapsed = clock.elapsed();
    ticks.stop();
    largestGap = std::max(largestGap, elapsed - last);
    if (window.sceneModel()->rowCount() != 1) {
        std::fprintf(stderr, "import_bench: the panorama was not imported\n");
        return 1;
    }
    std::printf("RESULT %.3f %lld\n", elapsed / 1000.0, largestGap);
    return 0;
}
