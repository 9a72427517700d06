// The tool runner on small scripts: line splitting, progress texts, results, a missing program,
// and an event loop that keeps turning while the tool runs.
#include "orbisto/core/import/toolrunner.h"
#include "orbisto/core/import/tests/importfixture.h"
#include "orbisto/core/import/tooloutput.h"

#include <QFile>
#include <QTimer>

namespace {

struct Split {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // "~" marks a line that overwrites the one before
};

// Feeds each chunk by itself, as if it came from a separate read, and then calls finish(), which
// hands over a last line that has no line end. The flag on each line becomes the "~" mark.
std::vector<std::string> splitAll(const std::vector<std::string>& chunks)
{
    ToolLineSplitter splitter;
    std::vector<std::string> out;
    auto take = [&](const QList<ToolLine>& lines) {
        for (const ToolLine& l : lines) out.push_back((l.replacesPrevious ? "~" : "") + ss(l.text));
    };
    for (const std::string& c : chunks) take(splitter.feed(QByteArray::fromStdString(c)));
    take(splitter.finish());
    return out;
}

// The application folder holds only scripts the tests write, so these tests need none of the built
// programs, and Command/cubeshift is missing here.
class ToolRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appDir = qs(dir / "app/");
        // The shell's printf, not C++, turns \r into a carriage return and %% into one percent
        // sign. The last printf has no newline, so that line ends only with the output. The exit
        // code is the first argument, or 0 without one.
        write_file(dir / "app/Command/progress.sh",
                   "#!/bin/sh\n"
                   "printf 'loading inputimage ...\\n10%%  \\r55%%  \\r'\n"
                   "printf 'done.\\nmaking up...     cube_u.jpg\\n0%%\\r100%%\\r\\n'\n"
                   "pwd\n"
                   "[ \"$1\" = 3 ] && echo 'ERROR: \"x.jpg\" is broken' >&2\n"
                   "printf 'no end'\n"
                   "exit ${1:-0}\n");
        // The system needs the execute bit to start the script, and the shell needs the read bit
        // to read it.
        QFile::setPermissions(qs(dir / "app/Command/progress.sh"), QFile::ReadOwner | QFile::ExeOwner);
    }

    TempDir dir;
    QString appDir;
    RecordingHost host;
};

}  // namespace

TEST(ToolOutput, LinesEndAtNewlinesAndLoneCarriageReturns)
{
    // A carriage return alone ends a line and marks the next one as overwriting it; followed by a
    // newline it is an ordinary line end. As the last byte of a chunk it is decided by the next
    // byte: "a\r", "\nb\r", "c" gives a, b, ~c. An empty line in the middle counts, while empty
    // input gives no line.
    const Split cases[] = {
        {{"a\nb\n"}, {"a", "b"}},         {{"10%\r20%\rdone\n"}, {"10%", "~20%", "~done"}},
        {{"a\r\nb\n"}, {"a", "b"}},       {{"a\r", "\nb\r", "c"}, {"a", "b", "~c"}},  // "\r\n" split across reads
        {{"\xE5\xA4", "\xA7\n"}, {"大"}},                                             // a character split across reads
        {{"x\n\ny"}, {"x", "", "y"}},     {{""}, {}},
    };
    for (const Split& c : cases) EXPECT_EQ(splitAll(c.chunks), c.lines) << c.chunks.front();
}

TEST(ToolOutput, ProgressTextsFollowTheToolsLines)
{
    const QString start = QStringLiteral("正在准备执行...");
    EXPECT_EQ(toolProgressText(QStringLiteral("loading inputimage ..."), start),
              QStringLiteral("开始载入原始图片文件..."));
    EXPECT_EQ(toolProgressText(QStringLiteral("making cube files... 6x637x637"), start),
              QStringLiteral("开始生成cube文件..."));
    EXPECT_EQ(toolProgressText(QStringLiteral("making back...   cube_b.jpg"), start),
              QStringLiteral("开始生成背后文件..."));
    // A line that names no stage keeps the current text. toolStatusText() then adds the percentage
    // without its padding, and nothing for a line such as "done."
    EXPECT_EQ(toolProgressText(QStringLiteral("52%   "), QStringLiteral("开始生成底部文件...")),
              QStringLiteral("开始生成底部文件..."));
    EXPECT_EQ(toolStatusText(QStringLiteral("开始生成底部文件..."), QStringLiteral("52%   ")),
              QStringLiteral("开始生成底部文件...52%"));
    EXPECT_EQ(toolStatusText(QStringLiteral("开始生成底部文件..."), QStringLiteral("done.")),
              QStringLiteral("开始生成底部文件..."));
}

TEST_F(ToolRunnerTest, HandsOnLinesInOrderAndReportsTheResult)
{
    ToolRunner runner(appDir, &host);
    EXPECT_EQ(runner.run(QStringLiteral("Command/progress.sh"), {}), QStringLiteral("OK"));
    EXPECT_EQ(runner.exitCode(), 0);
    // "done." overwrites because "55%  " ended in a lone carriage return, while "0%" starts afresh
    // after a newline. Clearing the output does not empty host.lines, so it is compared before the
    // second run adds to it.
    const QStringList expected = {QStringLiteral("loading inputimage ..."),
                                  QStringLiteral("10%  "),
                                  QStringLiteral("~55%  "),
                                  QStringLiteral("~done."),
                                  QStringLiteral("making up...     cube_u.jpg"),
                                  QStringLiteral("0%"),
                                  QStringLiteral("~100%"),
                                  qs(dir / "app/Command"),  // tools run in the application's Command/
                                  QStringLiteral("no end")};
    EXPECT_EQ(host.lines, expected);
    EXPECT_EQ(host.progress.front(), QStringLiteral("正在准备执行..."));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("开始载入原始图片文件...55%")));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("开始生成顶部文件...100%")));
    EXPECT_EQ(host.idle, 1);
    EXPECT_TRUE(runner.lastErrorLine().isEmpty());

    EXPECT_EQ(runner.run(QStringLiteral("Command/progress.sh"), {QStringLiteral("3")}), QStringLiteral("ERROR"));
    EXPECT_EQ(runner.exitCode(), 3);
    EXPECT_EQ(runner.lastErrorLine(), QStringLiteral("ERROR: \"x.jpg\" is broken"));  // standard error merged
    EXPECT_EQ(host.output.front(), QStringLiteral("loading inputimage ..."));         // cleared for the new run
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(ToolRunnerTest, AProgramThatCannotStartSaysSo)
{
    ToolRunner runner(appDir, &host);
    EXPECT_EQ(runner.run(QStringLiteral("Command/cubeshift"), {QStringLiteral("cube"), QStringLiteral("a b.jpg")}),
              QStringLiteral("ERROR"));
    // run() gives "ERROR" both here and for a failing exit code; started() tells the two apart.
    // The quotes in the message keep "a b.jpg" recognisable as one argument.
    EXPECT_FALSE(runner.started());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], "\"" + appDir + "Command/cubeshift\" \"cube\" \"a b.jpg\" doesn't exist.");
    EXPECT_EQ(host.idle, 1);
}

TEST_F(ToolRunnerTest, TheEventLoopTurnsWhileTheToolRuns)
{
    write_file(dir / "app/Command/slow.sh", "#!/bin/sh\nsleep 0.4\n");
    QFile::setPermissions(qs(dir / "app/Command/slow.sh"), QFile::ReadOwner | QFile::ExeOwner);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    ToolRunner runner(appDir, &host);
    EXPECT_EQ(runner.run(QStringLiteral("Command/slow.sh"), {}), QStringLiteral("OK"));
    // The 10 ms timer can fire about 40 times in 0.4 s, but only while run() turns the event loop;
    // a blocking wait would leave ticks at 0. The low bound leaves room for a busy machine.
    EXPECT_GT(ticks, 5);
}
