// Copying a file with progress on the gauge, for pictures of hundreds of megabytes. Reentrant;
// calls the host from the calling thread.
#pragma once

#include "orbisto/core/import/jobhost.h"

#include <QString>

// Copies source to target (replaced when it exists) in hundredths of its size, setting the gauge
// to the percentage done and letting the host process events after each; the gauge ends at 0.
// The bytes go to a temporary file beside target first, so target is never half written. False
// with error when source cannot be read or target not written.
bool copyFileWithProgress(const QString& source, const QString& target, JobHost* host, QString* error);
