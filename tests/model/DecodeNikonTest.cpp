// The Nikon NCTG decoder on tag lists built from bytes, and the built-in
// Nikon tag-name table that names the rows.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "model/DecodeNikon.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "resources/EmbeddedResources.h"
#include "support/DecodeTestSupport.h"
#include "support/FakeHost.h"
#include "support/NikonTagTable.h"

namespace {

// One NCTG entry: tag, TIFF type, count, then the inline values.
struct TNikonTags {
  // Public, so that tests can append malformed entries which the methods below would not write.
  TBoxBuilder B;
  // The count includes the terminator when there is one: "NIKON" is written with count 6, and its
  // entry takes 8 + 6 = 14 bytes. Like the other methods it returns the object, so entries can be
  // chained in file order.
  TNikonTags& Ascii(uint32_t tag, const std::string& text, bool zeroEnd = true) {
    B.BE32(tag).BE16(2).BE16(static_cast<uint16_t>(text.size() + (zeroEnd ? 1 : 0))).Chars(text);
    if (zeroEnd) B.BE8(0);
    return *this;
  }
  // The count is the number of fractions, each 8 bytes long, not the number of integers. The parts
  // are signed so that a test can write -1, which goes out as its two's complement bits.
  TNikonTags& Rationals(uint32_t tag, std::initializer_list<std::pair<int32_t, int32_t>> values) {
    B.BE32(tag).BE16(5).BE16(static_cast<uint16_t>(values.size()));
    for (auto [n, d] : values) B.BE32(static_cast<uint32_t>(n)).BE32(static_cast<uint32_t>(d));
    return *this;
  }
  TNikonTags& Bytes(uint32_t tag, std::initializer_list<uint8_t> values) {
    B.BE32(tag).BE16(1).BE16(static_cast<uint16_t>(values.size())).Raw(values);
    return *this;
  }
  TNikonTags& Shorts(uint32_t tag, std::initializer_list<uint16_t> values) {
    B.BE32(tag).BE16(3).BE16(static_cast<uint16_t>(values.size()));
    for (uint16_t v : values) B.BE16(v);
    return *this;
  }
  TNikonTags& Longs(uint32_t tag, std::initializer_list<uint32_t> values) {
    B.BE32(tag).BE16(4).BE16(static_cast<uint16_t>(values.size()));
    for (uint32_t v : values) B.BE32(v);
    return *this;
  }
  // Writes zero bytes only, since the tests look at how this type is shown and not at its content.
  TNikonTags& Undefined(uint32_t tag, uint16_t count) {
    B.BE32(tag).BE16(7).BE16(count).Zeros(count);
    return *this;
  }
};

// The GPS entries are this base plus a small tag number: the latitude is kGps + 2, the time kGps +
// 7, the date kGps + 0x1d.
constexpr uint32_t kGps = 0x1200000;

std::vector<uint8_t> NikonMovie(const TNikonTags& tags) {
  return MovieOfBrand("qt  ", [&](auto& b) {
    b.Box("udta", [&](auto& u) { u.Box("NCTG", [&](auto& n) { n.Raw(tags.B.Bytes()); }); });
  });
}

struct TLoaded : TLoadedFile {
  // The tag names are put into the host on construction, so they are there before any Load; a tag
  // the table does not name is shown by its number.
  TLoaded() { FillNikonNamesFromEmbeddedTable(Host); }
  bool Load(const TNikonTags& tags) { return TLoadedFile::Load(NikonMovie(tags), "DSC_0001.MOV"); }
  std::vector<std::pair<std::string, std::string>> Rows() const { return RowsOf(File, "\\\\moov\\udta\\NCTG"); }
};

// Follows one complete set of tags through each of its results: two time sources, the location and
// the rows shown for the box.
TEST(DecodeNikon, CreationTimeGpsTimeAndLocation) {
  TNikonTags tags;
  tags.Ascii(1, "NIKON")
      .Ascii(17, "2021:03:04 13:34:56")
      .Bytes(kGps + 0, {2, 2, 0, 0})
      .Ascii(kGps + 1, "S")
      .Rationals(kGps + 2, {{48, 1}, {30, 1}, {155, 10}})
      .Ascii(kGps + 3, "E")
      .Rationals(kGps + 4, {{2, 1}, {17, 1}, {4242, 100}})
      .Bytes(kGps + 5, {0})
      .Rationals(kGps + 6, {{3550, 100}})
      .Rationals(kGps + 7, {{12, 1}, {30, 1}, {15, 1}})
      .Ascii(kGps + 0x12, "WGS-84")
      .Ascii(kGps + 0x1d, "2021:03:04");
  TLoaded t;
  ASSERT_TRUE(t.Load(tags));
  const TMP4File& f = t.File;

  // Time source 9: the camera's creation time as written.
  const TVideoTime t9 = f.TimeTub.GetTime(kTimeNikonOriginal);
  EXPECT_TRUE(t9.Valid);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t9.Value), "2021-03-04 13:34:56");
  // Time source 10: GPS date plus GPS time.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.TimeTub.GetTime(kTimeNikonGps).Value), "2021-03-04 12:30:15");
  // Location source 21.
  const TGeotag g = f.GeotagTub.GetGeotag(kPlaceNikon);
  EXPECT_TRUE(g.Valid);
  EXPECT_EQ(g.Origin, 2);
  // The S reference makes the latitude negative: 48 + 30/60 + 15.5/3600 is about 48.5043, stored
  // as -48.5043. The E reference leaves the longitude positive.
  EXPECT_NEAR(g.Lat, -(48 + 30 / 60.0 + 15.5 / 3600), 1e-12);
  EXPECT_NEAR(g.Lon, 2 + 17 / 60.0 + 42.42 / 3600, 1e-12);
  EXPECT_EQ(g.LatDecimals, 4);
  EXPECT_EQ(g.LonDecimals, 4);
  EXPECT_TRUE(g.HasAlt);
  EXPECT_DOUBLE_EQ(g.Alt, 35.5);
  EXPECT_EQ(g.CRS, "WGS-84");
  // The source text joins the tag values as they are shown, with the references in front of their
  // angles and 0 for the altitude reference.
  EXPECT_EQ(g.Source, "S 48 30 15.5 E 2 17 42.42 0 35.5 WGS-84");
  EXPECT_TRUE(f.Geotag.Valid);  // the only location source

  // Rows keep the order of the entries. Fractions are shown as decimals without trailing zeros, so
  // 155/10 is 15.5, and several values are joined by spaces.
  EXPECT_EQ(t.Rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"Make", "NIKON"},
                          {"CreateDate", "2021:03:04 13:34:56"},
                          {"GPSVersionID", "2 2 0 0"},
                          {"GPSLatitudeRef", "S"},
                          {"GPSLatitude", "48 30 15.5"},
                          {"GPSLongitudeRef", "E"},
                          {"GPSLongitude", "2 17 42.42"},
                          {"GPSAltitudeRef", "0"},
                          {"GPSAltitude", "35.5"},
                          {"GPSTimeStamp", "12 30 15"},
                          {"GPSMapDatum", "WGS-84"},
                          {"GPSDateStamp", "2021:03:04"},
                      }));
  // Each row's offset is the position of its entry in the box.
  const TAtom* box = FindBox(f, "\\\\moov\\udta\\NCTG");
  ASSERT_NE(box, nullptr);
  // The offset counts from the start of the box, so the first entry lies behind the 8-byte box
  // header. The second follows at 8 + 8 + 6 = 22, past the 14 bytes of "NIKON" with its
  // terminator.
  EXPECT_EQ(box->SpecificData[0].Offset, 8u);
  EXPECT_EQ(box->SpecificData[1].Offset, 8u + 8 + 6);
}

// Midnight is a day fraction of 0, which must not be taken for a missing time: the date has to
// come through with 00:00:00.
TEST(DecodeNikon, GpsTimeOfMidnightIsATime) {
  TNikonTags tags;
  tags.Rationals(kGps + 7, {{0, 1}, {0, 1}, {0, 1}}).Ascii(kGps + 0x1d, "2021:03:04");
  TLoaded t;
  ASSERT_TRUE(t.Load(tags));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t.File.TimeTub.GetTime(kTimeNikonGps).Value), "2021-03-04 00:00:00");
}

// Each case lacks a usable half: no time, no date, an hour out of range, or two fractions where
// three are needed. The source must then stay unset rather than hold a date alone.
TEST(DecodeNikon, GpsTimeNeedsBothParts) {
  struct Case { const char* What; TNikonTags Tags; };
  TNikonTags onlyDate, onlyTime, badTime, wrongCount;
  onlyDate.Ascii(kGps + 0x1d, "2021:03:04");
  onlyTime.Rationals(kGps + 7, {{12, 1}, {30, 1}, {15, 1}});
  badTime.Rationals(kGps + 7, {{25, 1}, {30, 1}, {15, 1}}).Ascii(kGps + 0x1d, "2021:03:04");
  wrongCount.Rationals(kGps + 7, {{12, 1}, {30, 1}}).Ascii(kGps + 0x1d, "2021:03:04");
  for (const Case& c : {Case{"date only", onlyDate}, Case{"time only", onlyTime}, Case{"hour 25", badTime},
                        Case{"two rationals", wrongCount}}) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(c.Tags));
    // 0 is the value of an unset time; the midnight case above is not 0, as it includes the date.
    EXPECT_EQ(t.File.TimeTub.GetTime(kTimeNikonGps).Value, 0.0);
  }
}

TEST(DecodeNikon, LocationCases) {
  TNikonTags none, noRef, north;
  none.Ascii(1, "NIKON");
  // Without N, S, E or W references the angles are taken as positive, so this is still a valid
  // place.
  noRef.Rationals(kGps + 2, {{10, 1}, {0, 1}, {0, 1}}).Rationals(kGps + 4, {{20, 1}, {0, 1}, {0, 1}});
  // 91 degrees is past the pole. The longitude is fine, but one bad angle drops the whole
  // location.
  north.Ascii(kGps + 1, "N").Rationals(kGps + 2, {{91, 1}, {0, 1}, {0, 1}}).Rationals(kGps + 4, {{20, 1}, {0, 1}, {0, 1}});
  {
    TLoaded t;
    ASSERT_TRUE(t.Load(none));
    EXPECT_FALSE(t.File.GeotagTub.GetGeotag(kPlaceNikon).Valid);
    EXPECT_FALSE(t.File.HasGeotag);
  }
  {
    TLoaded t;
    ASSERT_TRUE(t.Load(noRef));
    const TGeotag g = t.File.GeotagTub.GetGeotag(kPlaceNikon);
    EXPECT_TRUE(g.Valid);
    EXPECT_DOUBLE_EQ(g.Lat, 10.0);
    EXPECT_DOUBLE_EQ(g.Lon, 20.0);
    EXPECT_FALSE(g.HasAlt);
  }
  {
    TLoaded t;  // latitude out of range: no location source
    ASSERT_TRUE(t.Load(north));
    EXPECT_FALSE(t.File.GeotagTub.GetGeotag(kPlaceNikon).Valid);
  }
}

TEST(DecodeNikon, ValueTextsOfEachType) {
  TNikonTags tags;
  // Values chosen for their edges: an undefined value and an ASCII one of count 0 both give an
  // empty text but keep their rows; 4294967295 must not turn into -1; 0/0 is shown as 0 instead of
  // a division error; and -1/4 needs the parts read as signed.
  tags.Undefined(0x2000001, 10)
      .Ascii(2, "", false)
      .Shorts(34, {1920, 1080})
      .Longs(19, {4294967295u})
      .Rationals(22, {{30000, 1001}})
      .Rationals(0x110829a, {{0, 0}, {-1, 4}})
      .Ascii(0x7777, "odd")
      .Ascii(3, "Caf\xE9");
  TLoaded t;
  ASSERT_TRUE(t.Load(tags));
  EXPECT_EQ(t.Rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"MakerNoteVersion", ""},
                          {"Model", ""},
                          {"FrameWidth", "1920 1080"},
                          {"FrameCount", "4294967295"},
                          {"FrameRate", "29.97002997003"},
                          {"ExposureTime", "0 -0.25"},
                          {"30583", "odd"},                // not in the table: its number
                          {"Software", "Caf\xC3\xA9"},  // Windows-1252 bytes as UTF-8
                      }));
  // 0xE9 alone is not valid UTF-8, so a row that passed the raw bytes through would fail here.
  for (const auto& r : t.Rows()) EXPECT_TRUE(IsValidUtf8(r.second)) << r.first;
}

// A locale whose decimal separator is a comma: de_DE when installed, else
// compiled into the scratch folder with localedef.
bool SetCommaLocale(const TScratchDir& dir) {
  // On success the locale of the whole process has changed, so the caller must save the old one
  // first and put it back.
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  // The compiled locale lies in the scratch folder, where setlocale does not look by itself;
  // LOCPATH is set for this one call.
  setenv("LOCPATH", dir.Path().c_str(), 1);
  const bool ok = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

TEST(DecodeNikon, RationalTextsIgnoreTheProcessLocale) {
  TScratchDir localeDir;
  // Copied into a string, because the buffer that setlocale returns may be overwritten by the next
  // call.
  const std::string saved = setlocale(LC_NUMERIC, nullptr);
  if (!SetCommaLocale(localeDir)) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  char probe[16];
  // Prints a number while the locale is in force; "1,5" later proves that the test ran under a
  // decimal comma and did not pass for lack of one.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  TNikonTags tags;
  tags.Rationals(kGps + 7, {{12, 1}, {30, 1}, {155, 10}})
      .Ascii(kGps + 0x1d, "2021:03:04")
      .Rationals(kGps + 6, {{3550, 100}})
      .Ascii(kGps + 1, "N")
      .Rationals(kGps + 2, {{48, 1}, {30, 1}, {155, 10}})
      .Ascii(kGps + 3, "E")
      .Rationals(kGps + 4, {{2, 1}, {0, 1}, {0, 1}});
  TLoaded t;
  // The result is kept and asserted after the locale is restored: a failing ASSERT returns at once
  // and would leave the comma in force for the tests that follow.
  const bool loaded = t.Load(tags);
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(probe, "1,5");  // the locale was in force while loading
  ASSERT_TRUE(loaded);
  EXPECT_EQ(RowText(t.File, "\\\\moov\\udta\\NCTG", "GPSTimeStamp"), "12 30 15.5");
  EXPECT_EQ(RowText(t.File, "\\\\moov\\udta\\NCTG", "GPSAltitude"), "35.5");
  // The half second of 155/10 has to survive as .500; parsing "15.5" under a decimal comma would
  // stop at the point and lose it.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t.File.TimeTub.GetTime(kTimeNikonGps).Value), "2021-03-04 12:30:15.500");
  const TGeotag g = t.File.GeotagTub.GetGeotag(kPlaceNikon);
  EXPECT_TRUE(g.Valid);
  EXPECT_DOUBLE_EQ(g.Alt, 35.5);
  EXPECT_NEAR(g.Lat, 48 + 30 / 60.0 + 15.5 / 3600, 1e-12);
}

TEST(DecodeNikon, ValuePastTheBoxStopsWithOneLogLine) {
  TNikonTags tags;
  tags.Ascii(1, "NIKON");
  // Written by hand because Ascii derives the count from the text. Just 5 of the claimed bytes
  // exist, so the entry gives no row, while the one before it is kept.
  tags.B.BE32(2).BE16(2).BE16(60000).Chars("short");  // claims 60000 bytes
  TLoaded t;
  ASSERT_TRUE(t.Load(tags));
  EXPECT_EQ(t.Rows(), (std::vector<std::pair<std::string, std::string>>{{"Make", "NIKON"}}));
  EXPECT_EQ(t.StopLines(), 1);
}

// The size of type 13 is not known to the decoder, so it cannot tell where the next entry starts.
// The well-formed tag 3 behind it is therefore not read.
TEST(DecodeNikon, UnknownTypeEndsTheWalk) {
  TNikonTags tags;
  tags.Ascii(1, "NIKON");
  tags.B.BE32(2).BE16(13).BE16(1).BE32(0);
  tags.Ascii(3, "after");
  TLoaded t;
  ASSERT_TRUE(t.Load(tags));
  EXPECT_EQ(t.Rows(), (std::vector<std::pair<std::string, std::string>>{{"Make", "NIKON"}}));
}

// What a copy with a new or cleared place keeps of the tags: all but the
// position; from an entry the walk cannot pass, the bytes as they stand.
TEST(DecodeNikon, WithoutPositionKeepsEveryOtherTag) {
  const auto bytes = [](const TNikonTags& t) { return t.B.Bytes(); };
  TNikonTags full, kept;
  full.Ascii(1, "NIKON").Ascii(kGps + 1, "N").Rationals(kGps + 2, {{48, 1}, {30, 1}, {0, 1}});
  full.Ascii(kGps + 3, "W").Rationals(kGps + 4, {{2, 1}, {0, 1}, {0, 1}}).Bytes(kGps + 5, {1});
  full.Rationals(kGps + 6, {{12, 1}}).Rationals(kGps + 7, {{12, 1}, {30, 1}, {15, 1}}).Ascii(kGps + 0x1d, "2021:03:04");
  // What goes is kGps + 1 to kGps + 6: the references, angles and altitude. The GPS time and date
  // share the same base but are no position, so they stay, in their old order.
  kept.Ascii(1, "NIKON").Rationals(kGps + 7, {{12, 1}, {30, 1}, {15, 1}}).Ascii(kGps + 0x1d, "2021:03:04");
  EXPECT_EQ(NCTGWithoutPosition(bytes(full)), bytes(kept));

  // An entry of a type of unknown size, or one running past the end: the
  // walk stops there, as the decoder's does.
  for (const auto& stop : {std::vector<uint8_t>{0, 0, 0, 2, 0, 13, 0, 1, 0, 0, 0, 0},
                           std::vector<uint8_t>{0, 0, 0, 2, 0, 2, 0xEA, 0x60, 's', 'h'}}) {
    TNikonTags tags;
    tags.Ascii(kGps + 1, "N").B.Raw(stop);
    // A position entry behind the stop is kept as well: the N in front is removed, while the W
    // cannot be reached and is copied with the rest.
    tags.Ascii(kGps + 3, "W");
    std::vector<uint8_t> want = stop;
    const auto tail = bytes(TNikonTags().Ascii(kGps + 3, "W"));
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(NCTGWithoutPosition(bytes(tags)), want);
  }
  // Fewer bytes than an entry header stay too.
  EXPECT_EQ(NCTGWithoutPosition({1, 2, 3}), (std::vector<uint8_t>{1, 2, 3}));
}

// Pins the table's exact layout as well as its rows: the heading bytes, the CRLF line ends and the
// tab-separated columns.
TEST(NikonTagTable, BuiltInTableBytes) {
  const auto data = EmbeddedResources::Find("tables/NikonNCTGTAGS.TAB");
  ASSERT_TRUE(data.has_value());
  const std::string_view text = *data;
  const std::string_view head = "Family\tTag\t\r\n\t\xA9nam\t\r\n\"Nikon NCTG tags\"\t\t\r\nNCTG\t1\tMake\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  // The first line feed must be the second half of the first CRLF. A text with no line end fails
  // too, as npos + 1 is not npos.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  const auto rows = EmbeddedNikonTagRows();
  // Three heading rows come before the 64 tags, so tag rows start at index 3.
  ASSERT_EQ(rows.size(), 3u + 64u);
  for (size_t i = 3; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], "NCTG");
  }
  EXPECT_EQ(rows[2][0], "Nikon NCTG tags");
  EXPECT_EQ(rows[3 + 3], (std::vector<std::string>{"NCTG", "17", "CreateDate"}));
  // Tags are decimal in the table: 33554627 is 0x20000C3.
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"NCTG", "33554627", "BarometerInfo"}));
}

}  // namespace
