// The processing tab in the window: Go on real videos and a photo, the
// target-folder verdict, the overwrite question, revert and Esc during a copy.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTime>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <fstream>
#include <stdexcept>

#include "WindowFixture.h"
#include "ui/processing/ProcessingPage.h"
#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "model/WriterTestUtil.h"
#include "platform/RuntimeText.h"
#include "ui/processing/FolderPicker.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

using writertest::Quote;
using writertest::Sha256;
using writertest::Shell;
namespace fs = std::filesystem;

const double kShiftedUtc = EncodeDateTime({2020, 1, 1, 12, 0, 0, 0});  // 10:00 UTC shifted by two hours

class ProcessingTabTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QDir().mkpath(PathOf("src"));
    QDir().mkpath(PathOf("out"));
    Open();
    Child<QCheckBox>("optcbCircumventGPbug")->setChecked(false);  // names as they are, unless a test asks
  }
  std::string Src(const std::string& name) const { return PathOf("src/").toStdString() + name; }
  std::string Out(const std::string& name = "") const { return PathOf("out/").toStdString() + name; }

  // A one-second video made by ffmpeg with a creation time (and a location when given).
  void MakeVideo(const std::string& name, const std::string& location = "") const {
    std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440 "
                      "-t 1 -c:v mpeg4 -c:a aac -metadata creation_time=2020-01-01T10:00:00Z ";
    ASSERT_EQ(Shell(cmd + Quote(Src(name))), "");
    if (!location.empty()) {  // a UserData \xA9xyz item, as cameras write it
      ASSERT_EQ(Shell("exiftool -q -overwrite_original -UserData:GPSCoordinates=" + Quote(location) + " " +
                      Quote(Src(name))), "");
    }
  }
  // Loads the files as the open dialog's choice; the files added. A load
  // starts the dates anew for every file: new times are set after it.
  std::vector<TMP4File*> LoadAll(const std::vector<std::string>& names) {
    const size_t before = Form->FileList()->Count();
    QStringList chosen;
    for (const std::string& n : names) chosen << QString::fromStdString(n);
    Form->LoadFiles(chosen);
    if (Form->FileList()->Count() != before + names.size()) throw std::runtime_error("not loaded: " + names.front());
    std::vector<TMP4File*> added;
    for (size_t i = before; i < Form->FileList()->Count(); ++i) added.push_back(Form->FileList()->Get(i));
    return added;
  }
  TMP4File& Load(const std::string& name) { return *LoadAll({name}).front(); }
  // Whether the overwrite question was asked for `count` files.
  bool AskedToOverwrite(int count) const {
    const QString text = QString::number(count) + QStringLiteral(" file(s) will be overwritten in the target folder...\r\n Continue?");
    for (const auto& r : Requests)
      if (r.Kind == Dialogs::TKind::YesNo && r.Caption == QStringLiteral("Overwriting files in target folder") &&
          r.Text == text)
        return true;
    return false;
  }
  // p0.jpg, p1.jpg ...: copies of a camera photo in the source folder.
  std::vector<std::string> CopyPhotos(int count) const {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      names.push_back("p" + std::to_string(i) + ".jpg");
      fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", Src(names.back()));
    }
    return names;
  }
  std::vector<std::string> Srcs(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(Src(n));
    return out;
  }
  // Every file removed as the user removes them: Ctrl+A and Delete in the main grid.
  void RemoveEveryFile() {
    TStringGrid* g = Child<TStringGrid>("sgMain");
    QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(Form->FileList()->Count(), 0u);
    ASSERT_EQ(Form->CurrentFile(), nullptr);
  }
  // What the date correction does: the time shifted, in zone +01:00.
  static void SetNewTime(TMP4File& f, double utc) {
    f.NewTime = TVideoTime{};
    f.NewTime.Value = utc;
    f.NewTime.HasOffset = true;
    f.NewTime.ZoneOffset = 1.0;
    f.NewTime.Valid = true;
    f.TimeChanged = true;
  }
  // What applying a typed location does.
  static void SetLocation(TMP4File& f, const std::string& iso6709) {
    f.Geotag = TextToGeotag(iso6709);
    f.Geotag.Origin = 3;
    f.HasGeotag = true;
    f.GeotagChanged = true;
  }
  void Go(const std::string& target) {
    Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(target));
    Form->ShowTab(3);
    Child<QToolButton>("btnGoProcess")->click();
  }
  QString ProcessCell(int col, int row) const { return Child<TStringGrid>("sgProcessList")->Cells(col, row); }
  // Fresh videos of these names copied by Go into out/, the copies loaded in
  // place of their sources, and back/ the target a revert of them writes into.
  void LoadCopiesToRevert(const std::vector<std::string>& names) {
    for (const std::string& n : names) MakeVideo(n);
    for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
    Go(Out());
    RemoveEveryFile();
    std::vector<std::string> copies;
    for (const std::string& n : names) copies.push_back(Out(n));
    LoadAll(copies);
    QDir().mkpath(PathOf("back"));
    Form->ProcessingPage()->SetTargetFolder(PathOf("back/"));
    Form->ShowTab(3);
  }
  // Reverts the loaded files, the question answered Yes, and calls `during`
  // once, from the queue, as soon as the log says the first file is being
  // reverted. Whether it was called.
  bool RevertCallingOnceReverting(const std::function<void()>& during) {
    bool called = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (called || !Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().contains(
                        QStringLiteral("Reverting file: ")))
        return;
      called = true;
      during();
    });
    watch.start();
    Answer.Yes = true;
    Child<QToolButton>("btnRevertFiles")->click();
    return called;
  }
  std::string Tag(const std::string& file, const std::string& tag) const {
    std::string out = Shell("exiftool -s -s -s -n " + tag + " " + Quote(file));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  std::string FrameMd5(const std::string& file) const {
    // The media samples only, without the muxer's header lines.
    std::string out;
    for (const std::string& line : Lines(Shell("ffmpeg -v error -i " + Quote(file) + " -map 0 -c copy -f framemd5 -")))
      if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\n') {
        out.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return out;
  }
  std::vector<std::string> OutNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Out())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ProcessingTabTest, GoWritesValidatedCopiesWithTheNewTimesAndLocation) {
  MakeVideo("a.mp4");
  MakeVideo("b.mov");
  fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", Src("photo.jpg"));
  const std::vector<std::string> names{"a.mp4", "b.mov", "photo.jpg"};
  std::vector<std::string> before;
  for (const auto& n : names) before.push_back(Sha256(Src(n)));
  for (TMP4File* f : LoadAll(Srcs(names))) {
    SetNewTime(*f, kShiftedUtc);
    SetLocation(*f, "+52.37000+004.89000/");
  }
  // The photo is the current file (the photo view shows photos only; a
  // current video leaves the preview to the player).
  Form->SetCurrentFile(Form->FileList()->Get(2)->FileID);
  Go(Out());
  ASSERT_EQ(Child<TStringGrid>("sgProcessList")->RowCount(), 4);
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ProcessCell(5, row), QStringLiteral("Succes!"));
    EXPECT_EQ(ProcessCell(1, row).toStdString(), names[size_t(row - 1)]);
  }
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().isEmpty()) << Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().toStdString();
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Finished processing!\n3 copies written and validated, 0 failed")))
      << MessageLine().toStdString();
  for (const std::string video : {"a.mp4", "b.mov"}) {
    SCOPED_TRACE(video);
    const std::string copy = Out(video);
    EXPECT_EQ(Tag(copy, "-QuickTime:CreateDate"), "2020:01:01 12:00:00");
    EXPECT_EQ(Tag(copy, "-Track1:TrackCreateDate"), "2020:01:01 12:00:00");
    EXPECT_EQ(Tag(copy, "-Track1:MediaCreateDate"), "2020:01:01 12:00:00");
    EXPECT_EQ(Tag(copy, "-Track2:MediaCreateDate"), "2020:01:01 12:00:00");
    EXPECT_EQ(Tag(copy, "-Keys:CreationDate"), "2020:01:01 13:00:00+01:00");
    EXPECT_EQ(Tag(copy, "-UserData:GPSCoordinates"), "52.37 4.89");
    EXPECT_EQ(Tag(copy, "-Keys:GPSCoordinates"), "52.37 4.89");
    EXPECT_EQ(FrameMd5(copy), FrameMd5(Src(video)));
    EXPECT_FALSE(FrameMd5(copy).empty());
  }
  EXPECT_EQ(Tag(Out("photo.jpg"), "-GPSLatitude"), "52.37");
  EXPECT_EQ(Tag(Out("photo.jpg"), "-DateTimeOriginal"), "2020:01:01 13:00:00");
  // The photo view holds the checked photo copy: its pixels at an eighth of
  // the size ffprobe gives, fitted into the view.
  auto* view = Form->findChild<QLabel*>(QStringLiteral("Image2"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isHidden());
  const QPixmap shown = view->pixmap();
  ASSERT_FALSE(shown.isNull());
  const std::string size = Shell("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " +
                                 Quote(Out("photo.jpg")));
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d,%d", &w, &h), 2) << size;
  const QSize eighth((w + 7) / 8, (h + 7) / 8);
  EXPECT_TRUE(shown.size() == eighth || shown.size() == eighth.scaled(view->size(), Qt::KeepAspectRatio))
      << shown.width() << "x" << shown.height() << " of " << w << "x" << h;
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Sha256(Src(names[i])), before[i]) << names[i];
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.mp4", "b.mov", "photo.jpg"}));
}

// A target folder named without its closing "/" (as a settings file edited
// by hand may hold it) still gets the copies inside it.
TEST_F(ProcessingTabTest, TargetFolderWithoutClosingSlashGetsTheCopies) {
  fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", Src("photo.jpg"));
  SetNewTime(Load(Src("photo.jpg")), kShiftedUtc);
  std::string folder = Out();
  folder.pop_back();
  Go(folder);
  EXPECT_EQ(Child<QLineEdit>("edtTargetFolder")->text().toStdString(), Out());
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_EQ(OutNames(), std::vector<std::string>{"photo.jpg"});
  EXPECT_FALSE(fs::exists(folder + "photo.jpg"));
}

// After a run the metadata tab of a file whose copy was written says so
// over each of its four lists; a file not written shows no banner.
TEST_F(ProcessingTabTest, MetadataTabSaysWhenItsFileWasJustWritten) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  const char* banners[] = {"Panel104", "Panel105", "Panel106", "Panel107"};
  auto shown = [&](const char* name) {
    auto* banner = Form->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(banner, nullptr) << name;
    return banner && !banner->isHidden();
  };
  Form->SetCurrentFile(0);
  Form->ShowTab(2);
  for (const char* n : banners) EXPECT_FALSE(shown(n)) << n;
  Go(Out());
  ASSERT_TRUE((*Form->FileList())[0].CopyValidated);
  Form->SetCurrentFile(0);
  Form->ShowTab(2);
  for (const char* n : banners) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(shown(n));
    auto* banner = Form->findChild<QWidget*>(QString::fromLatin1(n));
    EXPECT_EQ(banner->findChild<QLabel*>()->text(),
              QStringLiteral("       Source file, but info reflects saved file. Hover for hint..."));
    EXPECT_TRUE(banner->toolTip().startsWith(QStringLiteral("File was just written This is the original file")));
  }
  Load(Src("b.mp4"));  // loaded after the run: not written
  Form->SetCurrentFile(1);
  Form->ShowTab(2);
  for (const char* n : banners) EXPECT_FALSE(shown(n)) << n;
}

TEST_F(ProcessingTabTest, ClearedLocationLeavesTheCopyWithoutCoordinates) {
  MakeVideo("loc.mp4", "48.8584, 2.2945");
  TMP4File& f = Load(Src("loc.mp4"));
  ASSERT_TRUE(f.GeotagTub.Chosen.Valid);
  ASSERT_EQ(Tag(Src("loc.mp4"), "-UserData:GPSCoordinates"), "48.8584 2.2945");
  // What " Clear " does to a file with a location.
  f.Geotag = TGeotag{};
  f.HasGeotag = false;
  f.GeotagChanged = true;
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  EXPECT_TRUE(ProcessCell(4, 1).contains(QStringLiteral("Geotag removed!")));
  bool warned = false;
  for (int r = 0; r < Child<TStringGrid>("sgProcessWarnings")->RowCount(); ++r)
    warned |= Child<TStringGrid>("sgProcessWarnings")->Cells(0, r) == QStringLiteral("1\u00D7") &&
              Child<TStringGrid>("sgProcessWarnings")->Cells(1, r) == QStringLiteral("Files with cleared geotag");
  EXPECT_TRUE(warned);
  Child<QToolButton>("btnGoProcess")->click();
  ASSERT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_EQ(Tag(Out("loc.mp4"), "-GPSCoordinates"), "");
  EXPECT_EQ(Shell("exiftool -a -G1 -GPS:all -UserData:GPSCoordinates -Keys:GPSCoordinates " + Quote(Out("loc.mp4"))),
            "");
}

TEST_F(ProcessingTabTest, SourceFolderAsTargetIsInvalidAndDisablesGo) {
  MakeVideo("a.mp4");
  Load(Src("a.mp4"));
  fs::create_directory_symlink(Src(""), PathOf("link").toStdString());
  const std::string cases[] = {Src(""), PathOf("link/").toStdString(), Out("../src/"), Out("..//src//")};
  for (const std::string& target : cases) {
    SCOPED_TRACE(target);
    Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
    Form->ShowTab(3);
    ASSERT_TRUE(Child<QToolButton>("btnGoProcess")->isEnabled());
    Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(target));
    EXPECT_EQ(Child<QLineEdit>("edtTargetFolder")->text(), QStringLiteral("Invalid folder"));
    EXPECT_EQ(MessageLine(), QStringLiteral("Target same as (one) of source, or other error"));
    EXPECT_FALSE(Child<QToolButton>("btnGoProcess")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("pnlShowDisabledGoButtonInfo")->isHidden());
    EXPECT_EQ(Child<QPlainTextEdit>("memDisabledGoButtonInfo2")->toPlainText(),
              QStringLiteral("Button disabled, target folder not valid. Probably same as source folder."));
    Form->ProcessingPage()->Go();  // also when called directly: nothing is written
    EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Queued"));
  }
  EXPECT_TRUE(OutNames().empty());
}

TEST_F(ProcessingTabTest, OverwriteQuestionAnsweredNoWritesNothing) {
  MakeVideo("a.mp4");
  Load(Src("a.mp4"));
  WriteFile(QStringLiteral("out/a.mp4"), QByteArray("keep me"));
  Answer.Yes = false;
  Go(Out());
  EXPECT_TRUE(AskedToOverwrite(1));
  EXPECT_EQ(ReadFile(QStringLiteral("out/a.mp4")), QByteArray("keep me"));
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.mp4"}));
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Queued"));
}

TEST_F(ProcessingTabTest, DuplicateDestinationNamesKeepGoDisabled) {
  MakeVideo("a.mp4");
  QDir().mkpath(PathOf("src2"));
  fs::copy_file(Src("a.mp4"), PathOf("src2/A.MP4").toStdString());
  Load(Src("a.mp4"));
  Load(PathOf("src2/A.MP4").toStdString());
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  EXPECT_FALSE(Child<QToolButton>("btnGoProcess")->isEnabled());
  EXPECT_TRUE(ProcessCell(4, 1).contains(QStringLiteral("Same name as another file!")));
  Form->ProcessingPage()->Go();
  EXPECT_TRUE(OutNames().empty());
  // With the date in the name the two differ.
  SetNewTime((*Form->FileList())[0], kShiftedUtc);
  Child<QCheckBox>("optcbAddDateToFileName")->setChecked(true);
  EXPECT_TRUE(Child<QToolButton>("btnGoProcess")->isEnabled());
  Child<QToolButton>("btnGoProcess")->click();
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"20200101_130000_a.mp4", "A.MP4"}));
}

TEST_F(ProcessingTabTest, RevertWritesTheFirstStateBack) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Go(Out());
  ASSERT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  // The copy is loaded and reverted into another folder.
  RemoveEveryFile();
  TMP4File& copy = Load(Out("a.mp4"));
  ASSERT_TRUE(copy.HasPRIM && copy.MoovIsLast);
  QDir().mkpath(PathOf("back"));
  Form->ProcessingPage()->SetTargetFolder(PathOf("back/"));
  Answer.Yes = true;
  Child<QToolButton>("btnRevertFiles")->click();
  const std::string back = PathOf("back/a.mp4").toStdString();
  EXPECT_EQ(Shell("cmp " + Quote(back) + " " + Quote(Src("a.mp4"))), "");
  struct stat st {};
  ASSERT_EQ(::stat(back.c_str(), &st), 0);
  ASSERT_NE(copy.PrimCreationTime, 0.0);
  EXPECT_NEAR(double(st.st_mtim.tv_sec), DayCountToUnixSeconds(copy.PrimCreationTime), 1.0);
  EXPECT_EQ(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText(),
            QStringLiteral("Reverting file: ") + QString::fromStdString(Out("a.mp4")) +
                QStringLiteral("\nFinished reverting files: 1 reverted, 0 failed."));
}

// A valid video of `payload` bytes of media data, sparse on the disk.
void MakeLargeSparseVideo(const std::string& name, int64_t payload) {
  using namespace writertest;
  Bytes head = Ftyp();
  BE(head, uint64_t(payload + 8), 4);
  Chars(head, "mdat");
  const Bytes moov = StandardMoov();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  out.seekp(std::streamoff(head.size()) + payload);
  out.write(reinterpret_cast<const char*>(moov.data()), std::streamsize(moov.size()));
}

// Photo copies pump no message queue of their own: an Esc pressed during a
// run of photos is seen before the next file all the same.
TEST_F(ProcessingTabTest, EscDuringARunOfPhotosStopsBeforeTheNextOne) {
  const std::vector<std::string> names = CopyPhotos(8);
  for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
  // Presses Esc once the first copy is marked.
  bool pressed = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pressed || ProcessCell(5, 1) != QStringLiteral("Succes!")) return;
    pressed = true;
    QCoreApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  });
  watch.start();
  Go(Out());
  watch.stop();
  ASSERT_TRUE(pressed);
  const std::vector<std::string> written = OutNames();  // no temporary file among them
  ASSERT_GE(written.size(), 1u);
  ASSERT_LT(written.size(), 4u);
  EXPECT_EQ(written, std::vector<std::string>(names.begin(), names.begin() + long(written.size())));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ProcessCell(5, int(i) + 1) == QStringLiteral("Succes!"), i < written.size()) << names[i];
}

TEST_F(ProcessingTabTest, EscDuringTheFirstOfTwoLargeCopiesStopsCleanly) {
  const int64_t kGiB = int64_t(1) << 30;
  MakeLargeSparseVideo(Src("big1.mp4"), kGiB);
  MakeLargeSparseVideo(Src("big2.mp4"), kGiB);
  for (TMP4File* f : LoadAll(Srcs({"big1.mp4", "big2.mp4"}))) SetNewTime(*f, kShiftedUtc);
  // Watches the display while the copy runs and presses Esc once it shows.
  bool sawCopying = false, sawSpeed = false, sawFile = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sawCopying || Child<QLabel>("StatusBar1Panel2")->text() != QStringLiteral("Copying")) return;
    sawCopying = true;
    sawSpeed = Child<QLabel>("StatusBar1Panel0")->text().endsWith(QStringLiteral(" MB/s"));
    sawFile = Child<QLabel>("StatusBar1Panel1")->text().endsWith(QStringLiteral("big1.mp4"));
    QCoreApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  });
  watch.start();
  Go(Out());
  watch.stop();
  EXPECT_TRUE(sawCopying);
  EXPECT_TRUE(sawSpeed);
  EXPECT_TRUE(sawFile);
  EXPECT_TRUE(OutNames().empty());  // no copy, no temporary file
  EXPECT_EQ(Messages(Dialogs::TKind::Info),
            (std::vector<QString>{QStringLiteral("There was at least one error. Review the Process logs, Errors..")}));
  EXPECT_NE(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_NE(ProcessCell(5, 2), QStringLiteral("Succes!"));
  EXPECT_TRUE(Child<QLabel>("StatusBar1Panel0")->text().isEmpty());
  EXPECT_TRUE(Child<QLabel>("StatusBar1Panel2")->text().isEmpty());
  EXPECT_EQ(Child<QProgressBar>("ProgressBar1")->value(), 0);
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("0 copies written and validated, 2 failed or not written.")))
      << MessageLine().toStdString();
}

}  // namespace

namespace {

// The progress display of the copies is shown while the run writes and is
// empty once it has ended, also when the last copy's clear came moments after
// the display was last put into the window.
TEST_F(ProcessingTabTest, ProgressDisplayIsEmptyAfterARun) {
  for (const char* n : {"a.mp4", "b.mp4", "c.mp4"}) MakeVideo(n);
  for (TMP4File* f : LoadAll(Srcs({"a.mp4", "b.mp4", "c.mp4"}))) SetNewTime(*f, kShiftedUtc);
  QStringList shown;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString status = Child<QLabel>("StatusBar1Panel2")->text();
    if (!status.isEmpty() && !shown.contains(status)) shown << status;
  });
  watch.start();
  Go(Out());
  watch.stop();
  EXPECT_FALSE(shown.isEmpty());
  for (const QString& status : shown)
    EXPECT_TRUE(status == QStringLiteral("Copying") || status == QStringLiteral("Validating")) << status.toStdString();
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(ProcessCell(5, row), QStringLiteral("Succes!")) << row;
  for (const char* panel : {"StatusBar1Panel0", "StatusBar1Panel1", "StatusBar1Panel2"})
    EXPECT_TRUE(Child<QLabel>(panel)->text().isEmpty()) << panel << ": " << Child<QLabel>(panel)->text().toStdString();
  EXPECT_EQ(Child<QProgressBar>("ProgressBar1")->value(), 0);
}

TEST_F(ProcessingTabTest, FolderPickerChoosesCancelsAndNeverReturnsEmpty) {
  MakeVideo("a.mp4");
  Load(Src("a.mp4"));
  Form->ShowTab(3);
  // The custom picker: its labels, the folder in the title, the chosen folder with a '/'.
  QString title, okLabel, nameLabel;
  OnModal = [&](const Dialogs::TRequest& r) {
    auto* picker = qobject_cast<TTamskSelectDirectory*>(r.Dialog);
    EXPECT_NE(picker, nullptr);
    if (!picker) return Dialogs::TAnswer{};
    okLabel = picker->labelText(QFileDialog::Accept);
    nameLabel = picker->labelText(QFileDialog::FileName);
    picker->ShowSelectedPath(QString::fromStdString(Out()).chopped(1));
    picker->ShowSelectedPath(QString());  // ignored: never an empty folder
    title = picker->windowTitle();
    return Dialogs::TAnswer{false, false, QDialog::Accepted};
  };
  Child<QToolButton>("btnSelectTargetFolder")->click();
  EXPECT_EQ(okLabel, QStringLiteral("Select Folder"));
  EXPECT_EQ(nameLabel, QStringLiteral("Folder:"));
  EXPECT_EQ(title, QStringLiteral("Selected Folder:       ") + QString::fromStdString(Out()));
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder().toStdString(), Out());
  EXPECT_TRUE(Child<QToolButton>("btnGoProcess")->isEnabled());
  // A folder typed into the name field and confirmed is the one chosen, not
  // the folder being browsed.
  OnModal = [&](const Dialogs::TRequest& r) {
    auto* picker = qobject_cast<TTamskSelectDirectory*>(r.Dialog);
    auto* name = picker ? picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    EXPECT_NE(name, nullptr);
    if (!name) return Dialogs::TAnswer{};
    picker->setDirectory(QString::fromStdString(Src("")));
    name->setText(QString::fromStdString(Out()).chopped(1));
    QMetaObject::invokeMethod(picker, "accept");  // what "Select Folder" does
    return Dialogs::TAnswer{false, false, picker->result()};
  };
  Form->ProcessingPage()->SetTargetFolder(QStringLiteral("*invalid folder*"));
  Child<QToolButton>("btnSelectTargetFolder")->click();
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder().toStdString(), Out());
  // Cancelled: no folder, Go disabled.
  OnModal = [](const Dialogs::TRequest&) { return Dialogs::TAnswer{false, false, QDialog::Rejected}; };
  Child<QToolButton>("btnSelectTargetFolder")->click();
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder(), QStringLiteral("*invalid folder*"));
  EXPECT_FALSE(Child<QToolButton>("btnGoProcess")->isEnabled());
  EXPECT_EQ(Child<QLineEdit>("edtTargetFolder")->text(), QStringLiteral("Invalid folder"));
  // The standard folder dialog when the custom one is off.
  Form->ProcessingPage()->SetUseCustomFolderPicker(false);
  QString dialogName;
  OnModal = [&](const Dialogs::TRequest& r) {
    dialogName = r.Dialog->objectName();
    auto* d = qobject_cast<QFileDialog*>(r.Dialog);
    if (d) d->setDirectory(QString::fromStdString(Out()));
    return Dialogs::TAnswer{false, false, QDialog::Accepted};
  };
  Child<QToolButton>("btnSelectTargetFolder")->click();
  EXPECT_EQ(dialogName, QStringLiteral("SelectDirectoryDialog1"));
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder().toStdString(), Out());
}

}  // namespace

namespace {

TEST_F(ProcessingTabTest, DeletedTargetFileUpdatesTheWarningsWithin400ms) {
  MakeVideo("a.mp4");
  Load(Src("a.mp4"));
  WriteFile(QStringLiteral("out/a.mp4"), QByteArray("old"));
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  auto warnings = [&] {
    QStringList rows;
    for (int r = 0; r < Child<TStringGrid>("sgProcessWarnings")->RowCount(); ++r) rows << Child<TStringGrid>("sgProcessWarnings")->Cells(1, r);
    return rows;
  };
  ASSERT_TRUE(warnings().contains(QStringLiteral("Conflicting filenames. Overwrite confirmation will be needed.")));
  // The watch looks every 400 ms; the waits allow for a busy machine.
  EXPECT_LE(Child<QTimer>("ttCheckDeletedFilesTargetFolder")->interval(), 400);
  Child<QTimer>("ttCheckDeletedFilesTargetFolder")->start();
  QtTestWait(1500);  // the watch has counted the file
  fs::remove(Out("a.mp4"));
  EXPECT_TRUE(QtTestWaitFor([&] {
    return !warnings().contains(QStringLiteral("Conflicting filenames. Overwrite confirmation will be needed."));
  }, 10000));
  EXPECT_FALSE(warnings().contains(QStringLiteral("Target folder is not empty, and some files have same name.")));
}

TEST_F(ProcessingTabTest, GPWorkaroundNamesVideosWithoutLocation) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4");
  Load(Src("a.mp4"));
  SetLocation(Load(Src("b.mp4")), "+52.37000+004.89000/");
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  Child<QCheckBox>("optcbCircumventGPbug")->setChecked(true);
  EXPECT_TRUE(Child<QCheckBox>("optcbCircumventGPbugRemMP4")->isEnabled());
  Child<QCheckBox>("optcbCircumventGPbugRemMP4")->setChecked(false);
  EXPECT_EQ(ProcessCell(1, 1), QStringLiteral("a.mp4.mov"));
  EXPECT_EQ(ProcessCell(1, 2), QStringLiteral("b.mp4"));  // a location: kept
  Child<QCheckBox>("optcbCircumventGPbugRemMP4")->setChecked(true);
  EXPECT_EQ(ProcessCell(1, 1), QStringLiteral("a.mov"));
  EXPECT_TRUE(ProcessCell(4, 1).contains(QStringLiteral("mp4 to mov")));
  Child<QCheckBox>("optcbCircumventGPbug")->setChecked(false);
  EXPECT_FALSE(Child<QCheckBox>("optcbCircumventGPbugRemMP4")->isEnabled());
  EXPECT_EQ(ProcessCell(1, 1), QStringLiteral("a.mp4"));
}

}  // namespace

namespace {

TEST_F(ProcessingTabTest, ReloadAfterGoTakesOnlyValidatedCopies) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4");
  for (TMP4File* f : LoadAll(Srcs({"a.mp4", "b.mp4"}))) SetNewTime(*f, kShiftedUtc);
  fs::remove(Src("b.mp4"));  // gone since loading: its copy fails
  Child<QCheckBox>("optcbAutoOpenProcessedFiles")->setChecked(true);
  Child<QCheckBox>("optcbRemoveSourceFiles")->setChecked(true);
  Go(Out());
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral(
      "Finished and: \n  \u2022source files removed\n  \u2022process files loaded.\n1 copies written and validated, 1 "
      "failed or not written.")))
      << MessageLine().toStdString();
  // b's source stays (its copy failed) until the watch sees it gone from disk.
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  // The window is not shown, so its watch has not started: started here as the show starts it.
  Child<QTimer>("ttCheckDeletedFiles")->start();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 1; }, 10000));
  EXPECT_EQ((*Form->FileList())[0].FileName, Out("a.mp4"));
  EXPECT_TRUE((*Form->FileList())[0].HasPRIM);
  EXPECT_FALSE(Child<QWidget>("pnlNoValidTargetFolderOrange")->isHidden());
  // The countdown starts at 40 and ticks each second; a slow run may have seen a tick or two.
  const int left = Child<QLabel>("Label10")->text().toInt();
  EXPECT_GE(left, 35);
  EXPECT_LE(left, 40);
  EXPECT_TRUE(Child<QTimer>("tmrOpenProcessedFilesTimer")->isActive());
  // The target now holds a loaded file: invalid until another folder is chosen.
  EXPECT_FALSE(Child<QToolButton>("btnGoProcess")->isEnabled());
  EXPECT_EQ(Child<QLineEdit>("edtTargetFolder")->text(), QStringLiteral("Invalid folder"));
  for (int i = 0; i < 40; ++i) Form->ProcessingPage()->CountDownBanner();
  EXPECT_TRUE(Child<QWidget>("pnlNoValidTargetFolderOrange")->isHidden());
  EXPECT_FALSE(Child<QTimer>("tmrOpenProcessedFilesTimer")->isActive());
}

// The banner's text fades in under the mouse and out when it leaves, into
// the banner's colour. The next run's banner shows its text again.
TEST_F(ProcessingTabTest, TheBannerOfTheNextRunShowsItsTextAfterAHoverFadedItOut) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Child<QCheckBox>("optcbAutoOpenProcessedFiles")->setChecked(true);
  Child<QCheckBox>("optcbRemoveSourceFiles")->setChecked(true);
  Go(Out());
  auto* banner = Child<QWidget>("pnlNoValidTargetFolderOrange");
  auto* text = Child<QLabel>("Label3");
  ASSERT_FALSE(banner->isHidden());
  const auto shown = [text] {
    const QPalette p = text->palette();
    return p.color(QPalette::WindowText) != p.color(text->backgroundRole()) &&
           p.color(QPalette::WindowText) != text->parentWidget()->palette().color(QPalette::Window);
  };
  EXPECT_TRUE(shown());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), text->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(text, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(text, &leave);
  ASSERT_TRUE(QtTestWaitFor([&] { return text->findChildren<QObject*>(QStringLiteral("TextFader")).isEmpty(); }, 5000));
  EXPECT_FALSE(shown()) << "faded out with the mouse gone";
  for (int i = 0; i < 40; ++i) Form->ProcessingPage()->CountDownBanner();
  ASSERT_TRUE(banner->isHidden());
  // The copy, loaded in place of its source, written once more into another folder.
  QDir().mkpath(PathOf("out2"));
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  SetNewTime((*Form->FileList())[0], kShiftedUtc);
  Go(PathOf("out2/").toStdString());
  ASSERT_TRUE(QFileInfo::exists(PathOf("out2/a.mp4")));
  ASSERT_FALSE(banner->isHidden());
  EXPECT_TRUE(shown()) << "the banner's text can be read";
}

}  // namespace

namespace {

TEST_F(ProcessingTabTest, RevertGoesOnAfterACopyThatFails) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4");
  for (TMP4File* f : LoadAll(Srcs({"b.mp4", "a.mp4"}))) SetNewTime(*f, kShiftedUtc);
  Go(Out());
  RemoveEveryFile();
  LoadAll({Out("b.mp4"), Out("a.mp4")}).front()->SizeMatches = false;  // as a copy cut short reads
  QDir().mkpath(PathOf("back"));
  Form->ProcessingPage()->SetTargetFolder(PathOf("back/"));
  Answer.Yes = true;
  Child<QToolButton>("btnRevertFiles")->click();
  std::vector<std::string> back;
  for (const auto& e : fs::directory_iterator(PathOf("back").toStdString())) back.push_back(e.path().filename().string());
  EXPECT_EQ(back, (std::vector<std::string>{"a.mp4"}));
  EXPECT_EQ(Shell("cmp " + Quote(PathOf("back/a.mp4").toStdString()) + " " + Quote(Src("a.mp4"))), "");
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().startsWith(QStringLiteral("b.mp4     ERROR: not reverted: ")));
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().endsWith(
      QStringLiteral("Finished reverting files: 1 reverted, 1 failed.")));
  // Never into a source folder of the loaded copies.
  Child<QPlainTextEdit>("memProcessLogSuccess")->clear();
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Child<QToolButton>("btnRevertFiles")->click();
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().isEmpty());
}

}  // namespace

namespace {

TEST_F(ProcessingTabTest, AlsoRemoveSourcesKeepsTheSourceWhoseCopyFailed) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4");
  for (TMP4File* f : LoadAll(Srcs({"a.mp4", "b.mp4"}))) SetNewTime(*f, kShiftedUtc);
  // A folder where b's copy would go: its copy cannot be written.
  fs::create_directory(Out("b.mp4"));
  Answer.Yes = true;  // overwrite
  Child<QCheckBox>("optcbAutoOpenProcessedFiles")->setChecked(true);
  Child<QCheckBox>("optcbRemoveSourceFiles")->setChecked(true);
  Go(Out());
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  std::vector<std::string> names;
  for (const auto& f : *Form->FileList()) names.push_back(f->FileName);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{Out("a.mp4"), Src("b.mp4")}));
}

// Go clicked while more files load (the load pumps the queue between its
// files) starts no run: with the reload options ticked it would drop the
// sources, and the busy list would refuse the copies.
TEST_F(ProcessingTabTest, GoClickedWhileFilesLoadWritesNothing) {
  for (TMP4File* f : LoadAll(Srcs(CopyPhotos(3)))) SetNewTime(*f, kShiftedUtc);
  Child<QCheckBox>("optcbAutoOpenProcessedFiles")->setChecked(true);
  Child<QCheckBox>("optcbRemoveSourceFiles")->setChecked(true);
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  auto* go = Child<QToolButton>("btnGoProcess");
  ASSERT_TRUE(go->isEnabled());
  std::vector<std::string> more;
  for (int i = 0; i < 3; ++i) {
    more.push_back(Src("more" + std::to_string(i) + ".jpg"));
    fs::copy_file(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg", more.back());
  }
  int runs = 0;
  QObject::connect(Form.get(), &TForm1::RunStarted, [&] { ++runs; });
  bool clicked = false;
  QTimer click;
  click.setInterval(0);
  QObject::connect(&click, &QTimer::timeout, [&] {
    if (clicked || !Form->FileListBusy()) return;
    clicked = true;
    QTest::mouseClick(go, Qt::LeftButton);
  });
  click.start();
  LoadAll(more);
  click.stop();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(OutNames().empty());
  EXPECT_EQ(Form->FileList()->Count(), 6u);
  EXPECT_FALSE(MessageLine().contains(QStringLiteral("process files loaded"))) << MessageLine().toStdString();
}

// The page shown again at the run's end, as the player's first start does
// from within the run's last pump (it shows the parking page and the page
// again), leaves the run's marks in the list.
TEST_F(ProcessingTabTest, ThePageShownAgainAtTheRunsEndKeepsItsMarks) {
  for (TMP4File* f : LoadAll(Srcs(CopyPhotos(2)))) SetNewTime(*f, kShiftedUtc);
  int shown = 0;
  QObject::connect(Form.get(), &TForm1::RunEnded, [&] {
    Form->ShowTab(Form->CurrentPage());
    ++shown;
  });
  Go(Out());
  ASSERT_EQ(shown, 1);
  ASSERT_TRUE((*Form->FileList())[0].CopyValidated && (*Form->FileList())[1].CopyValidated);
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_EQ(ProcessCell(5, 2), QStringLiteral("Succes!"));
}

TEST_F(ProcessingTabTest, WriteStatusSaysWhichCopiesFailedAndWhichWereNotWritten) {
  for (const char* n : {"a.mp4", "b.mp4", "c.mp4"}) MakeVideo(n);
  for (TMP4File* f : LoadAll(Srcs({"a.mp4", "b.mp4", "c.mp4"}))) SetNewTime(*f, kShiftedUtc);
  fs::create_directory(Out("b.mp4"));
  Answer.Yes = true;
  // Esc once b's copy has failed: c is never reached.
  bool pressed = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pressed || ProcessCell(5, 2) == QStringLiteral("Queued")) return;
    pressed = true;
    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Form.get(), &esc);
  });
  watch.start();
  Go(Out());
  watch.stop();
  ASSERT_TRUE(pressed);
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_EQ(ProcessCell(5, 2), QStringLiteral("Copy failed"));
  EXPECT_EQ(ProcessCell(5, 3), QStringLiteral("Not written"));
}

}  // namespace

namespace {

// The lines of a run reach the logs in the order of the list and all before
// the run ends, whether shown at once or gathered: each file's lines stand
// before the next file's, "FINISHED" last, the errors counted as shown.
TEST_F(ProcessingTabTest, TheLogsOfARunHoldEveryLineInTheOrderOfTheList) {
  const std::vector<std::string> names = {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"};
  for (const std::string& n : names) MakeVideo(n.c_str());
  for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
  fs::create_directory(Out("b.mp4"));  // b's copy cannot take its name
  fs::create_directory(Out("d.mp4"));
  Answer.Yes = true;
  const int debugBefore = DebugLogRows();
  Go(Out());
  const QStringList ok = Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().split(QLatin1Char('\n'));
  const QStringList errors = Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().split(QLatin1Char('\n'));
  ASSERT_FALSE(ok.isEmpty());
  EXPECT_EQ(ok.back(), QStringLiteral("FINISHED"));
  // Every error line names b or d, b's first; a, c and e have none.
  ASSERT_FALSE(errors.isEmpty());
  int lastB = -1, firstD = int(errors.size());
  for (int i = 0; i < int(errors.size()); ++i) {
    const bool b = errors[i].startsWith(QStringLiteral("b.mp4")), d = errors[i].startsWith(QStringLiteral("d.mp4"));
    EXPECT_TRUE(b || d) << errors[i].toStdString();
    if (b) lastB = i;
    if (d) firstD = std::min(firstD, i);
  }
  EXPECT_GE(lastB, 0);
  EXPECT_LT(lastB, firstD);
  EXPECT_LT(firstD, int(errors.size()));
  // The success lines that name a file follow the list's order.
  int last = -1;
  for (const QString& line : ok)
    for (int f = 0; f < int(names.size()); ++f)
      if (line.contains(QString::fromStdString(names[size_t(f)]))) {
        EXPECT_GE(f, last) << line.toStdString();
        last = f;
      }
  for (int r = 1; r <= int(names.size()); ++r)
    EXPECT_EQ(ProcessCell(5, r), QString::fromLatin1(r == 2 || r == 4 ? "Copy failed" : "Succes!")) << r;
  // The run's debug lines are in the log, each with its time of day.
  const int debugAfter = DebugLogRows();
  EXPECT_GT(debugAfter, debugBefore);
  for (int i = debugBefore; i < debugAfter; ++i)
    EXPECT_TRUE(QTime::fromString(DebugLogText(i, 0), QStringLiteral("hh:mm:ss:zzz")).isValid());
}

// While a run writes, the Go-disabled panel gives its reason, and it goes
// when the run ends, Go enabled again. The lists below it stay where they
// are meanwhile: the panel's room is kept while it is hidden.
TEST_F(ProcessingTabTest, TheGoDisabledPanelGivesItsReasonDuringARunAndGoesAfterIt) {
  for (const char* n : {"a.mp4", "b.mp4"}) MakeVideo(n);
  for (TMP4File* f : LoadAll(Srcs({"a.mp4", "b.mp4"}))) SetNewTime(*f, kShiftedUtc);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  auto* panel = Child<QWidget>("pnlShowDisabledGoButtonInfo");
  QtTestWait(50);
  ASSERT_TRUE(panel->isHidden());
  auto* list = Child<QWidget>("sgProcessList");
  const auto place = [&] { return QRect(list->mapTo(Form.get(), QPoint()), list->size()); };
  // The page laid out as it stands before Go: in a sanitizer build the
  // window's first layouts take longer than a moment.
  QRect before;
  ASSERT_TRUE(QtTestWaitFor([&] {
    const QRect now = place();
    QtTestWait(100);
    before = place();
    return before == now;
  }, 10000));
  // Looks at the page once the first copy is marked, laid out as the next
  // paint would have it.
  bool looked = false, shownDuring = false;
  QString reasonDuring;
  QRect during;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (looked || ProcessCell(5, 1) != QStringLiteral("Succes!")) return;
    looked = true;
    shownDuring = panel->isVisible();
    reasonDuring = Child<QPlainTextEdit>("memDisabledGoButtonInfo2")->toPlainText();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    during = place();
  });
  watch.start();
  Child<QToolButton>("btnGoProcess")->click();
  watch.stop();
  QtTestWait(50);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(shownDuring);
  EXPECT_EQ(reasonDuring, QStringLiteral("Button disabled while processing. Esc stops process"));
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(Child<QToolButton>("btnGoProcess")->isEnabled());
  EXPECT_EQ(ProcessCell(5, 2), QStringLiteral("Succes!"));
  const auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  EXPECT_EQ(text(during), text(before));
  // (The two lines of the finished message in the status bar take their
  // height from the bottom of the window.)
  EXPECT_EQ(place().topLeft(), before.topLeft());
}

// The message of a finished run (two lines) makes the status bar under the
// page as high as its lines once the run has returned, not at some change
// in the middle of the next run; also when it follows a message that still
// stands.
TEST_F(ProcessingTabTest, TheFinishedMessageGetsItsHeightInTheStatusBarAtOnce) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  QtTestWait(50);
  auto* bar = Child<QStatusBar>("StatusBar2");
  auto* text = Child<QLabel>("StatusBar2Panel0");
  const int low = bar->height();
  Form->ShowMessageLine(QStringLiteral("Ready."), 2, false);
  QtTestWait(50);
  ASSERT_EQ(bar->height(), low);
  Child<QToolButton>("btnGoProcess")->click();
  QtTestWait(50);
  ASSERT_EQ(text->text(), MessageLine());
  ASSERT_TRUE(text->text().contains(QLatin1Char('\n')));
  EXPECT_GT(bar->height(), low);
  EXPECT_GE(text->height(), text->sizeHint().height()) << "the second line is cut";
}

// While a run writes, the window is painted at most ten times a second,
// however often the run lets the queue run and whatever changed in between
// (a write mark at each file); what the run ended with is on the screen
// soon after it.
TEST_F(ProcessingTabTest, ARunPaintsTheWindowAtMostTenTimesASecondAndItsEndAfterIt) {
  const std::vector<std::string> names = CopyPhotos(24);
  for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
  Form->resize(1280, 800);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->ProcessingPage()->SetTargetFolder(QString::fromStdString(Out()));
  Form->ShowTab(3);
  QtTestWait(100);
  // When the window's paints start (the update requests that reach it), and
  // when the process list is painted (its marks change at every file, so
  // each paint of the window paints it); a pump that takes its time, so
  // that the run lasts a few tenths of a second.
  QElapsedTimer clock;
  clock.start();
  // Only what comes while the run is busy counts: the paint its end releases
  // can come within the millisecond of its end.
  qint64 start = -1, end = -1;  // the run's, its closing lines and message left out
  const auto running = [&] { return start >= 0 && end < 0; };
  TEventTimes passes(Form.get(), QEvent::UpdateRequest, clock, running);
  TEventTimes listPaints(Child<TStringGrid>("sgProcessList")->viewport(), QEvent::Paint, clock, running);
  QObject::connect(Form.get(), &TForm1::RunStarted, &passes, [&] { start = clock.elapsed(); });
  QObject::connect(Form.get(), &TForm1::RunEnded, &passes, [&] { end = clock.elapsed(); });
  QTimer slow;
  slow.setInterval(0);
  QObject::connect(&slow, &QTimer::timeout, [] { QThread::msleep(15); });
  slow.start();
  Child<QToolButton>("btnGoProcess")->click();
  slow.stop();
  ASSERT_EQ(ProcessCell(5, int(names.size())), QStringLiteral("Succes!"));
  ASSERT_GE(start, 0);
  ASSERT_GE(end - start, 300) << "the run was too short to tell";
  const auto during = [&](const std::vector<qint64>& times) {
    std::vector<qint64> within;
    for (qint64 t : times)
      if (t >= start && t <= end) within.push_back(t);
    return within;
  };
  EXPECT_GE(during(listPaints.Times()).size(), 2u);  // painted while it ran
  const std::vector<qint64> paints = during(passes.Times());
  EXPECT_LE(int(paints.size()), int((end - start) / 100) + 1);
  // 100 ms apart, less what the timer's lateness takes off.
  for (size_t i = 1; i < paints.size(); ++i) EXPECT_GE(paints[i] - paints[i - 1], 60) << "paint " << i;
  // The screen comes to show the window as it is now.
  EXPECT_TRUE(QtTestWaitFor([&] { return OnScreen() == Fresh(); }, 2000));
}

// A run repaints what it changes (the process list's marks, the logs, the
// Go button and the Go-disabled panel), and so does the page shown again
// before it: the naming options above the panel and the player's controls
// in the left column are not painted again.
TEST_F(ProcessingTabTest, ARunRepaintsWhatItChangesAndNotTheRestOfThePage) {
  const std::vector<std::string> names = CopyPhotos(3);
  for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
  Form->SplashMilliseconds = 0;  // no splash to go over the page meanwhile
  Form->resize(1280, 800);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  // A first run into one folder: its finished message takes its place in
  // the status bar (a new height there lays the whole window out anew).
  Go(Out());
  ASSERT_TRUE(QtTestWaitFor([&] { return OnScreen() == Fresh(); }, 2000));
  QtTestWait(300);
  const std::string second = Out() + "again/";
  ASSERT_EQ(::mkdir(second.c_str(), 0755), 0);
  QElapsedTimer clock;
  clock.start();
  TEventTimes list(Child<TStringGrid>("sgProcessList")->viewport(), QEvent::Paint, clock);
  TEventTimes option(Child<QCheckBox>("optcbAddDateToFileName"), QEvent::Paint, clock);
  TEventTimes player(Child<QWidget>("btnSkipToStart"), QEvent::Paint, clock);
  Go(second);
  QtTestWait(300);
  ASSERT_EQ(ProcessCell(5, 3), QStringLiteral("Succes!"));
  EXPECT_GE(list.Times().size(), 1u);
  EXPECT_TRUE(option.Times().empty()) << option.Times().size() << " paints";
  EXPECT_TRUE(player.Times().empty()) << player.Times().size() << " paints";
  EXPECT_TRUE(QtTestWaitFor([&] { return OnScreen() == Fresh(); }, 2000));
}

// What a run shows of each file (the photo copy in its view, the speed, name
// and status word in the status bar) takes the room it has: the window is
// laid out again when the Go-disabled panel comes and goes and for the
// finished message, not for each photo or status text.
TEST_F(ProcessingTabTest, APhotoOrStatusTextOfARunLaysOutNothingAroundIt) {
  const std::vector<std::string> names = CopyPhotos(12);
  for (TMP4File* f : LoadAll(Srcs(names))) SetNewTime(*f, kShiftedUtc);
  Form->SplashMilliseconds = 0;
  Form->resize(1280, 800);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Go(Out());  // the photo view and the finished message are up from here on
  QtTestWait(300);
  const std::string second = Out() + "again/";
  ASSERT_EQ(::mkdir(second.c_str(), 0755), 0);
  QElapsedTimer clock;
  clock.start();
  bool running = false;
  QObject::connect(Form.get(), &TForm1::RunStarted, [&] { running = true; });
  QObject::connect(Form.get(), &TForm1::RunEnded, [&] { running = false; });
  TEventTimes layouts(Form.get(), QEvent::LayoutRequest, clock, [&] { return running; });
  // A status text of another length at each pump of the run, as a copy's
  // reports bring them, beside the run's own.
  QTimer texts;
  texts.setInterval(0);
  int step = 0;
  QObject::connect(&texts, &QTimer::timeout, [&] {
    if (running) Child<QLabel>("StatusBar1Panel1")->setText(QString(++step % 40 + 1, QLatin1Char('n')));
  });
  texts.start();
  Go(second);
  texts.stop();
  ASSERT_EQ(ProcessCell(5, 12), QStringLiteral("Succes!"));
  ASSERT_GE(step, 12);
  EXPECT_FALSE(Child<QLabel>("Image2")->pixmap().isNull());  // the last photo's copy is in its view
  EXPECT_LE(layouts.Times().size(), 2u) << step << " status texts";
}

}  // namespace

namespace {

// Go or revert clicked a few times as a run ends (the run's end and Go
// after it let the queue run, with the finished dialog, the marks and the
// reload still to come) starts nothing inside that Go: no second run that
// would replace its copies without asking, no revert over them.
TEST_F(ProcessingTabTest, GoAndRevertClickedAsARunEndsStartNothingInsideIt) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Go(Out());
  RemoveEveryFile();
  TMP4File& copy = Load(Out("a.mp4"));  // a copy: it can be reverted
  ASSERT_TRUE(copy.HasPRIM && copy.MoovIsLast);
  SetNewTime(copy, EncodeDateTime({2021, 6, 1, 12, 0, 0, 0}));
  Answer.Yes = true;  // every question the clicks bring is answered yes
  int runs = 0;
  QObject::connect(Form.get(), &TForm1::RunStarted, [&] { ++runs; });
  for (const char* button : {"btnGoProcess", "btnRevertFiles"}) {
    SCOPED_TRACE(button);
    const QString target = PathOf(QStringLiteral("back_%1/").arg(QLatin1String(button)));
    QDir().mkpath(target);
    runs = 0;
    Requests.clear();
    int clicks = 0;
    QTimer clicking;
    clicking.setInterval(0);
    QObject::connect(&clicking, &QTimer::timeout, [&] {
      if (++clicks == 3) clicking.stop();  // a few clicks, in the pumps that come first
      QTest::mouseClick(Child<QToolButton>(button), Qt::LeftButton);
    });
    QMetaObject::Connection atEnd = QObject::connect(Form.get(), &TForm1::RunEnded, [&] {
      if (clicks == 0) clicking.start();
    });
    Go(target.toStdString());
    clicking.stop();
    QObject::disconnect(atEnd);
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Messages(Dialogs::TKind::YesNo).empty()) << Messages(Dialogs::TKind::YesNo).front().toStdString();
    const std::string written = target.toStdString() + "a.mp4";
    EXPECT_EQ(Tag(written, "-QuickTime:CreateDate"), "2021:06:01 12:00:00");
    EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  }
}

}  // namespace

namespace {

// A source deleted on disk while the run writes is dropped by the watch
// once Go is done (the run's end lets the queue run, as its finished dialog
// does): the process list then names each file that stays under its own
// number, the number a click on its row makes current.
TEST_F(ProcessingTabTest, ASourceDeletedDuringARunLeavesTheListOnlyOnceGoIsDone) {
  for (TMP4File* f : LoadAll(Srcs(CopyPhotos(3)))) SetNewTime(*f, kShiftedUtc);
  Child<QTimer>("ttCheckDeletedFiles")->start();  // as the window's show starts it
  QObject::connect(Form.get(), &TForm1::RunEnded, [&] {
    fs::remove(Src("p0.jpg"));
    QtTestWait(500);  // the watch ticks meanwhile
  });
  Go(Out());
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 2; }));
  TStringGrid* list = Child<TStringGrid>("sgProcessList");
  ASSERT_EQ(list->RowCount(), 3);
  for (int row = 1; row < list->RowCount(); ++row) {
    SCOPED_TRACE(row);
    const TMP4File* f = Form->FileList()->FindByID(list->Cells(0, row).toInt());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(list->Cells(1, row).toStdString(), fs::path(f->FileName).filename().string());
  }
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
}

}  // namespace

namespace {

// A file of the target folder whose name starts with "." (hidden) is a
// conflict all the same: the overwrite question is asked, and No keeps it.
TEST_F(ProcessingTabTest, AHiddenTargetFileOfACopysNameIsAskedAbout) {
  MakeVideo("a.mp4");
  fs::rename(Src("a.mp4"), Src(".a.mp4"));
  Load(Src(".a.mp4"));
  WriteFile(QStringLiteral("out/.a.mp4"), QByteArray("keep me"));
  Answer.Yes = false;
  Go(Out());
  EXPECT_TRUE(AskedToOverwrite(1));
  EXPECT_EQ(ReadFile(QStringLiteral("out/.a.mp4")), QByteArray("keep me"));
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Queued"));
}

// Two copies of one name from two folders would be reverted into one file of
// the target folder, the second over the first: the revert writes nothing
// and says why.
TEST_F(ProcessingTabTest, RevertOfTwoCopiesOfOneNameWritesNothing) {
  MakeVideo("a.mp4");
  MakeVideo("b.mp4", "+48.8577+002.2950/");
  QDir().mkpath(PathOf("src2"));
  QDir().mkpath(PathOf("out2"));
  fs::rename(Src("b.mp4"), PathOf("src2/a.mp4").toStdString());
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Go(Out());
  ASSERT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  RemoveEveryFile();
  SetNewTime(Load(PathOf("src2/a.mp4").toStdString()), kShiftedUtc);
  Go(PathOf("out2/").toStdString());
  ASSERT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  RemoveEveryFile();
  LoadAll({Out("a.mp4"), PathOf("out2/a.mp4").toStdString()});
  QDir().mkpath(PathOf("back"));
  Form->ProcessingPage()->SetTargetFolder(PathOf("back/"));
  Form->ShowTab(3);
  Answer.Yes = true;
  Child<QToolButton>("btnRevertFiles")->click();
  EXPECT_TRUE(fs::is_empty(PathOf("back").toStdString()));
  EXPECT_EQ(MessageLine(), QStringLiteral("Two or more files to revert have the same name: nothing reverted."));
  EXPECT_FALSE(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().contains(QStringLiteral("Revert")));
}

}  // namespace

namespace {

// Esc during a revert stops it before its next file, as it stops a write
// run: the files after the one being reverted are not written.
TEST_F(ProcessingTabTest, EscDuringARevertStopsItBeforeTheNextFile) {
  LoadCopiesToRevert({"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
  ASSERT_TRUE(RevertCallingOnceReverting([&] {
    QCoreApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  }));
  std::vector<std::string> back;
  for (const auto& e : fs::directory_iterator(PathOf("back").toStdString())) back.push_back(e.path().filename().string());
  EXPECT_LE(back.size(), 1u) << ::testing::PrintToString(back);
  for (const std::string& n : back) EXPECT_EQ(Shell("cmp " + Quote(PathOf("back/").toStdString() + n) + " " + Quote(Src(n))), "");
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().contains(
      QStringLiteral("Reverting stopped by Esc...")));
}

}  // namespace

namespace {

// A click held in the queue while the run's last copy was committed comes
// once the run has let go of the window: a naming option changed then names
// other files than the ones written. The copies reloaded are the ones the
// run wrote (the option is changed at every pump of the queue after the
// run's end, so also at the one before the reload takes the names).
TEST_F(ProcessingTabTest, ANamingOptionChangedAsTheRunEndsReloadsTheCopiesWritten) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Child<QCheckBox>("optcbAutoOpenProcessedFiles")->setChecked(true);
  Child<QCheckBox>("optcbRemoveSourceFiles")->setChecked(true);
  auto* dated = Child<QCheckBox>("optcbAddDateToFileName");
  QTimer click;
  click.setInterval(0);
  QObject::connect(&click, &QTimer::timeout, [&] {
    dated->setChecked(false);
    dated->setChecked(true);
  });
  QObject::connect(Form.get(), &TForm1::RunEnded, [&] { click.start(); });
  Go(Out());
  click.stop();
  EXPECT_EQ(OutNames(), std::vector<std::string>{"a.mp4"});
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  EXPECT_EQ((*Form->FileList())[0].FileName, Out("a.mp4"));
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("1 copies written and validated, 0 failed or not written.")))
      << MessageLine().toStdString();
}

}  // namespace

namespace {

// Names as people give them: letters of other scripts, blanks, a folder of
// such a name as the target, the date put before each name; and a name that
// the date makes too long for the file system (255 bytes): its copy fails
// with the reason and leaves nothing, the other is written, read back by
// ffprobe with its new time, and no source changes.
TEST_F(ProcessingTabTest, UnicodeAndBlankNamesAndANameTooLongWithItsDate) {
  const std::string plain = "clip \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93.mp4";  // "clip ñ 日本 ✓.mp4"
  std::string longName = "L";
  for (int i = 0; i < 119; ++i) longName += "\xC3\xA9";  // "é": 243 bytes with ".mp4"
  longName += ".mp4";
  MakeVideo(plain);
  fs::copy_file(Src(plain), Src(longName));
  const std::string before = Sha256(Src(plain)), beforeLong = Sha256(Src(longName));
  for (TMP4File* f : LoadAll(Srcs({plain, longName}))) SetNewTime(*f, kShiftedUtc);
  const std::string target = Out("\xE7\x9B\xAE\xE6\xA0\x87 folder with spaces/");  // "目标 folder with spaces/"
  fs::create_directories(target);
  Child<QCheckBox>("optcbAddDateToFileName")->setChecked(true);
  Go(target);
  const std::string copy = target + "20200101_130000_" + plain;
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(target)) written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"20200101_130000_" + plain});  // no temporary left
  EXPECT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  EXPECT_EQ(ProcessCell(5, 2), QStringLiteral("Copy failed"));
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().contains(QStringLiteral("File name too long")))
      << Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().toStdString();
  EXPECT_EQ(Shell("ffprobe -v error -show_entries format_tags=creation_time -of default=nw=1:nk=1 " + Quote(copy)),
            "2020-01-01T12:00:00.000000Z\n");
  EXPECT_EQ(FrameMd5(copy), FrameMd5(Src(plain)));
  EXPECT_EQ(Sha256(Src(plain)), before);
  EXPECT_EQ(Sha256(Src(longName)), beforeLong);
}

}  // namespace

namespace {

// A revert never writes over the file of a loaded source: one reached
// through a symbolic link from another folder may stand in the target
// folder under the name a reverted file gets.
TEST_F(ProcessingTabTest, RevertNeverWritesOverTheFileOfALoadedSource) {
  MakeVideo("a.mp4");
  SetNewTime(Load(Src("a.mp4")), kShiftedUtc);
  Go(Out());
  ASSERT_EQ(ProcessCell(5, 1), QStringLiteral("Succes!"));
  RemoveEveryFile();
  // Another video, a.mp4 in the folder "back", loaded as src/linked.mp4.
  QDir().mkpath(PathOf("back"));
  const std::string other = PathOf("back/a.mp4").toStdString();
  MakeVideo("other.mp4", "+48.8577+002.2950/");
  fs::rename(Src("other.mp4"), other);
  fs::create_symlink(other, Src("linked.mp4"));
  const std::string before = Sha256(other);
  LoadAll({Out("a.mp4"), Src("linked.mp4")});
  Form->ProcessingPage()->SetTargetFolder(PathOf("back/"));
  Form->ShowTab(3);
  Answer.Yes = true;
  Child<QToolButton>("btnRevertFiles")->click();
  EXPECT_EQ(Sha256(other), before);
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().startsWith(
      QStringLiteral("a.mp4     ERROR: not reverted: the destination is the file of another loaded source")))
      << Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().toStdString();
  EXPECT_TRUE(Child<QPlainTextEdit>("memProcessLogSuccess")->toPlainText().endsWith(
      QStringLiteral("Finished reverting files: 0 reverted, 1 failed.")));
}

}  // namespace

namespace {

// Closing the window while a revert writes is refused as during a write run.
TEST_F(ProcessingTabTest, CloseIsRefusedWhileARevertWrites) {
  const std::vector<std::string> names = {"a.mp4", "b.mp4", "c.mp4"};
  LoadCopiesToRevert(names);
  bool closed = true;
  QString said;
  ASSERT_TRUE(RevertCallingOnceReverting([&] {
    closed = Form->close();
    const auto info = Messages(Dialogs::TKind::Info);
    if (!info.empty()) said = info.back();
  }));
  EXPECT_FALSE(closed);
  EXPECT_EQ(said, QStringLiteral("Sorry, busy processing, cannot close. Use Esc to stop processing."));
  for (const std::string& n : names)
    EXPECT_EQ(Shell("cmp " + Quote(PathOf("back/").toStdString() + n) + " " + Quote(Src(n))), "") << n;
  EXPECT_TRUE(Form->close());  // the revert has ended
}

}  // namespace

namespace {

// A Delete pressed on the process list as a run ends (held in the queue
// until Go lets it run, before the marks of the run are complete) leaves
// the list naming the files that are loaded: each row's number makes its
// own file current, and every written file's row says so.
TEST_F(ProcessingTabTest, ADeleteAsTheRunEndsLeavesTheListNamingTheLoadedFiles) {
  for (TMP4File* f : LoadAll(Srcs(CopyPhotos(3)))) SetNewTime(*f, kShiftedUtc);
  TStringGrid* list = Child<TStringGrid>("sgProcessList");
  bool pressing = false;
  int presses = 0;
  QTimer press;
  press.setInterval(0);
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (pressing || Form->FileList()->Count() != 3) return;
    pressing = true;
    ++presses;
    QTest::keyClick(list, Qt::Key_Delete);  // the current file's row, selected by the run's end
    pressing = false;
  });
  QObject::connect(Form.get(), &TForm1::RunEnded, [&] { press.start(); });
  Go(Out());
  press.stop();
  ASSERT_GT(presses, 0);
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
  ASSERT_EQ(list->RowCount(), static_cast<int>(Form->FileList()->Count()) + 1);
  for (int row = 1; row < list->RowCount(); ++row) {
    SCOPED_TRACE(row);
    const TMP4File* f = Form->FileList()->FindByID(list->Cells(0, row).toInt());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(list->Cells(1, row).toStdString(), fs::path(f->FileName).filename().string());
    EXPECT_EQ(list->Cells(5, row), QStringLiteral("Succes!"));
  }
}

}  // namespace
