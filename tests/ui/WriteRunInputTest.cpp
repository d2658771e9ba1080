// While a run writes, the window takes no input but Esc: typing into an edit
// control changes nothing, a close is refused, and Esc still stops the run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "ui/processing/ProcessingPage.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

namespace fs = std::filesystem;

class WriteRunInputTest : public WindowTest {
 protected:
  // Go on the processing page, into the folder out/, with `watch` acting while the run writes.
  void GoWhile(QTimer& watch) {
    watch.start();
    Form->ProcessingPage()->SetTargetFolder(PathOf("out/"));
    Form->ShowTab(3);
    Child<QToolButton>("btnGoProcess")->click();
    watch.stop();
  }
};

TEST_F(WriteRunInputTest, AnEditControlIsDeafDuringARunAndEscStopsIt) {
  QDir().mkpath(PathOf("src"));
  QDir().mkpath(PathOf("out"));
  Open();
  const double utc = EncodeDateTime({2020, 1, 1, 12, 0, 0, 0});
  QStringList names;
  for (int i = 0; i < 10; ++i) {
    const std::string name = PathOf("src/").toStdString() + "p" + std::to_string(i) + ".jpg";
    fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", name);
    names << QString::fromStdString(name);
  }
  Form->LoadFiles(names);
  ASSERT_EQ(Form->FileList()->Count(), 10u);
  // Each file gets its new time on the file itself, then the grids follow.
  for (const auto& f : *Form->FileList()) {
    f->NewTime.Value = utc;
    f->TimeChanged = true;
  }
  Form->FillFileGrids();
  auto* input = Child<QLineEdit>("edtGeoTagInput");
  const QString typedBefore = input->text();
  bool typed = false, pressed = false;
  QString typedDuring;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pressed || Child<TStringGrid>("sgProcessList")->Cells(5, 1) != QStringLiteral("Succes!")) return;
    if (!typed) {
      typed = true;
      input->setFocus();
      QTest::keyClicks(input, QStringLiteral("77"));
      QTest::mouseClick(Child<QToolButton>("btnGoProcess"), Qt::LeftButton);
      typedDuring = input->text();
      return;
    }
    pressed = true;
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  });
  GoWhile(watch);
  ASSERT_TRUE(typed);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(typedDuring, typedBefore);
  EXPECT_EQ(input->text(), typedBefore);
  size_t written = 0;
  for (const auto& e : fs::directory_iterator(PathOf("out").toStdString())) {
    (void)e;
    ++written;
  }
  EXPECT_GE(written, 1u);
  EXPECT_LT(written, 10u);  // stopped by Esc
  // Input is taken again after the run.
  QTest::keyClicks(input, QStringLiteral("1"));
  EXPECT_NE(input->text(), typedBefore);
}

TEST_F(WriteRunInputTest, CloseIsRefusedWhileProcessing) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  QDir().mkpath(PathOf("out"));
  QStringList photos;
  for (int i = 0; i < 4; ++i) {
    photos << PathOf(QStringLiteral("p%1.jpg").arg(i));
    fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", photos.back().toStdString());
  }
  Form->LoadFiles(photos);
  ASSERT_EQ(Form->FileList()->Count(), 4u);
  for (size_t i = 0; i < Form->FileList()->Count(); ++i) {  // each photo gets a new time to write
    TMP4File& f = (*Form->FileList())[i];
    f.NewTime.Value = EncodeDateTime({2020, 1, 1, 12, 0, 0, 0});
    f.TimeChanged = true;
  }
  // The user closes the window while the run writes (after its first copy).
  bool tried = false, closed = true, visible = false;
  QString said;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (tried || Child<TStringGrid>("sgProcessList")->Cells(5, 1) != QStringLiteral("Succes!")) return;
    tried = true;
    closed = Form->close();
    visible = Form->isVisible();
    const auto info = Messages(Dialogs::TKind::Info);
    if (!info.empty()) said = info.back();
  });
  GoWhile(watch);
  ASSERT_TRUE(tried);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(visible);
  EXPECT_EQ(said, QStringLiteral("Sorry, busy processing, cannot close. Use Esc to stop processing."));
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Form->close());  // the run has ended
}

}  // namespace
