/*
 * Answers questions about files and folders and copies a file without overwriting, keeping no
 * state between calls and reporting failure through the return value.
 */
#include "ui/shell/MainWindowFolders.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <string>

#include "platform/AtomicWrite.h"
#include "platform/FolderTest.h"
#include "ui/widgets/ModelTexts.h"

bool IsFolderWritable(const QString& folder) {
  return !folder.isEmpty() && platform::IsFolderWritable(QDir::toNativeSeparators(folder).toStdString());
}

QString FindNewestFile(const QString& folder, const QString& mask) {
  // Name order decides ties below; folders and hidden files are not listed.
  const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name);
  QString newest;
  QDateTime best;
  for (const QFileInfo& f : files) {
    const QDateTime t = f.lastModified();
    // Strictly later, so an equal time keeps the earlier name: a at 10:00, b and c both at 12:00
    // give b.
    if (newest.isEmpty() || t > best) {
      newest = f.fileName();
      best = t;
    }
  }
  return newest;
}

// Both read whole and without waiting (a named pipe is no file to compare).
bool FilesAreEqual(const QString& a, const QString& b) {
  std::string x, y;
  // False also means that either file could not be read; two empty files are equal.
  return ReadWholeFile(a.toStdString(), x) && ReadWholeFile(b.toStdString(), y) && x == y;
}

bool CopyFileBytes(const QString& source, const QString& target, QString* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = Text(why);
    return false;
  };
  const std::string from = source.toStdString(), to = target.toStdString();
  struct stat st {};
  // lstat does not follow links, so even a dangling symbolic link counts as an existing target.
  if (::lstat(to.c_str(), &st) == 0) return fail(to + " exists already");
  std::string bytes, why;
  if (!ReadWholeFile(from, bytes)) return fail("cannot read " + from);
  // Through the durable commit: flushed, renamed, the folder synced.
  if (!AtomicWriteFile(to, bytes, &why)) return fail(why);
  return true;
}
