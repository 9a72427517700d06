// The tiler converting a sphere with a page-store budget smaller than the panorama: the store swaps,
// every file comes out the same to the byte, and neither a swap file nor a temporary cube face
// outlives the run, nor a run stopped by a signal.
#include "testsupport/testsupport.h"
#include "tilemill/tests/testimages.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

namespace {

std::string tilemill()
{
    return app_dir() + "/Command/tilemill";
}

// Files in dir whose names end in suffix.
int files_ending(const std::string& dir, const std::string& suffix)
{
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
    }
    return n;
}

// 4096 x 2048: the panorama takes eight 4 MiB tiles in the store; a budget of 16 MiB leaves room
// for hardly any. The faces go through temporary files in temp/, the tiles into out/.
struct TilerSwap : ::testing::Test {
    TempDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(write_test_image(dir / "pano.jpg", 4096, 2048));
        std::filesystem::create_directories(dir / "swap");
        std::filesystem::create_directories(dir / "temp");
    }
    void configure(const std::string& out)
    {
        write_file(dir / (out + ".config"), "html=false\nxml=false\ncopyswf=false\nhtml5=false\ntempcubename=" +
                                                dir / "temp/cube\ntilepath=" + dir / out + "/l%Al[_c]_%Av_%Ah.jpg\n" +
                                                "previewpath=" + dir / out + "/preview.jpg\n");
    }
    std::vector<std::string> env(bool small) const
    {
        std::vector<std::string> e = {"TMPDIR=" + dir / "swap", "PAGESTORE_STATS=1"};
        if (small) e.push_back("PAGESTORE_MB=16");
        return e;
    }
};

TEST_F(TilerSwap, ASmallBudgetSwapsAndChangesNoByte)
{
    for (const char* out : {"free", "small"}) {
        configure(out);
        std::vector<std::string> words = env(std::string(out) == "small");
        for (const std::string& w : {tilemill(), std::string(out) + ".config", std::string("pano.jpg")})
            words.push_back(w);
        ProcessResult r = run_process("/usr/bin/env", words, "", dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const bool swapped = r.out.find("pagestore: swapped out 0 ") == std::string::npos;
        EXPECT_EQ(swapped, std::string(out) == "small") << r.out;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "swap")) << out;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "temp")) << out;
    }
    const auto free = read_tree(dir / "free");
    EXPECT_GT(free.size(), 6u * 4);  // six faces of several tiles, and the preview
    EXPECT_TRUE(free == read_tree(dir / "small"));
}

TEST_F(TilerSwap, AnInterruptedRunLeavesNoSwapFileAndNoTemporaryFace)
{
    configure("out");
    const struct {
        const char* when;
        std::function<bool()> ready;
    } moments[] = {
        {"while the panorama is swapped", [&] { return files_ending(dir / "swap", ".swap") > 0; }},
        {"while the faces are cut",
         [&] { return files_ending(dir / "temp", ".trw") == 6 && files_ending(dir / "swap", ".swap") == 0; }},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.when);
        int ended_by =
            interrupt_process(tilemill(), {"out.config", "pano.jpg", "-q"}, env(true), dir.path(), m.ready, SIGINT);
        EXPECT_EQ(ended_by, SIGINT) << "the run ended first";
        EXPECT_EQ(files_ending(dir / "swap", ".swap"), 0);
        EXPECT_EQ(files_ending(dir / "temp", ".trw"), 0);
    }
}

}  // namespace
