// The "WebServer" button of the "项目" page: the server runs exactly while its addresses show,
// serves the open project (the workspace root while none is open), and a port that cannot be
// bound is reported with the labels left hidden.
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/preview/previewserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A port nobody listens on now, and a socket listening on another one.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t length = sizeof a;
    // sin_port is still zero from the braces, so the kernel picks an unused port here, and
    // getsockname writes the picked one back into a.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    // Closing releases the port, so the server under test can bind the same number afterwards.
    close(fd);
    // sin_port is in network byte order: 8080 is stored as the bytes 1F 90, which a little-endian
    // machine would read as 36895 without ntohs.
    return ntohs(a.sin_port);
}

std::string body(const std::string& answer)
{
    // The first empty line ends the HTTP headers, and the 4 skips its two CRLF pairs. An answer
    // without one becomes "<no answer>", so it cannot pass for a page with an empty body.
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? "<no answer>" : answer.substr(at + 4);
}

class ServerBox : public GuiTest {};

TEST_F(ServerBox, TheButtonStartsAndStopsTheServerOfTheOpenProject)
{
    const QString project = makeProject(QStringLiteral("湖边"));
    write_file(dir / "app/Projects/index.html", "the workspace");
    TFormMain& w = window();
    const int port = freePort();
    w.state().settings.webServerPort = port;
    auto* button = w.findChild<QPushButton*>(QStringLiteral("btnWebServer"));
    auto* address = w.findChild<QLabel*>(QStringLiteral("lblServerAddress"));
    auto* html5 = w.findChild<QLabel*>(QStringLiteral("lblServerHtml5"));
    auto* qr = w.findChild<QLabel*>(QStringLiteral("imgServerQr"));
    ASSERT_TRUE(button && address && html5 && qr);
    EXPECT_TRUE(address->isHidden());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    EXPECT_FALSE(address->isHidden());
    EXPECT_FALSE(html5->isHidden());
    // Only the end of the address is compared, for example ":8123/" for port 8123, because the
    // host part depends on the machine.
    const QString link = QStringLiteral(":%1/").arg(port);
    EXPECT_TRUE(address->text().contains(QStringLiteral("http://")) && address->text().contains(link))
        << ss(address->text());
    EXPECT_TRUE(html5->text().contains(link + QStringLiteral("index.html?html5=always")));
    // A label without a picture has a null pixmap of width 0, so this also fails when no code was
    // drawn.
    ASSERT_TRUE(qr->pixmap().width() > 60);
    EXPECT_EQ(body(http_get(port, "/")), "the workspace");  // no project open

    select(nodeNamed(QStringLiteral("湖边")));
    // The server is not restarted in between: selecting the project alone has to change what "/"
    // answers.
    EXPECT_EQ(body(http_get(port, "/")), read_file(ss(project) + "index.html"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(address->isHidden());
    EXPECT_TRUE(qr->isHidden());
    EXPECT_FALSE(w.previewServer().isRunning());
    // The raw answer is compared here, since body() would turn an empty one into "<no answer>".
    EXPECT_EQ(http_get(port, "/"), "");
}

TEST_F(ServerBox, APortInUseIsReportedAndTheLabelsStayHidden)
{
    TFormMain& w = window();
    PreviewServer other;
    QString reason;
    // Port 0 leaves the choice to the system, and port() tells the result. other has to live past
    // the click, or the port would be free again.
    ASSERT_TRUE(other.start(0, &reason)) << ss(reason);
    w.state().settings.webServerPort = other.port();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnWebServer")), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("端口 %1").arg(other.port())) &&
                reported[0].contains(QStringLiteral("[WebServer]")) &&
                reported[0].contains(QStringLiteral("Address already in use")))
        << ss(reported[0]);
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblServerAddress"))->isHidden());
    EXPECT_FALSE(w.previewServer().isRunning());
}

}  // namespace
