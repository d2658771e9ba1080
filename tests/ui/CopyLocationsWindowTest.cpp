// Locations set on the location page (typed, from a preset, taken from
// another file's cell, cleared) and the copies Go writes: the place items of
// each copy read back with exiftool, a video's udta ©xyz item and its
// com.apple.quicktime.location.ISO6709 key, a photo's GPS position tags.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "model/WriterTestUtil.h"
#include "ui/locations/LocationsPage.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

using writertest::Quote;
using writertest::Shell;
namespace fs = std::filesystem;

class CopyLocationsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QDir().mkpath(PathOf("src"));
    QDir().mkpath(PathOf("out"));
    Open();
    // On screen: the grid cells and the buttons are clicked. The first show
    // reads the settings, so the copies' names are set after it.
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    Child<QCheckBox>("optcbCircumventGPbug")->setChecked(false);
    Child<QToolButton>("TabButton1")->click();
  }
  std::string Src(const std::string& name) const { return PathOf("src/").toStdString() + name; }
  std::string Out(const std::string& name) const { return PathOf("out/").toStdString() + name; }
  // A test file copied into the source folder under `name` and loaded.
  TMP4File& Load(const char* data, const std::string& name) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA "/") + data, Src(name));
    const size_t before = Form->FileList()->Count();
    Form->LoadFiles({QString::fromStdString(Src(name))});
    if (Form->FileList()->Count() != before + 1) throw std::runtime_error("not loaded: " + name);
    return (*Form->FileList())[before];
  }
  TStringGrid* Grid() const { return Child<TStringGrid>("sgGeotag"); }
  void SelectRows(std::initializer_list<int> rows) {
    Form->ShowTab(1);
    TStringGrid* g = Grid();
    g->clearSelection();
    for (int row : rows) g->selectionModel()->select(g->model()->index(row - 1, 0), QItemSelectionModel::Select);
  }
  void Type(const QString& text) {
    Form->ShowTab(1);
    auto* input = Child<QLineEdit>("edtGeoTagInput");
    input->clear();
    QTest::keyClicks(input, text);
  }
  void Click(const char* button) const { Child<QToolButton>(button)->click(); }
  // Typed into the editor and applied to the given rows of sgGeotag.
  void TypeAndApply(const QString& typed, std::initializer_list<int> rows) {
    Type(typed);
    SelectRows(rows);
    Click("btnUseSelectedGeotagPreset");
  }
  void Go() {
    Form->ProcessingPage()->SetTargetFolder(PathOf("out/"));
    Form->ShowTab(3);
    Click("btnGoProcess");
  }
  // The first `count` files' copies written and validated, without an error line.
  void ExpectValidated(size_t count) const {
    ASSERT_EQ(Form->FileList()->Count(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE((*Form->FileList())[i].CopyValidated) << i << Errors();
    EXPECT_EQ(Errors(), "");
  }
  std::string Errors() const { return Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText().toStdString(); }
  // exiftool's numeric value of one tag, without the line end.
  static std::string Tag(const std::string& file, const std::string& tag) {
    std::string out = Shell("exiftool -s -s -s -n " + tag + " " + Quote(file));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // Every tag exiftool lists, "[group] name: value" lines in sorted order
  // (a copy's movie box may stand after its media data), without the file's own.
  static std::string AllTags(const std::string& file) {
    return Shell("exiftool -a -G1 -s -n --System:all --File:all --ExifTool:all --Composite:all " + Quote(file) +
                 " | LC_ALL=C sort");
  }
  static std::string Without(const std::string& tags, std::initializer_list<const char*> names) {
    std::string out;
    size_t start = 0;
    while (start < tags.size()) {
      size_t end = tags.find('\n', start);
      if (end == std::string::npos) end = tags.size();
      const std::string line = tags.substr(start, end - start);
      bool drop = false;
      for (const char* n : names) drop |= line.find(n) != std::string::npos;
      if (!drop) out += line + "\n";
      start = end + 1;
    }
    return out;
  }
  // The place texts of a video copy as ffprobe reads them (udta ©xyz and the meta key).
  static std::string FFprobePlace(const std::string& file) {
    return Shell("ffprobe -v error -show_entries format_tags=location:format_tags=com.apple.quicktime.location.ISO6709 "
                 "-of default=nw=1 " + Quote(file));
  }
  // The GPS position of a photo copy as exiftool reads it: lat ref, lat, lon ref, lon, alt ref, alt.
  static std::string PhotoPlace(const std::string& file) {
    return Shell("exiftool -s -s -s -n -GPSLatitudeRef -GPSLatitude -GPSLongitudeRef -GPSLongitude "
                 "-GPSAltitudeRef -GPSAltitude " + Quote(file));
  }
};

// Southern and western values, an altitude below sea level, typed with
// blanks after the commas: both place items of a video that carries two
// different ones, and the photo's GPS tags.
TEST_F(CopyLocationsWindowTest, TypedSouthWestLocationBelowSeaLevelReachesEveryPlaceItem) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "v.mov");
  Load("photo_gps_portrait.jpg", "p.jpg");
  Load("photo_no_exif.jpeg", "n.jpg");
  TypeAndApply(QStringLiteral("-33.8688, -151.2093, -12.5"), {1, 2, 3});
  Go();
  ExpectValidated(3);
  EXPECT_EQ(Tag(Out("v.mov"), "-UserData:GPSCoordinates"), "-33.8688 -151.2093 -12.5");
  EXPECT_EQ(Tag(Out("v.mov"), "-Keys:GPSCoordinates"), "-33.8688 -151.2093 -12.5");
  // exiftool gives the values with the sign of their reference tags.
  const std::string place = "S\n-33.8688\nW\n-151.2093\n1\n-12.5\n";
  EXPECT_EQ(PhotoPlace(Out("p.jpg")), place);
  EXPECT_EQ(PhotoPlace(Out("n.jpg")), place);
  // Nothing else of the video changed.
  EXPECT_EQ(Without(AllTags(Out("v.mov")), {"GPSCoordinates"}),
            Without(AllTags(Src("v.mov")), {"GPSCoordinates"}));
}

// Values next to 0 keep their sign; the poles and the date line stay within range.
TEST_F(CopyLocationsWindowTest, ValuesNearZeroAndAtTheLimitsKeepTheirSigns) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "a.mov");
  Load("photo_gps_portrait.jpg", "a.jpg");
  Load("mov_keys_creationdate_iso6709_xyz.mov", "b.mov");
  Load("photo_canon_40d_100x68.jpg", "b.jpg");
  Load("mov_keys_creationdate_iso6709_xyz.mov", "c.mov");
  Load("photo_no_exif.jpeg", "c.jpg");
  TypeAndApply(QStringLiteral("-0.0001,-0.0001"), {1, 2});
  TypeAndApply(QStringLiteral("90,-180,0"), {3, 4});
  TypeAndApply(QStringLiteral("-90,180"), {5, 6});
  Go();
  ExpectValidated(6);
  EXPECT_EQ(Tag(Out("a.mov"), "-UserData:GPSCoordinates"), "-0.0001 -0.0001");
  EXPECT_EQ(Tag(Out("a.mov"), "-Keys:GPSCoordinates"), "-0.0001 -0.0001");
  EXPECT_EQ(PhotoPlace(Out("a.jpg")), "S\n-0.0001\nW\n-0.0001\n0\n35\n");  // the source's altitude stays
  EXPECT_EQ(Tag(Out("b.mov"), "-UserData:GPSCoordinates"), "90 -180 0");
  EXPECT_EQ(Tag(Out("b.mov"), "-Keys:GPSCoordinates"), "90 -180 0");
  EXPECT_EQ(PhotoPlace(Out("b.jpg")), "N\n90\nW\n-180\n0\n0\n");
  EXPECT_EQ(Tag(Out("c.mov"), "-UserData:GPSCoordinates"), "-90 180");
  EXPECT_EQ(Tag(Out("c.mov"), "-Keys:GPSCoordinates"), "-90 180");
  EXPECT_EQ(PhotoPlace(Out("c.jpg")), "S\n-90\nE\n180\n");
}

// Decimal degrees are read as typed, with a bare point, leading zeros or a
// plus sign, and ISO 6709 in degrees and minutes keeps its position to five
// decimals: the copies state those numbers, and our reader reads them back.
TEST_F(CopyLocationsWindowTest, TypedNumbersReachTheCopiesAsTyped) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "a.mov");
  Load("photo_gps_portrait.jpg", "a.jpg");
  Load("mov_keys_creationdate_iso6709_xyz.mov", "b.mov");
  Load("photo_no_exif.jpeg", "b.jpg");
  TypeAndApply(QStringLiteral("0052.5, -.25, +1.5"), {1, 2});
  TypeAndApply(QStringLiteral("+4851.50-00217.67/"), {3, 4});
  Go();
  ExpectValidated(4);
  EXPECT_EQ(Tag(Out("a.mov"), "-UserData:GPSCoordinates"), "52.5 -0.25 1.5");
  EXPECT_EQ(Tag(Out("a.mov"), "-Keys:GPSCoordinates"), "52.5 -0.25 1.5");
  EXPECT_EQ(PhotoPlace(Out("a.jpg")), "N\n52.5\nW\n-0.25\n0\n1.5\n");
  // ffprobe shows both items' ISO 6709 texts, as the editor showed them.
  EXPECT_EQ(FFprobePlace(Out("a.mov")),
            "TAG:location=+52.500-0.250+1.50/\nTAG:com.apple.quicktime.location.ISO6709=+52.500-0.250+1.50/\n");
  EXPECT_EQ(FFprobePlace(Out("b.mov")), "TAG:location=+48.85833-2.29450/\n"
                                        "TAG:com.apple.quicktime.location.ISO6709=+48.85833-2.29450/\n");
  EXPECT_EQ(Tag(Out("b.mov"), "-UserData:GPSCoordinates"), "48.85833 -2.2945");
  EXPECT_EQ(Tag(Out("b.mov"), "-Keys:GPSCoordinates"), "48.85833 -2.2945");
  const std::string place = PhotoPlace(Out("b.jpg"));
  double lat = 0, lon = 0;
  char latRef = 0, lonRef = 0;
  ASSERT_EQ(std::sscanf(place.c_str(), "%c %lf %c %lf", &latRef, &lat, &lonRef, &lon), 4) << place;
  EXPECT_EQ(latRef, 'N');
  EXPECT_EQ(lonRef, 'W');
  EXPECT_NEAR(lat, 48.858333333, 1e-8);
  EXPECT_NEAR(lon, -2.2945, 1e-8);
  // Reloaded: each copy's place items read as the place typed.
  for (const char* name : {"a.mov", "a.jpg", "b.mov", "b.jpg"}) {
    SCOPED_TRACE(name);
    TMP4File copy;
    ASSERT_TRUE(copy.LoadFile(Out(name)));
    ASSERT_TRUE(copy.Geotag.Valid);
    const bool a = name[0] == 'a';
    EXPECT_NEAR(copy.Geotag.Lat, a ? 52.5 : 48.858333333, a ? 1e-9 : 0.5e-5);
    EXPECT_NEAR(copy.Geotag.Lon, a ? -0.25 : -2.2945, 1e-6);
    EXPECT_EQ(copy.Geotag.HasAlt, a);
    if (a) {
      EXPECT_NEAR(copy.Geotag.Alt, 1.5, 1e-9);
    }
  }
}

// Many decimals: the video items state five, rounded; the photo tags the value typed.
TEST_F(CopyLocationsWindowTest, ManyDecimalsAreRoundedInTheVideoItems) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "v.mov");
  Load("photo_gps_portrait.jpg", "p.jpg");
  TypeAndApply(QStringLiteral("12.345675999,-98.765435001,100.555"), {1, 2});
  Go();
  ExpectValidated(2);
  EXPECT_EQ(Tag(Out("v.mov"), "-UserData:GPSCoordinates"), "12.34568 -98.76544 100.56");
  EXPECT_EQ(Tag(Out("v.mov"), "-Keys:GPSCoordinates"), "12.34568 -98.76544 100.56");
  const std::string place = PhotoPlace(Out("p.jpg"));
  double lat = 0, lon = 0, alt = 0;
  char latRef = 0, lonRef = 0;
  int altRef = -1;
  ASSERT_EQ(std::sscanf(place.c_str(), "%c %lf %c %lf %d %lf", &latRef, &lat, &lonRef, &lon, &altRef, &alt), 6) << place;
  EXPECT_EQ(latRef, 'N');
  EXPECT_EQ(lonRef, 'W');
  EXPECT_EQ(altRef, 0);
  EXPECT_NEAR(lat, 12.345675999, 1e-8);
  EXPECT_NEAR(lon, -98.765435001, 1e-8);
  EXPECT_NEAR(alt, 100.555, 1e-6);
}

// A preset picked, and one file's location taken from its grid cell to
// the other files.
TEST_F(CopyLocationsWindowTest, PresetAndCopiedCellLocationAreWritten) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "v.mov");
  Load("photo_gps_portrait.jpg", "p.jpg");
  Load("mov_keys_creationdate_iso6709_xyz.mov", "w.mov");
  Load("photo_no_exif.jpeg", "n.jpg");
  // A preset made from a typed location, then picked after another was typed.
  Type(QStringLiteral("-45.5,-73.25,-3"));
  Click("btnAddToGeotagPresetList");
  Type(QStringLiteral("1,1"));
  TStringGrid* presets = Child<TStringGrid>("sgGeotagPresetList");
  ASSERT_EQ(presets->Cells(1, 1), QStringLiteral("-45.500-73.250-3.00/"));
  ClickCell(presets, 1, 1);
  SelectRows({1});
  Click("btnUseSelectedGeotagPreset");
  // The photo's own location (western longitude), taken from its cell to w.mov and n.jpg.
  ClickCell(Grid(), 2, 2);
  SelectRows({3, 4});
  Click("btnUseSelectedGeotagPreset");
  Go();
  ExpectValidated(4);
  EXPECT_EQ(Tag(Out("v.mov"), "-UserData:GPSCoordinates"), "-45.5 -73.25 -3");
  EXPECT_EQ(Tag(Out("v.mov"), "-Keys:GPSCoordinates"), "-45.5 -73.25 -3");
  EXPECT_EQ(Tag(Out("w.mov"), "-UserData:GPSCoordinates"), "48.85837 -2.29448 35");
  EXPECT_EQ(Tag(Out("w.mov"), "-Keys:GPSCoordinates"), "48.85837 -2.29448 35");
  EXPECT_EQ(PhotoPlace(Out("n.jpg")), "N\n48.85837\nW\n-2.29448\n0\n35\n");
  // The photo whose location was only read keeps it as its tags state it.
  EXPECT_EQ(PhotoPlace(Out("p.jpg")), PhotoPlace(Src("p.jpg")));
}

// Clear leaves no location in any place item, and removes nothing else.
TEST_F(CopyLocationsWindowTest, ClearedLocationLeavesNoPlaceAndEverythingElse) {
  Load("mov_keys_creationdate_iso6709_xyz.mov", "v.mov");
  Load("photo_gps_portrait.jpg", "p.jpg");
  Load("photo_no_exif.jpeg", "n.jpg");
  SelectRows({1, 2, 3});
  Click("btnClearSelectedGeotags");
  Go();
  ExpectValidated(3);
  EXPECT_EQ(Shell("exiftool -a -G1 -s -UserData:GPSCoordinates -Keys:GPSCoordinates -ItemList:GPSCoordinates "
                  "-GPS:all -XMP:GPS* " + Quote(Out("v.mov"))), "");
  EXPECT_EQ(PhotoPlace(Out("p.jpg")), "");
  EXPECT_EQ(Without(AllTags(Out("v.mov")), {}), Without(AllTags(Src("v.mov")), {"GPSCoordinates"}));
  EXPECT_EQ(AllTags(Out("p.jpg")),
            Without(AllTags(Src("p.jpg")), {"GPSLatitude", "GPSLongitude", "GPSAltitude"}));
  EXPECT_EQ(AllTags(Out("n.jpg")), AllTags(Src("n.jpg")));
}

}  // namespace
