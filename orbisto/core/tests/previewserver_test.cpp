// The preview server over real sockets on 127.0.0.1: what it serves, what it refuses, content
// types, byte ranges, and files replaced while they are being sent.
#include "orbisto/core/preview/previewserver.h"
#include "orbisto/core/preview/servedfolder.h"
#include "orbisto/core/tests/fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

// Each server test starts a server on a loopback port, sends it raw HTTP and compares the reply
// with the files in a project folder. Most tests go through request, which sends one request and
// has parse split the reply into an Answer. The test that changes a file during a transfer uses
// connectTo, sendRequest and readAll instead, so that it can act between two reads. Requests ask
// for the connection to be closed, so the end of the stream marks the end of the reply. The last
// test checks the path rule alone, without a server.
struct Answer {
    // Stays 0 when no complete set of headers arrived, which is how a stopped server shows.
    int status = 0;
    std::string headers;  // lower-cased, "\r\n"-separated
    std::string body;
    std::string header(const std::string& name) const
    {
        // The leading line break makes the name match only at the start of a line, not inside
        // another header.
        const std::string key = "\r\n" + name + ": ";
        const size_t at = headers.find(key);
        if (at == std::string::npos) return "<none>";
        const size_t start = at + key.size();
        return headers.substr(start, headers.find("\r\n", start) - start);
    }
};

// The caller owns the returned descriptor and must close it; -1 means no connection.
int connectTo(int port, int receiveBuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Set before connecting, because the window offered to the sender is negotiated while the
    // connection is made.
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Returns nothing because ASSERT_EQ needs a void function; a failure leaves this function but not
// the calling test. Each line in extra must bring its own line break, as the one added last closes
// the headers.
void sendRequest(int fd, const std::string& target, const std::string& method, const std::string& extra)
{
    const std::string req =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
    ASSERT_EQ(send(fd, req.data(), req.size(), 0), ssize_t(req.size()));
}

Answer parse(const std::string& raw)
{
    Answer a;
    const size_t end = raw.find("\r\n\r\n");
    // Twelve characters are just enough for "HTTP/1.1 200"; anything shorter has no status to cut
    // out at position 9.
    if (raw.size() < 12 || end == std::string::npos) return a;
    a.status = std::stoi(raw.substr(9, 3));
    // Keeps the line break after the last header, so that header() finds an end for that one too.
    a.headers = raw.substr(0, end + 2);
    // Values are lower-cased along with names, so expected values must be in lower case. The cast
    // is needed because tolower is undefined for negative characters.
    for (char& c : a.headers) c = char(std::tolower(static_cast<unsigned char>(c)));
    a.body = raw.substr(end + 4);
    return a;
}

// Reads until the server closes or an error occurs, so a reply that is cut off comes back as far
// as it got. The descriptor stays open.
std::string readAll(int fd)
{
    std::string raw;
    char buf[65536];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) raw.append(buf, size_t(n));
    return raw;
}

// One request with the target sent exactly as given (no normalisation by a client library).
Answer request(int port, const std::string& target, const std::string& extra = "", const std::string& method = "GET")
{
    return parse(http_exchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                         extra + "\r\n"));
}

class PreviewServerTest : public ProjectTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, as the root set next is its project folder.
        ProjectTest::SetUp();
        server.setRoot(project);
        QString reason;
        // Port 0 lets the system choose a free port, so the real number can be read only after the
        // start.
        ASSERT_TRUE(server.start(0, &reason, QStringLiteral("127.0.0.1"))) << ss(reason);
        port = server.port();
    }

    PreviewServer server;
    int port = 0;
};

TEST_F(PreviewServerTest, ServesTheProjectFolderWithIndexHtmlAtTheRoot)
{
    importScenes(group, {"S20240101000000"});
    struct Case {
        const char* target;
        const char* file;
    } cases[] = {
        {"/", "index.html"},
        {"/index.html?html5=always", "index.html"},
        {"/scene/SceneList_Scene.json", "scene/SceneList_Scene.json"},
        {"/Scene/scenelist_scene.JSON", "scene/SceneList_Scene.json"},  // any letter case, as in the project
        {"/include/PublicResource.xml", "include/PublicResource.xml"},
    };
    // The query takes no part in finding the file: /index.html?html5=always serves index.html.
    for (const Case& c : cases) {
        const Answer a = request(port, c.target);
        EXPECT_EQ(a.status, 200) << c.target;
        EXPECT_EQ(a.body, bytes(c.file)) << c.target;
    }
    const Answer head = request(port, "/tour.xml", "", "HEAD");
    EXPECT_EQ(head.status, 200);
    // HEAD announces the length that GET would send, but no body follows.
    EXPECT_EQ(head.header("content-length"), std::to_string(bytes("tour.xml").size()));
    EXPECT_EQ(head.body, "");
}

TEST_F(PreviewServerTest, MissingFilesAnswer404WithTheText)
{
    Answer a = request(port, "/x.png");
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, "The requested URL /x.png was not found on this server.");
    // The text is plain, so a crafted path cannot put markup into a page of this origin.
    EXPECT_EQ(a.header("content-type"), "text/plain; charset=utf-8");

    std::filesystem::remove(ss(project) + "index.html");
    a = request(port, "/");
    EXPECT_EQ(a.status, 404);
    // The text names /index.html although "/" was asked for: the root is mapped before the file is
    // looked up.
    EXPECT_EQ(a.body, "The requested URL /index.html was not found on this server.");
    EXPECT_EQ(request(port, "/scene/").status, 404);  // a folder is no file
}

TEST_F(PreviewServerTest, PathsLeavingTheFolderAreRefusedWithoutReadingOutside)
{
    const std::string secret = "outside the project";
    write_file(dir.path() + "/secret.txt", secret);
    std::filesystem::create_symlink(dir.path() + "/secret.txt", ss(project) + "files/link.txt");
    // A path through this link contains no "..", so checking the text of the path is not enough;
    // where the file really lies has to count.
    std::filesystem::create_directory_symlink(dir.path(), ss(project) + "files/up");
    mkfifo((ss(project) + "files/pipe.js").c_str(), 0644);  // would block a reader forever
    // Covers plain and percent-encoded dots, backslashes, absolute paths, links and a pipe. In the
    // last one the decoded zero byte would end a C string early and make it name the existing
    // index.html.
    const std::string attempts[] = {
        "/../secret.txt",
        "/scene/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2e%2Fsecret.txt",
        "/scene/%2e%2e/%2e%2e/secret.txt",
        "/..\\secret.txt",
        "/%5c..%5csecret.txt",
        "/scene\\..\\..\\secret.txt",
        "/" + dir.path() + "/secret.txt",
        "//etc/passwd",
        "/files/link.txt",
        "/files/up/secret.txt",
        "/files/UP/secret.txt",
        "/files/pipe.js",
        "/index.html%00.png",
    };
    for (const std::string& target : attempts) {
        const Answer a = request(port, target);
        EXPECT_EQ(a.status, 404) << target;
        // Looks for the file's content and not its name, since the 404 text repeats the requested
        // path.
        EXPECT_EQ(a.body.find(secret), std::string::npos) << target;
    }
    // A link that stays inside the folder is an ordinary file.
    std::filesystem::create_symlink(ss(project) + "tour.xml", ss(project) + "files/inside.xml");
    EXPECT_EQ(request(port, "/files/inside.xml").body, bytes("tour.xml"));
}

TEST_F(PreviewServerTest, ContentTypesFollowTheExtension)
{
    // B.JPG shows that the extension is compared without regard to case. An unknown or missing
    // extension falls back to plain bytes.
    const std::pair<const char*, const char*> types[] = {
        {"a.html", "text/html; charset=utf-8"},
        {"a.xml", "application/xml"},
        {"a.js", "text/javascript; charset=utf-8"},
        {"a.css", "text/css; charset=utf-8"},
        {"a.json", "application/json"},
        {"a.jpg", "image/jpeg"},
        {"B.JPG", "image/jpeg"},
        {"a.png", "image/png"},
        {"a.gif", "image/gif"},
        {"a.mp3", "audio/mpeg"},
        {"a.mp4", "video/mp4"},
        {"a.webm", "video/webm"},
        {"a.wav", "audio/wav"},
        {"a.orb", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
    };
    for (const auto& [name, type] : types) {
        write_file(path(std::string("files/") + name), "x");
        EXPECT_EQ(request(port, std::string("/files/") + name).header("content-type"), type) << name;
    }
}

TEST_F(PreviewServerTest, ByteRangesAreServed)
{
    std::string video;
    // The repeating alphabet makes a range that starts one byte off differ from the expected text.
    for (int i = 0; i < 300000; ++i) video += char('a' + i % 26);
    write_file(path("files/video/clip.mp4"), video);
    // The last case asks for the final ten bytes: 300000 - 10 = 299990. The end in Content-Range
    // is inclusive, so it reads 299990-299999/300000.
    struct Case {
        const char* range;
        size_t from, length;
    } cases[] = {{"bytes=0-99", 0, 100}, {"bytes=200000-", 200000, 100000}, {"bytes=-10", 299990, 10}};
    for (const Case& c : cases) {
        const Answer a = request(port, "/files/video/clip.mp4", std::string("Range: ") + c.range + "\r\n");
        EXPECT_EQ(a.status, 206) << c.range;
        EXPECT_EQ(a.body, video.substr(c.from, c.length)) << c.range;
        EXPECT_EQ(a.header("content-range"),
                  "bytes " + std::to_string(c.from) + "-" + std::to_string(c.from + c.length - 1) + "/300000")
            << c.range;
    }
    const Answer beyond = request(port, "/files/video/clip.mp4", "Range: bytes=400000-\r\n");
    EXPECT_EQ(beyond.status, 416);
    // The star stands for the missing range, and the client still learns the real size.
    EXPECT_EQ(beyond.header("content-range"), "bytes */300000");
    // Several ranges: the whole file, which a server may always send instead.
    const Answer several = request(port, "/files/video/clip.mp4", "Range: bytes=0-1,5-6\r\n");
    EXPECT_EQ(several.status, 200);
    EXPECT_EQ(several.body, video);
}

// A file replaced while it is being sent arrives whole (the old content) or is cut off, never mixed.
TEST_F(PreviewServerTest, AFileReplacedWhileServedIsServedWholeOrRefused)
{
    // At 8388608 bytes the file is far larger than the 16384 asked for as receive buffer, so most
    // of it is still unsent when it changes. Each version uses a single letter, so one 'n' in the
    // body is enough to reveal a mixture.
    const size_t size = 8 << 20;
    const std::string before(size, 'o'), after(size, 'n');
    for (const bool inPlace : {false, true}) {
        write_file(path("big.bin"), before);
        // Written a while ago, so that the rewrite shows a new modification time even where the
        // clock of file times is coarse.
        std::filesystem::last_write_time(path("big.bin"),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        const int fd = connectTo(port, 16384);  // a slow reader: the server blocks part way
        ASSERT_GE(fd, 0);
        sendRequest(fd, "/big.bin", "GET", "");
        char first[4096];
        const ssize_t got = recv(fd, first, sizeof first, 0);
        // Bytes have arrived, so the server is already answering from the old file when the change
        // below happens.
        ASSERT_GT(got, 0);
        if (inPlace) {
            // This mode opens the file without emptying it, so the size stays the same and only
            // content and modification time change.
            FILE* f = std::fopen(path("big.bin").c_str(), "r+b");
            ASSERT_TRUE(f);
            std::fwrite(after.data(), 1, after.size(), f);
            std::fclose(f);
        } else {
            write_file(path("big.new"), after);
            // After a rename the old content lives on for whoever has the file open, which is why
            // this case must arrive whole.
            std::filesystem::rename(path("big.new"), path("big.bin"));
        }
        // The first read took the headers and perhaps some of the body, so it has to be put in
        // front of the rest.
        const Answer a = parse(std::string(first, size_t(got)) + readAll(fd));
        close(fd);
        EXPECT_EQ(a.status, 200);
        if (a.body.size() == size)
            EXPECT_EQ(a.body, before) << (inPlace ? "rewritten in place" : "replaced");
        else
            EXPECT_TRUE(inPlace) << "a replaced file must be served whole";
        EXPECT_EQ(a.body.find('n'), std::string::npos) << (inPlace ? "rewritten in place" : "replaced");
    }
}

// Small files are kept in memory: a changed file must never be answered from there.
TEST_F(PreviewServerTest, AChangedFileIsServedNew)
{
    const auto ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    write_file(path("pano.xml"), "<first/>");
    std::filesystem::last_write_time(path("pano.xml"), ago);
    EXPECT_EQ(request(port, "/pano.xml").body, "<first/>");
    // Asked twice, so that the second answer can come from memory.
    EXPECT_EQ(request(port, "/pano.xml").body, "<first/>");
    write_file(path("pano.new"), "<second/>");
    std::filesystem::rename(path("pano.new"), path("pano.xml"));  // as the editors save
    EXPECT_EQ(request(port, "/pano.xml").body, "<second/>");
    // Gives the new file the same time as the first one had: an entry remembered for that time
    // must not bring "<first/>" back.
    std::filesystem::last_write_time(path("pano.xml"), ago);
    EXPECT_EQ(request(port, "/pano.xml").body, "<second/>");
    // Both texts are 9 bytes long, so the size gives nothing away. The time was set back an hour
    // above, so this write shows as a newer one.
    write_file(path("pano.xml"), "<third!/>");  // in place, same size
    EXPECT_EQ(request(port, "/pano.xml").body, "<third!/>");
    std::filesystem::remove(path("pano.xml"));
    // A copy in memory must not outlive its file.
    EXPECT_EQ(request(port, "/pano.xml").status, 404);
}

TEST_F(PreviewServerTest, FollowsTheServedFolderAndRestarts)
{
    TempDir other;
    write_file(other / "index.html", "other folder");
    // The new folder counts from the next request on, without a restart.
    server.setRoot(qs(other.path()));
    EXPECT_EQ(request(port, "/").body, "other folder");

    // A port in use: the reason is given and the server stays stopped.
    PreviewServer second;
    QString reason;
    // The first server still holds this port.
    EXPECT_FALSE(second.start(port, &reason, QStringLiteral("127.0.0.1")));
    EXPECT_EQ(ss(reason), "Address already in use");
    EXPECT_FALSE(second.isRunning());

    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(request(port, "/").status, 0);
    // The same port must be free again right after the stop, and the folder set earlier is still
    // served.
    ASSERT_TRUE(server.start(port, &reason, QStringLiteral("127.0.0.1"))) << ss(reason);
    EXPECT_EQ(request(port, "/").body, "other folder");
}

TEST(ServedFolder, ServablePaths)
{
    // Only a whole ".." component is refused, so "/a..b/c" passes. The length 4 in the last case
    // keeps the zero byte in the string; without it the text would end at "/a".
    const std::pair<std::string, bool> cases[] = {
        {"/index.html", true},
        {"/scene/G1/S1/cube/cube_f.jpg", true},
        {"/a..b/c", true},
        {"/.hidden", true},
        {"", false},
        {"index.html", false},
        {"//etc/passwd", false},
        {"/..", false},
        {"/a/../b", false},
        {"/a/..", false},
        {"/a\\b", false},
        {std::string("/a\0b", 4), false},
    };
    for (const auto& [path, servable] : cases) EXPECT_EQ(isServablePath(path), servable) << path;
}

}  // namespace
