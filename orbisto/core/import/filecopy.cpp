/*
 * Copies a file piece by piece through a QSaveFile, moving the host's gauge and letting it process
 * events between pieces. The target changes only at commit(), so an error before that leaves an
 * existing one as it was. A file that cannot be opened returns at once; later failures fall
 * through to the common end, which drops the temporary file and resets the gauge.
 */
#include "orbisto/core/import/filecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

}  // namespace

bool copyFileWithProgress(const QString& source, const QString& target, JobHost* host, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read \"%1\": %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString()));
    const qint64 size = in.size();
    // A 1,000,000,000-byte file gives step 10,000,000 and piece 4,194,304; a 50-byte file gives 1
    // for both, since a piece of 0 would never advance.
    const qint64 step = std::max<qint64>(1, size / 100);
    // Big steps are read in pieces: the window must not wait long for its next turn.
    const qint64 piece = std::min<qint64>(step, 4 << 20);
    QByteArray buffer(int(piece), Qt::Uninitialized);
    qint64 done = 0;
    int shown = -1;
    bool ok = true;
    while (done < size && ok) {
        const qint64 n = in.read(buffer.data(), std::min(piece, size - done));
        // 0 counts as a failure too: the source ended before the size measured at the start.
        if (n <= 0) {
            ok = fail(error, QStringLiteral("Cannot read \"%1\": %2").arg(source, in.errorString()));
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            ok = fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString()));
            break;
        }
        done += n;
        const int percent = int(done * 100 / size);
        if (percent != shown) {
            shown = percent;
            host->setGauge(percent);
        }
        host->processEvents();
    }
    if (ok && !out.commit()) ok = fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString()));
    if (!ok) out.cancelWriting();
    host->setGauge(0);
    return ok;
}
