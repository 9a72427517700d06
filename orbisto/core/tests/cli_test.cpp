// orbisto-cli as a process: output, messages and exit codes.
#include "testsupport/testsupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace {

// Built from app_dir() on each call, so the tests start the program that stands beside the
// Command/ and Skins/ folders they read, not one found through PATH.
std::string cli()
{
    return app_dir() + "/orbisto-cli";
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a", and empty output gives an
// empty vector. A caller's at(0) then throws, which fails the test, instead of reading a line that
// is not there.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A fresh application folder: the built Command/ (programs linked), no Projects/ yet.
void layOutApp(const std::string& app)
{
    namespace fs = std::filesystem;
    // Directories are skipped because the parent folders are made from the files' own paths; a
    // folder without files is therefore not reproduced. A tmp.config in the built folder is left
    // behind, so the copy starts without one.
    const fs::path from = fs::path(app_dir()) / "Command";
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path to = fs::path(app) / "Command" / fs::relative(e.path(), from);
        if (e.is_directory() || e.path().filename() == "tmp.config") continue;
        fs::create_directories(to.parent_path());
        // Programs are only linked, since nothing has to change them. Data files become real
        // copies, so a command that writes to one changes the test's folder and not the built one.
        if ((e.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
            fs::create_symlink(e.path(), to);
        else
            fs::copy_file(e.path(), to);
    }
}

// Twice as wide as high, the shape of a full spherical panorama. The ASSERT leaves only this
// function when saving fails; the calling test runs on and fails later for want of the picture.
void makePanorama(const std::string& path)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    // The colours vary over the whole picture and stay in one byte: x / 4 and y / 2 both end at
    // 249, and the mask keeps the third channel below 256.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) image.setPixel(x, y, qRgb(x / 4, y / 2, (x ^ y) & 255));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
}

// A socket listening on a free port of every address; the port through port.
int listeningSocket(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, the address is INADDR_ANY and the port is 0, which makes bind pick a free port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t length = sizeof a;
    // The order matters: the port is known only after bind, so getsockname comes last and
    // overwrites the zero in a. On failure the result is -1 and *port keeps its value.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return -1;
    *port = ntohs(a.sin_port);
    // The descriptor belongs to the caller, and the port stays taken until the caller closes it.
    return fd;
}

}  // namespace

// Uses QProcess directly instead of run_process, because the server has to keep running while the
// test fetches a page from it and then ends it by a signal.
TEST(OrbistoCli, ServeAnswersUntilTerminated)
{
    TempDir dir;
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    // The slash at the end belongs to the expected text: the server's first line repeats the
    // folder as it was given.
    const std::string project = dir / "p/";
    QProcess serve;
    // Both streams come through one channel, so the checks below hold whichever of them a message
    // is written to.
    serve.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose, so tests running side by side do not collide. The real port
    // is read from the first line.
    serve.start(QString::fromStdString(cli()), {"serve", QString::fromStdString(project), "--port", "0"});
    ASSERT_TRUE(serve.waitForReadyRead(10000));
    // The first data may be part of a line. Waiting goes on until a whole line is there, or until
    // 2 seconds pass without anything new.
    while (!serve.canReadLine() && serve.waitForReadyRead(2000)) {
    }
    const std::string first = serve.readLine().toStdString();
    std::smatch m;
    // The pattern has to match the whole line, including the newline that readLine keeps. The
    // matches point into first, so it is a named string that outlives m.
    ASSERT_TRUE(std::regex_match(first, m, std::regex("serving (.*) on port (\\d+)\n"))) << first;
    EXPECT_EQ(m[1].str(), project);
    const int port = std::stoi(m[2].str());
    const std::string answer = http_get(port, "/");
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find(read_file(project + "index.html")), std::string::npos);

    // On Unix this sends SIGTERM. A process killed by the signal would report CrashExit, so
    // NormalExit with code 0 shows that the server caught it and shut down by itself.
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(10000));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    // The "serving" line was taken out by readLine above, so this is what was printed after it.
    // The last 8 characters are "stopped" and its newline.
    const std::string rest = serve.readAll().toStdString();
    EXPECT_NE(rest.find("press Ctrl+C to stop\n"), std::string::npos) << rest;
    EXPECT_EQ(rest.substr(rest.size() - 8), "stopped\n");

    // A port that is taken: the message names it and the setting, exit code 1.
    int taken = 0;
    // The socket has to stay open until the server has tried the port; it is closed right after
    // that run, before the checks.
    const int blocker = listeningSocket(&taken);
    ASSERT_GE(blocker, 0);
    const ProcessResult r = run_process(cli(), {"serve", project, "--port", std::to_string(taken)});
    close(blocker);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "orbisto-cli: cannot listen on port " + std::to_string(taken) +
                         ": Address already in use (choose another with --port or [WebServer] Port in Config.ini)\n");
}

// One project is carried through the whole test: each step works on what the ones before it left,
// so the steps cannot be reordered.
TEST(OrbistoCli, ProjectGroupsScenesAndLists)
{
    TempDir dir;
    ProcessResult r = run_process(cli(), {"create-project", "漫游", "--parent", dir.path(), "--web-map", "百度地图"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string project = dir / "漫游/";
    EXPECT_EQ(r.out, project + "\n");

    r = run_process(cli(), {"create-group", project, "客房"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The group's name, which later commands take as an argument. The pattern allows a suffix such
    // as "_1" after the digits; the one for the project's first group, below, does not.
    const std::string second = lines(r.out).at(0);
    EXPECT_TRUE(std::regex_match(second, std::regex("G\\d{14}(_\\d+)?")));

    r = run_process(cli(), {"groups", project});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<std::string> groups = lines(r.out);
    // The group that create-project made and the new one, in that order. A row is name, caption, a
    // count and a fourth field, which is empty here, so both rows end in a tab.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(std::regex_match(groups[0], std::regex("G\\d{14}\t默认分组\t0\t")));
    EXPECT_EQ(groups[1], second + "\t客房\t0\t");

    const std::string first = groups[0].substr(0, groups[0].find('\t'));
    // The scene list is written by hand, so listing and reordering are tested without importing
    // pictures.
    write_file(project + "scene/" + first + "/GroupScenes.xml",
               "<g><Group><Scenes><sceneitem order='1' name='S1' title='一'/><sceneitem order='2' name='S2' "
               "title='二'/></Scenes></Group></g>");
    // Without a group the command lists the scenes of the whole project, with one only those of
    // that group. A group without scenes gives no output and exit code 0, not an error.
    r = run_process(cli(), {"scenes", project});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, first + "\t1\tS1\t一\n" + first + "\t2\tS2\t二\n");
    r = run_process(cli(), {"scenes", project, second});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");

    // The group may be given by caption, as here, or by name, as in the next reorder. The numbers
    // follow the new places: S2 moves from 2 to 1.
    r = run_process(cli(), {"reorder", project, "默认分组", "S2", "S1"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(run_process(cli(), {"scenes", project}).out, first + "\t1\tS2\t二\n" + first + "\t2\tS1\t一\n");
    // Leaving S1 out must be refused, because a partial order would not say where the scene
    // belongs.
    r = run_process(cli(), {"reorder", project, first, "S2"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "orbisto-cli: The new order does not list every scene of the group \"" + first + "\" once\n");

    r = run_process(cli(), {"rebuild-lists", project});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // S2 comes first because the list is built from the order set by reorder. The file is compared
    // to the byte: UTF-8 byte order mark, one line of JSON, CRLF at the end.
    EXPECT_EQ(read_file(project + "scene/SceneList_Scene.json"),
              "\xEF\xBB\xBF[{\"group\":\"" + first + "\",\"name\":\"S2\",\"title\":\"二\"},{\"group\":\"" + first +
                  "\",\"name\":\"S1\",\"title\":\"一\"}]\r\n");
    EXPECT_TRUE(file_exists(project + "include/picmap.xml"));
}

// The cases share one folder and none may create anything in it, so a row can be added anywhere in
// the table.
TEST(OrbistoCli, ErrorsExitWithOne)
{
    TempDir dir;
    // An existing folder without tour.xml: it serves as the folder that is no project, and as the
    // application folder that has no template.
    write_file(dir / "plain/readme.txt", "x");
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    // Broken only after the project was made. The tour.xml is still there, so "p" passes as a
    // project and the error comes from reading this list.
    write_file(dir / "p/scene/TourGroups.xml", "<broken");
    // In the expected texts / binds tighter than +, so dir / "plain" is a full path before the
    // rest is appended. The row with "P" shows that a name differing from "p" only in case counts
    // as taken.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line of the output
    } cases[] = {
        {{}, "orbisto-cli: no command given"},
        {{"frobnicate"}, "orbisto-cli: unknown command \"frobnicate\""},
        {{"groups"}, "orbisto-cli: groups takes one PROJECT"},
        {{"serve", dir / "p", "--port", "70000"}, "orbisto-cli: --port takes a number from 0 to 65535"},
        {{"serve", dir / "plain"},
         "orbisto-cli: \"" + dir / "plain" + "\" is not a project folder (it has no tour.xml)"},
        {{"--parent"}, "orbisto-cli: the option --parent needs a value"},
        {{"--frobnicate", "groups"}, "orbisto-cli: unknown option --frobnicate"},
        {{"groups", dir / "plain"},
         "orbisto-cli: \"" + dir / "plain" + "\" is not a project folder (it has no tour.xml)"},
        {{"create-project", "p", "--parent", dir.path()}, "orbisto-cli: \"" + dir / "p" + "\" exists already"},
        {{"create-project", "P", "--parent", dir.path()}, "orbisto-cli: \"" + dir / "P" + "\" exists already"},
        {{"create-project", "a/b", "--parent", dir.path()},
         "orbisto-cli: \"a/b\" cannot be a folder name (no \"/\" or \"\\\", not \".\" or \"..\")"},
        {{"create-project", "..", "--parent", dir.path()},
         "orbisto-cli: \"..\" cannot be a folder name (no \"/\" or \"\\\", not \".\" or \"..\")"},
        {{"create-project", "", "--parent", dir.path()}, "orbisto-cli: the name is empty"},
        {{"create-project", "x", "--parent", dir / "missing"},
         "orbisto-cli: Cannot create the folder \"" + dir / "missing/x" + "\": the folder \"" + dir / "missing/" +
             "\" does not exist"},
        {{"groups", dir / "p"},
         "orbisto-cli: Cannot read \"" + dir / "p/scene/TourGroups.xml" +
             "\": not well-formed XML (Error parsing "
             "start element tag at byte 6)"},
        {{"create-project", "q", "--app", dir / "plain", "--parent", dir.path()},
         "orbisto-cli: The project template \"" + dir / "plain/Command/PrjFiles.orb" + "\" does not exist"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_process(cli(), c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        // Only the first line is compared, so a command may print more after its message.
        EXPECT_EQ(lines(r.out).at(0), c.message);
    }
    // Refused commands leave nothing behind: no "q" without a template, no "a" from the name
    // "a/b", and no parent folder made on the way to "missing/x".
    EXPECT_FALSE(file_exists(dir / "q"));
    EXPECT_FALSE(file_exists(dir / "a"));
    EXPECT_FALSE(file_exists(dir / "missing"));
}

TEST(OrbistoCli, BlankGroupCaptionIsRefused)
{
    TempDir dir;
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    const std::string groups = read_file(dir / "p/scene/TourGroups.xml");
    // An empty argument and one of blanks only are treated alike, so blanks do not count as a
    // caption.
    for (const char* caption : {"", "  "}) {
        const ProcessResult r = run_process(cli(), {"create-group", dir / "p", caption});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "orbisto-cli: the group caption is empty\n");
    }
    EXPECT_EQ(read_file(dir / "p/scene/TourGroups.xml"), groups);
    // The empty braces are the end iterator. A folder made before the refusal would raise the
    // count to 3, even with the list itself unchanged.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "p/scene"), {}), 2);  // the list, one group
}

// The last two argument lists would be errors without the help option: create-project has no name,
// and the application folder does not exist. Help therefore has to win over both checks.
TEST(OrbistoCli, HelpInEveryCommonSpellingExitsZero)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"help"}, {"--help"}, {"-help"}, {"-h"}, {"create-project", "--help"}, {"--app", "/nowhere", "-h"}}) {
        const ProcessResult r = run_process(cli(), args);
        EXPECT_EQ(r.exit_code, 0) << args[0];
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // text begins with the usage line.
        EXPECT_EQ(r.out.rfind("usage: orbisto-cli", 0), 0u) << args[0] << ": " << r.out;
    }
}

// The project is called "#tour", but the published folder is expected as "tour", without the
// leading "#".
TEST(OrbistoCli, PublishAndExport)
{
    TempDir dir;
    ProcessResult r = run_process(cli(), {"create-project", "#tour", "--parent", dir.path()});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string project = dir / "#tour/";
    r = run_process(cli(), {"groups", project});
    const std::string group = r.out.substr(0, r.out.find('\t'));
    const std::string scene = project + "scene/" + group + "/S1/";
    // The scene is the least the commands need: a description and one cube side. The %s stays in
    // the file as text, and the missing sides do not stop publish or export.
    write_file(scene + "scene.xml", "<spheon><view /><image><cube url=\"cube/cube_%s.jpg\" /></image></spheon>");
    write_file(scene + "cube/cube_f.jpg", "f");

    r = run_process(cli(), {"publish", project, dir / "out"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(without_progress(r.out), dir / "out/tour/\n");
    // run_process returns both streams together, so the carriage returns of the progress show up
    // here; without_progress takes the progress out before the result is compared.
    EXPECT_NE(r.out.find("\r"), std::string::npos);
    EXPECT_TRUE(file_exists(dir / "out/tour/scene/" + group + "/S1/cube/cube_f.jpg"));
    // Publishing is not a plain copy: project.xml stays in the project and must not reach the
    // published tour.
    EXPECT_FALSE(file_exists(dir / "out/tour/project.xml"));
    // The standard output is the folder alone, for scripts; the progress goes to the error stream.
    r = run_process("/bin/sh", {"-c", "\"$0\" publish \"$1\" \"$2\" 2>/dev/null", cli(), project, dir / "quiet"});
    // The words after the script become $0, $1 and $2. With the error stream dropped, the text is
    // compared whole, without without_progress.
    EXPECT_EQ(r.out, dir / "quiet/tour/\n");
    // The same target again: "out" now holds "tour", and the command refuses to write into it.
    r = run_process(cli(), {"publish", project, dir / "out"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(without_progress(r.out), "orbisto-cli: 目标文件夹已存在 tour !\n");

    r = run_process(cli(), {"export", project, group + "/S1", dir / "single"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(without_progress(r.out), dir / "single/S1/\n");
    EXPECT_TRUE(file_exists(dir / "single/S1/index.html"));
    // The export puts the scene's files directly below S1, not below scene/ and the group as in
    // the project.
    EXPECT_TRUE(file_exists(dir / "single/S1/cube/cube_f.jpg"));
    r = run_process(cli(), {"export", project, "默认分组/S1", dir / "by-caption"});
    EXPECT_EQ(without_progress(r.out), dir / "by-caption/S1/\n");

    // Three ways to name no scene: no group before the slash, an unknown scene in a known group,
    // and an unknown group. None of them may create the target folder.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"export", project, "S1", dir / "x"},
                                               {"export", project, group + "/S404", dir / "x"},
                                               {"export", project, "G404/S1", dir / "x"}}) {
        r = run_process(cli(), bad);
        EXPECT_EQ(r.exit_code, 1) << bad[2];
        EXPECT_EQ(r.out.rfind("orbisto-cli: ", 0), 0u) << r.out;
        EXPECT_FALSE(file_exists(dir / "x"));
    }
}

// Works in an application folder of its own, so Projects/ and the files the programs write stay
// out of the built one.
TEST(OrbistoCli, ImportAndMultiresolutionInAFreshApplicationFolder)
{
    TempDir dir;
    const std::string app = dir / "app";
    layOutApp(app);
    makePanorama(dir / "a.jpg");
    // Neither file is a picture. b.png is passed over for its extension, so its bytes do not
    // matter, while text.jpg has the right extension and fails only when it is converted.
    write_file(dir / "b.png", "png");
    write_file(dir / "text.jpg", "no picture");

    // No Projects/ yet: the first project makes it; later commands name the project alone.
    ProcessResult r = run_process(cli(), {"--app", app, "create-project", "漫游"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, app + "/Projects/漫游/\n");
    r = run_process(cli(), {"--app", app, "groups", "漫游"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string group = r.out.substr(0, r.out.find('\t'));

    r = run_process(cli(), {"--app", app, "import", "漫游", "默认分组", dir / "a.jpg", dir / "b.png"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("正在处理>>>a.jpg\n"), std::string::npos);
    EXPECT_NE(r.out.find("making front...  cube_f.jpg"), std::string::npos);
    EXPECT_NE(r.out.find("100%"), std::string::npos);
    std::smatch m;
    // Four backslashes in the source are one in the matched text, so the message shows the path as
    // Scene\group\scene\scene.xml. The captured part is the name of the new scene.
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex("已生成 \\[Scene\\\\" + group + "\\\\(S\\d{14})\\\\scene\\.xml\\]\n")))
        << r.out;
    // Copied into a string at once: m points into r.out, which the next command replaces.
    const std::string scene = m[1];
    r = run_process(cli(), {"--app", app, "scenes", "漫游"});
    // Two files were given but one scene exists, since b.png was skipped. The title is empty, so
    // the row ends in a tab.
    EXPECT_EQ(r.out, group + "\t1\t" + scene + "\t\n");

    // The project is given by its full path here and by its bare name elsewhere; both have to
    // work.
    r = run_process(cli(), {"--app", app, "multires", app + "/Projects/漫游", group});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("正在处理scene.xml\n"), std::string::npos);
    const std::string folder = app + "/Projects/漫游/scene/" + group + "/" + scene + "/";
    EXPECT_TRUE(file_exists(folder + "multires.xml"));
    // Looks for multires="true in UTF-16 little-endian, where each of the 14 characters takes two
    // bytes. The length of 28 is given because the text holds zero bytes; it includes the
    // literal's own terminator as the second byte of the last "e".
    EXPECT_NE(read_file(folder + "scene.xml").find(std::string("m\0u\0l\0t\0i\0r\0e\0s\0=\0\"\0t\0r\0u\0e", 28)),
              std::string::npos);

    // Not a real picture: locate needs the file to exist, not to be readable as an image.
    write_file(app + "/Projects/漫游/files/picmap/plan.jpg", "plan");
    // Failures: a message on standard error and exit code 1, the index as it was.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the start of the first line
    } cases[] = {
        {{"import", "漫游", "默认分组", dir / "b.png"}, "orbisto-cli: none of the files is a .jpg or .jpeg panorama"},
        {{"import", "漫游", "没有", dir / "a.jpg"}, "orbisto-cli: The project has no group \"没有\""},
        {{"import", "别的", group, dir / "a.jpg"},
         "orbisto-cli: \"别的\" is not a project folder (it has no tour.xml)"},
        {{"import", "漫游", group, dir / "text.jpg"},
         "orbisto-cli: 无法导入 " + dir / "text.jpg" + "：cubeshift 运行失败"},
        {{"multires", "漫游", group, "S1"}, "orbisto-cli: The group \"" + group + "\" has no scene \"S1\""},
        {{"import-resource", "漫游", "music", dir / "b.png"}, "orbisto-cli: unknown resource category \"music\""},
        {{"locate", "漫游", group, scene, "files/picmap/none.jpg", "1", "2"},
         "orbisto-cli: no picture \"files/picmap/none.jpg\" in the project"},
        {{"locate", "漫游", group, "S1", "files/picmap/plan.jpg", "1", "2"}, "orbisto-cli: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--app", app};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = run_process(cli(), args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        // Both streams are in r.out, so the message is looked for anywhere in it, not just at the
        // start.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // The failed import of text.jpg must not leave a second row, nor the failed locate change this
    // one.
    r = run_process(cli(), {"--app", app, "scenes", "漫游"});
    EXPECT_EQ(r.out, group + "\t1\t" + scene + "\t\n");

    // A scene marked on a plane-map picture: its place goes into the flat scene list.
    r = run_process(cli(), {"--app", app, "locate", "漫游", group, scene, "files/picmap/plan.jpg", "120", "45"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(read_file(app + "/Projects/漫游/scene/SceneList.xml")
                  .find("picmap_url=\"%FIRSTXML%/files/picmap/plan.jpg\" picmap_x=\"120\" picmap_y=\"45\""),
              std::string::npos);
    // A fraction is refused, not rounded, so "1.5" never turns into 1 or 2.
    r = run_process(cli(), {"--app", app, "locate", "漫游", group, scene, "files/picmap/plan.jpg", "1.5", "45"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("X and Y are whole pixels, not \"1.5\""), std::string::npos) << r.out;
}

TEST(OrbistoCli, MultiresolutionSkipsUnchangedScenesAndCheckReportsTheTour)
{
    TempDir dir;
    const std::string app = dir / "app";
    layOutApp(app);
    makePanorama(dir / "a.jpg");
    ASSERT_EQ(run_process(cli(), {"--app", app, "create-project", "漫游"}).exit_code, 0);
    ProcessResult r = run_process(cli(), {"--app", app, "import", "漫游", "默认分组", dir / "a.jpg"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_process(cli(), {"--app", app, "scenes", "漫游"});
    // Splits the first row at its tabs. getline yields no cell after a final tab, so a scene
    // without a title gives three cells, not four, and three is what the check below asks for.
    const std::vector<std::string> row = [&] {
        std::vector<std::string> cells;
        std::stringstream line(r.out.substr(0, r.out.find('\n')));
        for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
        return cells;
    }();
    ASSERT_GE(row.size(), 3u) << r.out;
    const std::string group = row[0], scene = row[2];

    r = run_process(cli(), {"--app", app, "multires", "漫游", group});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The same command as before, now with nothing to do. The output must be the skip line alone,
    // which --force then overrides.
    r = run_process(cli(), {"--app", app, "multires", "漫游", group});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "未变化，跳过" + scene + "\n");
    r = run_process(cli(), {"--app", app, "multires", "漫游", group, "--force"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("正在处理>>>" + scene + "\n"), std::string::npos);

    // A fresh import has no title: warnings only, exit code 0.
    const std::string project = app + "/Projects/漫游";
    r = run_process(cli(), {"--app", app, "check", "漫游"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(lines(r.out).front().rfind("级别  文件", 0), 0u) << r.out;
    EXPECT_EQ(lines(r.out).back(), "0 个错误，1 个警告");

    // One missing tile has to count as exactly one error, while the warning from the check before
    // stays.
    std::filesystem::remove(project + "/scene/" + group + "/" + scene + "/tiles/l1_f_1_1.jpg");
    r = run_process(cli(), {"--app", app, "check", project, "--json"});
    // Errors in the tour give exit code 1 even though the report itself was made. Text that is not
    // JSON would parse to an empty object and both counts to 0, which fails below.
    EXPECT_EQ(r.exit_code, 1);
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(json.value("errors").toInt(), 1) << r.out;
    EXPECT_EQ(json.value("warnings").toInt(), 1) << r.out;

    // The missing tile makes the next run cut the scene again.
    r = run_process(cli(), {"--app", app, "multires", "漫游", group});
    EXPECT_NE(r.out.find("正在处理>>>" + scene + "\n"), std::string::npos);

    // A folder that cannot be checked also ends with 1; the program's name at the start tells this
    // failure from a report that found errors.
    r = run_process(cli(), {"--app", app, "check", dir / "nothing"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("orbisto-cli: ", 0), 0u) << r.out;
}

namespace {

// Every file below folder by its path relative to it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    // The map is sorted by path, so two folders compare equal exactly when they hold the same
    // files with the same bytes. Empty folders do not show up in it.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[std::filesystem::relative(e.path(), folder).string()] = read_file(e.path().string());
    return out;
}

}  // namespace

TEST(OrbistoCli, EveryShippedSkinIsAWholeLibrarySkinThatAProjectCanUse)
{
    TempDir dir;
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    const std::string project = dir / "p/";
    // Taken before any skin is applied, to be compared with the folder once the default skin is
    // put back at the end.
    const auto templateSkin = filesBelow(project + "skin");
    const std::string library = app_dir() + "/Skins/";
    int skins = 0;
    for (const auto& e : std::filesystem::directory_iterator(library)) {
        // A skin is four files with the same stem; only the archive is followed here, and the
        // .json, .png and .jpg are checked from its name.
        if (e.path().extension() != ".skin") continue;
        ++skins;
        const std::string id = e.path().stem().string();
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::regex_match(id, std::regex("\\d{18}")));
        // The description: one line naming the skin by the same identifier, in a known category.
        const std::string json = read_file(library + id + ".json");
        EXPECT_EQ(json.find('\n'), std::string::npos);
        // A missing key or a wrong type yields an empty value at each step of this chain, so a bad
        // description fails the checks below instead of crashing.
        const QJsonObject d =
            QJsonDocument::fromJson(QByteArray::fromStdString(json)).object().value("skin").toArray().at(0).toObject();
        EXPECT_EQ(d.value("id").toString().toStdString(), id);
        EXPECT_FALSE(d.value("name").toString().isEmpty());
        EXPECT_FALSE(d.value("readme").toString().isEmpty());
        EXPECT_EQ(d.value("author").toString(), QStringLiteral("Orbisto"));
        // The default of -1 makes a missing category fail, where a plain toInt() would give 0 and
        // pass.
        EXPECT_GE(d.value("category").toInt(-1), 0);
        EXPECT_LE(d.value("category").toInt(-1), 4);
        // A picture that is missing or unreadable has the size 0 by 0 and fails here too.
        EXPECT_EQ(QImage(QString::fromStdString(library + id + ".png")).size(), QSize(219, 162));
        EXPECT_FALSE(QImage(QString::fromStdString(library + id + ".jpg")).isNull());

        const ProcessResult r = run_process(cli(), {"use-skin", project, id});
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(r.out, "");
        const auto files = filesBelow(project + "skin");
        // What previews and exports of single scenes take from every skin.
        for (const char* needed : {"skin.xml", "SkinPano.xml", "buttons.png"})
            EXPECT_EQ(files.count(needed), 1u) << needed;
        // Every picture the skin names is in it, letter for letter.
        for (const auto& [name, text] : files) {
            // The length is tested first, because for a name shorter than four characters size() -
            // 4 would wrap around to a huge position.
            if (name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
            // The name ends at a quote or at one of the separators | ; , and ), so a reference to
            // skin/a.png followed by "|" gives "a.png". Names are compared with case, which counts
            // on Linux.
            const std::regex url("%FIRSTXML%/skin/([^\"|;,)]+)");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), url); it != std::sregex_iterator(); ++it)
                EXPECT_EQ(files.count((*it)[1].str()), 1u) << name << " names " << (*it)[1].str();
        }
    }
    // Without the count, an empty library would pass, since the loop would check nothing.
    EXPECT_GE(skins, 3);

    // The default skin, by its name, is the template's skin again.
    ProcessResult r = run_process(cli(), {"use-skin", project, "默认皮肤"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(filesBelow(project + "skin"), templateSkin);

    const std::string lines = run_process(cli(), {"skins"}).out;
    EXPECT_NE(lines.find("202503010900001358\t默认皮肤\n"), std::string::npos) << lines;
}

TEST(OrbistoCli, UseSkinTakesAnArchiveFileAndKeepsTheSkinWhenItCannot)
{
    TempDir dir;
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    const std::string project = dir / "p/";
    // A skin file from elsewhere, by its path.
    std::filesystem::copy_file(app_dir() + "/Skins/202503010905002746.skin", dir / "mine.skin");
    ProcessResult r = run_process(cli(), {"use-skin", project, dir / "mine.skin"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The state that every failing command below has to leave unchanged, compared after the loop
    // in names and bytes.
    const auto applied = filesBelow(project + "skin");
    EXPECT_NE(applied.at("skin.xml").find("orbfullscreen"), std::string::npos);

    // Begins with the signature of a zip entry but has no entry behind it, so a look at the first
    // four bytes is not enough to reject it.
    write_file(dir / "broken.skin", "PK\x03\x04 not an archive");
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line of the output
    } cases[] = {
        {{"use-skin", project}, "orbisto-cli: use-skin takes PROJECT and SKIN"},
        {{"use-skin", project, "没有"},
         "orbisto-cli: no skin \"没有\": give a .skin file, or a skin of " + app_dir() +
             "/Skins/ by its identifier or name"},
        {{"use-skin", dir / "none", "简约全屏"},
         "orbisto-cli: \"" + dir / "none" + "\" is not a project folder (it has no tour.xml)"},
        {{"use-skin", project, dir / "broken.skin"},
         "orbisto-cli: The skin \"" + dir / "broken.skin" + "\" was not applied, the project keeps its skin: "},
    };
    for (const Case& c : cases) {
        r = run_process(cli(), c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        // Compared only over the length of the expected text: the last row stops at the colon, and
        // the reason that follows is left open.
        EXPECT_EQ(lines(r.out).at(0).substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(filesBelow(project + "skin"), applied);
    // No unpacking leftovers beside the skin folder.
    for (const auto& e : std::filesystem::directory_iterator(project))
        EXPECT_EQ(e.path().filename().string().rfind(".skin", 0), std::string::npos) << e.path();
}
