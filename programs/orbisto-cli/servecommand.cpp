// orbisto-cli serve: the preview server of the window in the foreground, for previewing a tour
// on phones and tablets without the window.
#include "cli.h"
#include "orbisto/core/preview/previewserver.h"
#include "orbisto/core/preview/qrcode.h"
#include "orbisto/core/preview/serveraddress.h"
#include "orbisto/core/shell/settings.h"

#include <pthread.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

int serveCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("serve takes one PROJECT"));
    QString project, error;
    if (!findProject(args, args.positional[1], &project, &error)) return fail(error);
    // The configured port is the default; --port replaces it below.
    int port = readSettings(settingsPath(args.app)).webServerPort;
    if (args.options.count(QStringLiteral("--port"))) {
        bool ok = false;
        port = option(args, "--port").toInt(&ok);
        // The upper bound is the largest number a 16-bit port can hold. 0 is let through, as it
        // asks for a free port.
        if (!ok || port < 0 || port > 65535) return usageError(QStringLiteral("--port takes a number from 0 to 65535"));
    }

    // The signals are taken by sigwait below, so the server's threads must not receive them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before server.start: a new thread inherits the signal mask of the one creating
    // it. A signal that is not blocked would end the process by its default action and skip the
    // orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PreviewServer server;
    server.setRoot(project);
    QString reason;
    if (!server.start(port, &reason))
        return fail(QStringLiteral("cannot listen on port %1: %2 (choose another with --port or [WebServer] Port "
                                   "in Config.ini)")
                        .arg(port)
                        .arg(reason));
    // Asks the server for its port, since the number requested may have been 0.
    print(QStringLiteral("serving %1 on port %2").arg(server.root()).arg(server.port()));
    const QList<LanAddress> addresses = lanAddresses();
    for (const LanAddress& a : addresses)
        print(QStringLiteral("  %1  (%2)").arg(serverAddress(a.ip, server.port()), a.interfaceName));
    // The first address of the list is the one used for the viewer link and the QR code.
    const QString first = serverAddress(addresses.first().ip, server.port());
    print(QStringLiteral("  %1  (HTML5 viewer)").arg(html5Address(first)));
    // Left out when the output goes to a file or a pipe, where the drawn code would be in the way.
    if (isatty(STDOUT_FILENO)) std::fputs(qrCodeText(first).toUtf8().constData(), stdout);
    print(QStringLiteral("press Ctrl+C to stop"));
    // The wait below can last for hours; without the flush a reader on a pipe would not see the
    // addresses.
    std::fflush(stdout);

    int signal = 0;
    // Sleeps until one of the two signals arrives. Which one it was makes no difference: both stop
    // the server and give exit code 0.
    sigwait(&stopSignals, &signal);
    server.stop();
    print(QStringLiteral("stopped"));
    return 0;
}
