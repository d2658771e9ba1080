/*
 * Helpers for files and folders that report failure through their return value alone: a write test
 * handed to the platform layer, the newest file by mask, a byte comparison and a copy that never
 * overwrites. They share no state.
 */
#include "ui/MainWindowFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FolderTest.h"

bool IsFolderWritable(const QString& folder) {
  return !folder.isEmpty() && platform::IsFolderWritable(QDir::toNativeSeparators(folder).toStdString());
}

QString FindNewestFile(const QString& folder, const QString& mask) {
  const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name);
  QString newest;
  QDateTime best;
  for (const QFileInfo& f : files) {
    const QDateTime t = f.lastModified();
    // Only a strictly later time wins, so of files with equal times the first by name stays; an
    // empty result means nothing matched.
    if (newest.isEmpty() || t > best) {
      newest = f.fileName();
      best = t;
    }
  }
  return newest;
}

bool FilesAreEqual(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  if (fa.size() != fb.size()) return false;
  while (!fa.atEnd()) {
    const QByteArray x = fa.read(65536), y = fb.read(65536);
    if (x != y) return false;
    if (x.isEmpty()) break;
  }
  return fb.atEnd();
}

bool CopyFileBytes(const QString& source, const QString& target) {
  if (QFileInfo::exists(target)) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QFile out(target);
  // NewOnly makes the open fail if the target appeared after the check above, so the removal below
  // only deletes a file created here.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  bool ok = true;
  while (ok && !in.atEnd()) {
    const QByteArray block = in.read(65536);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) ok = false;
    else if (out.write(block) != block.size()) ok = false;
  }
  ok = ok && in.error() == QFileDevice::NoError && out.flush();
  out.close();
  if (!ok || out.error() != QFileDevice::NoError) {
    QFile::remove(target);
    return false;
  }
  return true;
}
