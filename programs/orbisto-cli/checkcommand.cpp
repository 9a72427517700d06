// orbisto-cli check: the tour check on the console.
#include "cli.h"
#include "orbisto/core/check/tourcheck.h"

#include <cstdio>

// PROJECT is positional[1], hence the required count of 2. A finished check returns 1 if the
// report has errors, so scripts can test the exit code.
int checkCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("check takes one PROJECT"));
    QString folder, error;
    if (!findProject(args, args.positional[1], &folder, &error)) return fail(error);
    const CheckReport report = checkTour(folder);
    const QByteArray out = hasOption(args, "--json") ? checkReportJson(report) : checkReportTable(report).toUtf8();
    // Written by length, as UTF-8 bytes.
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return report.hasErrors() ? 1 : 0;
}
