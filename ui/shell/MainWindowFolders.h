#pragma once
// File and folder helpers of the main window (configuration folder, table
// backups).
#include <QString>

// True when a file can be created in the folder: a temporary file with the
// prefix "$" is made there and removed again.
bool IsFolderWritable(const QString& folder);
// The name (without folder) of the file in `folder` matching `mask` whose
// modification time is greatest; of several with that time the first listed
// (by name). Empty when none matches.
QString FindNewestFile(const QString& folder, const QString& mask);
// True when both files exist, have the same size and the same bytes.
bool FilesAreEqual(const QString& a, const QString& b);
// Copies the bytes of `source` to the new file `target` (never replacing
// one) through the durable commit (platform/AtomicWrite.h); false with the
// failed step in *error (when given), and then no partial target is left.
bool CopyFileBytes(const QString& source, const QString& target, QString* error = nullptr);
