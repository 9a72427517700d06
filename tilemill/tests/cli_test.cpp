// The tiler as a process: exact console text and exit codes.
#include "engine/buildinfo.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string tilemill()
{
    return app_dir() + "/Command/tilemill";
}

// The date comes from the macro, so a rebuild on another day needs no edit here, while a new
// version number does. The text starts and ends with a newline, and the expected strings below are
// appended directly to it.
const std::string banner = std::string("\ntilemill 1.16.6 (build ") + TOOLS_BUILD_DATE + ")\n";

// Includes the banner, so an expected text built with it must not add the banner again. The name
// has to be spelled as on the command line, because the program echoes it unchanged.
std::string using_config(const char* name)
{
    return banner + "- using config: " + name + "\n";
}

}  // namespace

// Without arguments the program prints its help but exits with 1. When help is requested the text
// is identical and the exit code is 0. In the last argument list none.config does not exist, yet
// no loading error is expected, so the help option has to be noticed before a configuration is
// loaded.
TEST(TilemillCli, NoArgumentsPrintsTheSyntax)
{
    const std::string features =
        "    - automatically generate ready-to-use spheon panoramas\n    - multi-resolution and normal panos\n"
        "    - automatic sphere/cylinder to cube conversion\n    - template based html and xml file generation\n";
    const std::string syntax =
        "syntax: tilemill -config=### [inputfiles] [options]\n\n -config=###\n    - path to a tilemill .config "
        "file (required)\n\n inputfiles\n    - spherical panorama images (aspect ratio 2:1)\n    - the six cube "
        "side images (aspect ratio 1:1)\n      the filenames of the cube images should have suffixes like:\n"
        "      _l,_f,_r,_b,_u,_d  or left,front,right,back,up,down\n      to allow an automatic detection of the "
        "cube side\n    - partial/flat/cylinder panorama images (free aspect ratio)\n    - tiled input images are "
        "possible \n    - wildcards allowed (e.g. *.tif or *.*)\n\n options\n    - set or overwrite the settings "
        "from the config file\n    - all options from the .config file can also be set also manually\n      e.g. "
        "'-panotype=cylinder -hfov=120'\n special options for tiled input images:\n    - intilesize=WIDTHxHEIGHT - "
        "tilesize of input tiles\n    - insize=WIDTHxHEIGHT - full size of input image\n    - inindexbase=1 - "
        "input tile index base\n\nsupported input and output image formats:\n  jpg/jpeg, tif/tiff/btf/tf8/bigtiff, "
        "psd/psb, trw (8 or 16bit, RGB or RGBA)\n";
    ProcessResult r = run_process(tilemill(), {});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, banner + features + "\n" + syntax + "\n");
    // Asked for, the help is an answer, not a failure, wherever it stands on the line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"-help"}, {"--help"}, {"none.config", "pano.jpg", "--HELP"}}) {
        // The help option stands last in each list, which makes args.back() a telling label for a
        // failure.
        r = run_process(tilemill(), args);
        EXPECT_EQ(r.exit_code, 0) << args.back();
        EXPECT_EQ(r.out, banner + features + "\n" + syntax + "\n") << args.back();
    }
}

TEST(TilemillCli, ConfigurationErrors)
{
    TempDir dir;
    write_file(dir / "inc.config", "tilesize=512\ninclude missing.config\n");
    // A file that includes itself must be refused at the first repetition; without that check the
    // program would recurse until it crashed.
    write_file(dir / "self.config", "include self.config\n");
    // The explicit length is needed because the data starts with a zero byte, at which a plain
    // literal would end at once. The 13 also leaves out the final newline, so the 5000 letters
    // continue the last short line. Loading still succeeds, since lines that make no sense are
    // skipped.
    write_file(dir / "garbage.config",
               std::string("\x00\xff\x13=\x01\n\x89PNG\r\n\x1a\n", 13) + std::string(5000, 'x'));
    // The banner appears after a successful load or when no configuration is named at all; a
    // failed load prints bare errors, the innermost include first. INC.CONFIG is recognised as a
    // configuration in spite of its capitals, but the file is looked up by its exact name, so this
    // row needs a case-sensitive file system.
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"pano.jpg"}, banner + "\nERROR: no config file set!\n\n"},
        {{"none.config", "pano.jpg"}, "ERROR: loading config \"none.config\" failed!\n\n"},
        {{"-CONFIG=sub/none.cfg"}, "ERROR: loading config \"sub/none.cfg\" failed!\n\n"},
        {{"INC.CONFIG"}, "ERROR: loading config \"INC.CONFIG\" failed!\n\n"},
        {{"inc.config", "pano.jpg"},
         "ERROR: including config file \"missing.config\" failed\n\n"
         "ERROR: loading config \"inc.config\" failed!\n\n"},
        {{"self.config", "pano.jpg"},
         "ERROR: including config file \"self.config\" failed\n\n"
         "ERROR: loading config \"self.config\" failed!\n\n"},
        {{"garbage.config", "*.tif"}, using_config("garbage.config") + "ERROR: no input images\n\n"},
    };
    for (const Case& c : cases) {
        // The last argument is the working directory, against which the relative names in the
        // table are resolved.
        ProcessResult r = run_process(tilemill(), c.args, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        EXPECT_EQ(r.out, c.expected) << c.args[0];
    }
}

// The configuration is found and loaded first wherever it stands, so even the row that names it
// last expects the banner before the complaint. The remaining arguments are then checked in order,
// and the first bad one ends the run.
TEST(TilemillCli, ArgumentsAreCheckedLeftToRight)
{
    TempDir dir;
    write_file(dir / "a.config", "tilesize=512\n");
    // The content is no image, yet no row expects a complaint about it: a bad argument stops the
    // run before images are opened.
    write_file(dir / "pano.jpg", "not really");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"-config=a.config", "-foo=1", "pano.jpg"},
         using_config("a.config") + "ERROR: invalid or bad argument: -foo=1\n\n"},
        {{"pano.jpg", "-fast", "a.config"}, using_config("a.config") + "ERROR: invalid or bad argument: -fast\n\n"},
        // A pattern that matches nothing says nothing; a file named that is not there is reported.
        {{"a.config", "-tilesize=1", "*.tif", "missing.jpg"},
         using_config("a.config") + "INPUTERROR: file not found: missing.jpg\nERROR: no input images\n\n"},
        // Quiet from the command line comes after the banner; errors still show.
        {{"a.config", "-Q", "*.tif"}, using_config("a.config") + "ERROR: no input images\n\n"},
        {{"a.config", "-quiet=true", "-bad"}, using_config("a.config") + "ERROR: invalid or bad argument: -bad\n\n"},
    };
    // Failures are labelled with the second argument, because most rows share the first.
    for (const Case& c : cases) {
        ProcessResult r = run_process(tilemill(), c.args, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << c.args[1];
        EXPECT_EQ(r.out, c.expected) << c.args[1];
    }
}

// A quiet setting in the file is known before the banner would be printed, unlike one on the
// command line, which takes effect after it. Errors are shown in both cases.
TEST(TilemillCli, QuietInTheFileSilencesTheBanner)
{
    TempDir dir;
    write_file(dir / "q.config", "quiet=yes\n");
    ProcessResult r = run_process(tilemill(), {"q.config", "*.jpg"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "ERROR: no input images\n\n");
}

TEST(TilemillCli, WaitkeyReadsEnter)
{
    TempDir dir;
    // With quiet set in the file the banner is absent, so the expected text holds just the error
    // and the prompt, which quiet does not suppress.
    write_file(dir / "w.config", "waitkey=1\nquiet=1\n");
    ProcessResult r = run_process(tilemill(), {"w.config", "-waitkey=on"}, "\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "ERROR: no input images\n\npress enter to continue...\n");
    // Without an answer (end of input) the program still ends.
    r = run_process(tilemill(), {"w.config"}, "", dir.path());
    // Just the exit code is checked here; hanging on the closed input would be the failure.
    EXPECT_EQ(r.exit_code, 1);
}

TEST(TilemillCli, ConfigurationFoundInTheProgramFolder)
{
    TempDir dir;
    // The process id keeps parallel runs apart and avoids overwriting a configuration that is
    // already in the program folder.
    std::string name = "cli-test-" + std::to_string(getpid()) + ".config";
    std::string shipped = app_dir() + "/Command/" + name;
    write_file(shipped, "quiet=0\n");
    // The working directory is an empty temporary folder, so the file can be found only by the
    // search in the program folder.
    ProcessResult r = run_process(tilemill(), {name}, "", dir.path());
    // This file lies outside the TempDir, which therefore does not clean it up.
    std::remove(shipped.c_str());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, using_config(name.c_str()) + "ERROR: no input images\n\n");
}
