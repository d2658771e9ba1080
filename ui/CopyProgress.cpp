// The progress display of the block copy and of the copy compare: speed,
// file name and status word in the status bar, percent in ProgressBar1. Each
// report pumps the message queue, so the window repaints and Esc reaches it
// between blocks.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "ui/MainWindow.h"

void TForm1::ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent,
                              int32_t mbps, bool clear) {
  ProgressBar1->setMaximum(100);
  StatusBar1Panel2->setText(QString::fromStdString(status));
  StatusBar1Panel1->setText(QString::fromStdString(fileName));
  StatusBar1Panel0->setText(QString::number(mbps) + QStringLiteral(" MB/s"));
  ProgressBar1->setValue(std::clamp(percent, 0, 100));
  if (clear) {
    ProgressBar1->setValue(0);
    StatusBar1Panel0->clear();
    StatusBar1Panel1->clear();
    StatusBar1Panel2->clear();
  }
  ProgressBar1->repaint();
  QCoreApplication::processEvents();
}
