// The engine seen from outside: swap files removed at exit, fatal errors and their texts.
#include "engine/vector.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

std::string probe()
{
    return PROBE_PATH;
}

TEST(PageStoreProcess, NoSwapFileRemainsAfterANormalExit)
{
    // The mode goes to pagestore_init. The probe fills four 1 MiB blocks with room for about one,
    // and in mode 1 it waits up to 200 * 0.01 s for the first eviction.
    for (const char* mode : {"0", "1"}) {
        TempDir dir;
        ProcessResult r = run_process(probe(), {"swap", dir.path(), mode});
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("swapped "), std::string::npos);
        // Without a real swap the empty folder below would prove nothing, so a count of zero fails
        // the test.
        EXPECT_EQ(r.out.find("swapped 0"), std::string::npos) << "mode " << mode << " must have swapped";
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "mode " << mode;
    }
}

TEST(PageStoreProcess, AnUnwritableSwapFolderIsFatal)
{
    TempDir dir;
    write_file(dir / "file", "x");  // a file where the folder should be: nothing can be created in it
    for (const char* mode : {"0", "1"}) {
        ProcessResult r = run_process(probe(), {"swap", dir / "file", mode});
        EXPECT_EQ(r.exit_code, 1) << r.out;
        // The rest of the swap file's name is not fixed here, so the texts are searched for
        // instead of compared whole.
        EXPECT_NE(r.out.find("\ncreating file " + dir.path() + "/file/pagestore_"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("pagestore - fatalerror - pagestore_sys_saveswapdata() failed\n"), std::string::npos);
    }
}

TEST(PageStoreProcess, AMissingSwapFileIsFatal)
{
    TempDir dir;
    // Filling the second block pushes the first out to disk. The probe then deletes that file and
    // locks the block again, which forces a load that cannot succeed.
    ProcessResult r = run_process(probe(), {"lose", dir.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "pagestore - fatalerror - pagestore_sys_loadswapdata() failed\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PageStoreProcess, TransferBetweenDifferentPixelTypesIsFatal)
{
    ProcessResult r = run_process(probe(), {"transfer"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "nicht implementierte/unterschütze pixel transfer funktion\n");
}

TEST(EngineProcess, LibjpegErrorsInTheStreamingReaderEndTheProcess)
{
    TempDir dir;
    // The explicit length 6 is needed because the data contains a zero byte, where a plain literal
    // would end.
    write_file(dir / "bogus.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x02", 6));
    ProcessResult r = run_process(probe(), {"read", dir / "bogus.jpg"});
    // The probe returns 3 when opening yields null and prints a row count after reading, so exit
    // code 1 with just this text shows that the process ended at the libjpeg error.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "libjpeg - Bogus marker length\n");
}

TEST(PageStoreProcess, MemtestPrintsTheFiguresOfEachRound)
{
    ProcessResult r = run_process(probe(), {"memtest", "2"});
    EXPECT_EQ(r.exit_code, 0);
    // The probe's memory source reports 11 MB less what the store holds. After the first round 4
    // MB are allocated, leaving 11 - 4 = 7 available and no free space.
    EXPECT_EQ(r.out,
              "totalmem:  100 MB\navailmem:  11 MB\nfreespace: 1 MB\nallocated: 0 MB\n\n"
              "totalmem:  100 MB\navailmem:  7 MB\nfreespace: 0 MB\nallocated: 4 MB\n\n");
}

// ENGINE_NOVECTOR switches vector targets off for the whole process, before any work starts.
TEST(EngineProcess, NoVectorEnvironmentSwitchesTargetsOff)
{
    // Each value is paired with the mask of targets it must switch off. Listed names combine, and
    // the list containing "nonsense" is expected to disable everything.
    const struct {
        const char* value;
        unsigned off;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"0", 0},
        {"1", vector_all},
        {"all", vector_all},
        {"avx512", vector_avx512},
        {"avx2,avx512vbmi", vector_avx2 | vector_avx512_vbmi},
        {"ssse3,nonsense", vector_all},
    };
    for (const auto& c : cases) {
        // The variable is set through env for the child alone, and -u removes one inherited from
        // the caller, so the unset case does not depend on the surrounding environment.
        std::vector<std::string> args = {"-u", "ENGINE_NOVECTOR"};
        if (c.value) args = {std::string("ENGINE_NOVECTOR=") + c.value};
        args.push_back(probe());
        args.push_back("vector");
        ProcessResult r = run_process("/usr/bin/env", args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        unsigned off = 0, on = 0, supported = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "off %u on %u of %u", &off, &on, &supported), 3) << r.out;
        EXPECT_EQ(off, c.off) << (c.value ? c.value : "(unset)");
        // Comparing with the supported mask keeps the test valid on any processor: if supported
        // were 7 and off 4, on would have to be 3.
        EXPECT_EQ(on, supported & ~c.off) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
