// orbisto-cli as a process: output, messages and exit codes.
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

std::string cli()
{
    return app_dir() + "/orbisto-cli";
}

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

}  // namespace

TEST(OrbistoCli, ProjectGroupsScenesAndLists)
{
    TempDir dir;
    ProcessResult r = run_process(cli(), {"create-project", "漫游", "--parent", dir.path(), "--web-map", "百度地图"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string project = dir / "漫游/";
    EXPECT_EQ(r.out, project + "\n");

    r = run_process(cli(), {"create-group", project, "客房"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string second = lines(r.out).at(0);
    EXPECT_TRUE(std::regex_match(second, std::regex("G\\d{14}(_\\d+)?")));

    r = run_process(cli(), {"groups", project});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<std::string> groups = lines(r.out);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(std::regex_match(groups[0], std::regex("G\\d{14}\t默认分组\t0\t")));
    EXPECT_EQ(groups[1], second + "\t客房\t0\t");

    const std::string first = groups[0].substr(0, groups[0].find('\t'));
    write_file(project + "scene/" + first + "/GroupScenes.xml",
               "<g><Group><Scenes><sceneitem order='1' name='S1' title='一'/><sceneitem order='2' name='S2' "
               "title='二'/></Scenes></Group></g>");
    r = run_process(cli(), {"scenes", project});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, first + "\t1\tS1\t一\n" + first + "\t2\tS2\t二\n");
    r = run_process(cli(), {"scenes", project, second});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");

    r = run_process(cli(), {"rebuild-lists", project});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(project + "scene/SceneList_Scene.json"),
              "\xEF\xBB\xBF[{\"group\":\"" + first + "\",\"name\":\"S1\",\"title\":\"一\"},{\"group\":\"" + first +
                  "\",\"name\":\"S2\",\"title\":\"二\"}]\r\n");
    EXPECT_TRUE(file_exists(project + "include/picmap.xml"));
}

TEST(OrbistoCli, ErrorsExitWithOne)
{
    TempDir dir;
    write_file(dir / "plain/readme.txt", "x");
    ASSERT_EQ(run_process(cli(), {"create-project", "p", "--parent", dir.path()}).exit_code, 0);
    write_file(dir / "p/scene/TourGroups.xml", "<broken");
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line of the output
    } cases[] = {
        {{}, "orbisto-cli: no command given"},
        {{"frobnicate"}, "orbisto-cli: unknown command \"frobnicate\""},
        {{"groups"}, "orbisto-cli: groups takes one PROJECT"},
        {{"--parent"}, "orbisto-cli: the option --parent needs a value"},
        {{"--force", "groups"}, "orbisto-cli: unknown option --force"},
        {{"groups", dir / "plain"},
         "orbisto-cli: \"" + dir / "plain" + "\" is not a project folder (it has no tour.xml)"},
        {{"create-project", "p", "--parent", dir.path()},
         "orbisto-cli: Cannot create the project folder \"" + dir / "p" + "\""},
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
        EXPECT_EQ(lines(r.out).at(0), c.message);
    }
    EXPECT_FALSE(file_exists(dir / "q"));
    const ProcessResult help = run_process(cli(), {"help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("usage: orbisto-cli", 0), 0u);
}

TEST(OrbistoCli, PublishAndExport)
{
    TempDir dir;
    ProcessResult r = run_process(cli(), {"create-project", "#tour", "--parent", dir.path()});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string project = dir / "#tour/";
    r = run_process(cli(), {"groups", project});
    const std::string group = r.out.substr(0, r.out.find('\t'));
    const std::string scene = project + "scene/" + group + "/S1/";
    write_file(scene + "scene.xml", "<spheon><view /><image><cube url=\"cube/cube_%s.jpg\" /></image></spheon>");
    write_file(scene + "cube/cube_f.jpg", "f");

    r = run_process(cli(), {"publish", project, dir / "out"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(without_progress(r.out), dir / "out/tour/\n");
    EXPECT_NE(r.out.find("\r"), std::string::npos);
    EXPECT_TRUE(file_exists(dir / "out/tour/scene/" + group + "/S1/cube/cube_f.jpg"));
    EXPECT_FALSE(file_exists(dir / "out/tour/project.xml"));
    r = run_process(cli(), {"publish", project, dir / "out"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(without_progress(r.out), "orbisto-cli: 目标文件夹已存在 tour !\n");

    r = run_process(cli(), {"export", project, group + "/S1", dir / "single"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(without_progress(r.out), dir / "single/S1/\n");
    EXPECT_TRUE(file_exists(dir / "single/S1/index.html"));
    EXPECT_TRUE(file_exists(dir / "single/S1/cube/cube_f.jpg"));

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"export", project, "S1", dir / "x"}, {"export", project, group + "/S404", dir / "x"}}) {
        r = run_process(cli(), bad);
        EXPECT_EQ(r.exit_code, 1) << bad[2];
        EXPECT_EQ(r.out.rfind("orbisto-cli: ", 0), 0u) << r.out;
        EXPECT_FALSE(file_exists(dir / "x"));
    }
}
