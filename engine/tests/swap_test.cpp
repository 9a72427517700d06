// cubeshift with a page-store budget smaller than its panorama: the store swaps, the files come out
// the same to the byte, and no swap file outlives the run, nor a run stopped by a signal.
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

namespace {

std::string cubeshift()
{
    return app_dir() + "/Command/cubeshift";
}

// Throws when dir does not exist, so the folder must have been made beforehand, as SetUp does for
// "swap".
bool empty_folder(const std::string& dir)
{
    return std::filesystem::is_empty(dir);
}

// Blocks swapped out, from the store's statistics line; -1 without one.
long long swapped_out(const std::string& out)
{
    size_t at = out.find("pagestore: swapped out ");
    // 23 is the length of the searched text, so atoll starts at the number and stops at the first
    // character that is no digit.
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + 23);
}

// 4096 x 2048: eight tiles of 4 MiB in the store; its 16 MiB budget leaves room for hardly any.
struct SwapTest : ::testing::Test {
    TempDir dir;
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running without its panorama.
        ASSERT_TRUE(write_pattern(dir / "pano.jpg", 4096, 2048, color_rgb8));
        std::filesystem::create_directories(dir / "swap");
    }
    ProcessResult run(const std::string& out, const std::vector<std::string>& env, std::vector<std::string> args)
    {
        std::filesystem::create_directories(dir / out);
        // env reads NAME=value words up to the first word without "=", which it runs as the
        // program. The assignments must therefore come before cubeshift().
        std::vector<std::string> words = {"TMPDIR=" + dir / "swap", "PAGESTORE_STATS=1"};
        words.insert(words.end(), env.begin(), env.end());
        words.push_back(cubeshift());
        // The fixed words go in front, so a case's own options end up last on the command line.
        args.insert(args.begin(), {"cube", "pano.jpg", out + "/face.jpg", "-q"});
        words.insert(words.end(), args.begin(), args.end());
        return run_process("/usr/bin/env", words, "", dir.path());
    }
};

TEST_F(SwapTest, ASmallBudgetSwapsAndChangesNoByte)
{
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::vector<std::string> args;
    } cases[] = {
        {"threads, synchronous", {}, {}},
        {"threads, asynchronous", {}, {"-asyncvmem"}},
        {"one thread, synchronous", {"CUBESHIFT_THREADS=1"}, {}},
        {"one thread, asynchronous", {"CUBESHIFT_THREADS=1"}, {"-asyncvmem"}},
        {"a strip", {}, {"-jpegsubsamp=420"}},
        {"swap files through the file cache", {"PAGESTORE_DIRECT=0"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pair of output folders; files left from an earlier case would
        // upset the count and the comparison.
        const std::string free = "free" + std::to_string(n), small = "small" + std::to_string(n);
        ++n;
        ProcessResult a = run(free, c.env, c.args);
        ASSERT_EQ(a.exit_code, 0) << a.out;
        // Exactly 0 is asked for: the -1 of a missing statistics line fails too.
        EXPECT_EQ(swapped_out(a.out), 0) << a.out;
        std::vector<std::string> env = c.env;
        env.push_back("PAGESTORE_MB=16");
        ProcessResult b = run(small, env, c.args);
        ASSERT_EQ(b.exit_code, 0) << b.out;
        // Without a swap in this run, equal files would prove nothing about swapping.
        EXPECT_GT(swapped_out(b.out), 0) << b.out;
        // One file for each face of the cube. This also rules out two empty trees passing as
        // equal.
        EXPECT_EQ(read_tree(dir / free).size(), 6u);
        EXPECT_TRUE(read_tree(dir / free) == read_tree(dir / small));
        EXPECT_TRUE(empty_folder(dir / "swap"));
    }
}

TEST_F(SwapTest, AnInterruptedRunLeavesNoSwapFile)
{
    const std::vector<std::string> env = {"TMPDIR=" + dir / "swap", "PAGESTORE_MB=16"};
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        // The callback reports the first swap file, so that the signal comes while there is
        // something to clean up.
        int ended_by = interrupt_process(
            cubeshift(), {"cube", "pano.jpg", "face.jpg", "-outsize=3000x3000", "-q"}, env, dir.path(),
            [&] { return !empty_folder(dir / "swap"); }, signal_number);
        // Equality means that the process died of the signal itself; a normal exit, even after
        // cleaning up, fails here.
        EXPECT_EQ(ended_by, signal_number) << "the run ended before it swapped";
        EXPECT_TRUE(empty_folder(dir / "swap"));
    }
}

}  // namespace
