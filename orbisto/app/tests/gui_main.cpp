// Runs the GUI tests inside one QApplication. The environment is made private first: a HOME, XDG
// folders and a runtime folder of the run's own, offscreen unless a platform is given.
#include "orbisto/app/resources/mediapanel.h"
#include "orbisto/app/style.h"
#include "orbisto/app/translations.h"
#include "orbisto/app/webengineenv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform reports each window feature it lacks; that noise would bury failures.
void quietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (standardHandler) standardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_RUNTIME_DIR", h + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home.path() + QStringLiteral("/Desktop"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qunsetenv("DISPLAY");

    prepareWebEngine();
    standardHandler = qInstallMessageHandler(quietPlatformNotes);
    TMediaPanel::chooseBackend();
    QApplication app(argc, argv);
    applyApplicationStyle(app);
    installChineseTranslations(app);
    return RUN_ALL_TESTS();
}
