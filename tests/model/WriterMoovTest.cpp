// The new moov builder: every write option on the built bytes, re-read with
// our own box reader.
#include <gtest/gtest.h>

#include <functional>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "model/VideoTime.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

constexpr uint64_t kOldSecs = 3600;  // 1904-01-01 01:00:00
const double kNewTime = Utc(2021, 3, 4, 12, 34, 56);
// Days since the MP4 epoch times 86400. The added 0.5 rounds before the cast truncates, because
// the day fraction is not exact in a double and could otherwise land one second low.
const uint64_t kNewSecs = uint64_t((kNewTime - kMP4Epoch) * 86400.0 + 0.5);

// Names starting with the byte 0xA9 get a 16-bit text length and a 16-bit zero language before the
// text; other names hold the bare bytes. "\xA9nam" with "Old title" gives a payload of 2 + 2 + 9 =
// 13 bytes.
Bytes UdtaItemBox(const std::string& ansiName, const std::string& text) {
  Bytes p;
  if (uint8_t(ansiName[0]) == 0xA9) {
    BE(p, text.size(), 2);
    BE(p, 0, 2);
  }
  Chars(p, text);
  return Box(ansiName, p);
}

// The source moov: mvhd, two traks (the second version 1 with its mdia
// before its tkhd), a udta with a location, a meta box, and a free box.
Bytes SourceMoov() {
  // In these literals \xA9 ends at the next character that is not a hex digit. A name whose second
  // letter is a to f would be swallowed into the escape and must be split into two literals.
  Bytes udta = Box("udta", Cat({UdtaItemBox("\xA9xyz", "+10.0000+020.0000/"),
                                UdtaItemBox("\xA9nam", "Old title")}));
  // This meta starts directly with its hdlr, with no version word before it. The keys box is eight
  // zero bytes, version and flags followed by an entry count of 0.
  Bytes meta = Box("meta", Cat({Hdlr("mdta"), Box("keys", Bytes(8, 0))}));
  return Box("moov", Cat({Mvhd(0, kOldSecs), Trak(1, kOldSecs), Trak(2, kOldSecs, true, 1), udta,
                          meta, Box("free", Bytes{1, 2, 3, 4})}));
}

void AddUdta(TMP4File& f, const std::string& name, const std::string& value, uint32_t kind = 1) {
  auto& u = f.UdtaItemsEdited.Add();
  u.Name = name;
  u.Kind = kind;
  u.Language = 0x55C4;
  u.Value.Assign(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}
// The namespace default suits the moov/meta list; callers filling the udta/meta list pass an empty
// one, since those keys are four-character box types.
void AddMeta(TMetaItemList& list, const std::string& key, const std::string& value,
             const std::string& ns = "mdta") {
  auto& m = list.Add();
  m.Key = key;
  m.Namespace = ns;
  m.DataType = 1;
  m.Value.Assign(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}
void AddXtra(TMP4File& f, const std::string& name, uint16_t type, const std::string& value) {
  auto& x = f.XtraItemsEdited.Add();
  x.Name = name;
  x.ValueType = type;
  x.Value.Assign(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}

// Valid must be set along with the coordinates: a default TGeotag together with GeotagChanged
// stands for a location that was cleared.
TGeotag Location(double lat, double lon) {
  TGeotag g;
  g.Valid = true;
  g.Lat = lat;
  g.LatDecimals = 4;
  g.Lon = lon;
  g.LonDecimals = 4;
  return g;
}

// Offsets count from the start of the box, its 8 header bytes included. An offset past the end
// gives an empty string, so a box that is too short fails a comparison and is not read out of
// bounds.
std::string Text(const TAtom& a, size_t from) {
  auto s = a.OriginalBytes.Span();
  return from <= s.size() ? std::string(s.begin() + long(from), s.end()) : std::string();
}
// Bytes past the end of the box count as zero, so a truncated box gives a wrong number and no
// stray read. n may be at most 8.
uint64_t BEAt(const TAtom& a, size_t at, int n) {
  uint64_t v = 0;
  auto s = a.OriginalBytes.Span();
  for (int i = 0; i < n; ++i) v = v << 8 | (at + size_t(i) < s.size() ? s[at + size_t(i)] : 0);
  return v;
}
// Creation and modification time fields of a header box.
std::pair<uint64_t, uint64_t> Times(const TAtom& a) {
  // The version byte follows the 8 header bytes, and three flag bytes follow it, so the times
  // start at 12. Version 0 has them at 12 and 16 with 4 bytes each, version 1 at 12 and 20 with 8
  // bytes each.
  int v = int(BEAt(a, 8, 1));
  int n = v == 1 ? 8 : 4;
  return {BEAt(a, 12, n), BEAt(a, 12 + size_t(n), n)};
}

// The built moov, re-read with the box reader as the only root box after an ftyp.
class TReRead {
 public:
  // A constructor cannot hold a fatal assertion, so a failed load is recorded as a failure and the
  // object still exists; the lookups then find whatever was read.
  TReRead(const TTempDir& dir, const TMemoryStream& moov) {
    std::string name = dir / "built.mp4";
    WriteFile(name, Cat({Ftyp(), Bytes(moov.Vector())}));
    f_ = std::make_unique<TMP4File>();
    EXPECT_TRUE(f_->LoadFile(name));
  }
  // Null when the path is not there. The pointer refers into this object's atom list and must not
  // outlive it.
  const TAtom* Find(const std::string& path) const {
    int64_t i = f_->FindAtomByPath(path);
    return i < 0 ? nullptr : &f_->Atoms[size_t(i)];
  }
  std::vector<std::string> Children(const std::string& path) const {
    std::vector<std::string> out;
    // Root boxes have ParentIndex -1, so without the p >= 0 test below, a path that is not found
    // would return the root boxes as its children.
    int64_t p = f_->FindAtomByPath(path);
    for (const auto& a : f_->Atoms)
      if (p >= 0 && a->ParentIndex == p) out.push_back(AnsiToUtf8(a->Type));
    return out;
  }
  // Texts of the keys entries, in order.
  std::vector<std::string> Keys() const {
    // Each entry is a 4-byte size and a 4-byte namespace, then the key text, hence the offset 8.
    std::vector<std::string> out;
    for (const std::string& n : Children("\\\\moov\\meta\\keys"))
      out.push_back(Text(*Find("\\\\moov\\meta\\keys\\" + n), 8));
    return out;
  }
  // Value text of the ilst item whose key is `key`; "" when none.
  std::string MetaValue(const std::string& key) const {
    // The ilst items are matched to keys by number, counted from 1: the key at index 0 belongs to
    // the item named "1". With duplicate keys the first one answers.
    auto keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) {
        // The text starts after 24 bytes: the item header (8), the header of the data box inside
        // it (8), then type and locale (8). A key without an item gives "?", which keeps it apart
        // from a missing key.
        const TAtom* item = Find("\\\\moov\\meta\\ilst\\" + std::to_string(i + 1));
        return item ? Text(*item, 24) : "?";
      }
    return "";
  }
  TMP4File& File() const { return *f_; }

 private:
  std::unique_ptr<TMP4File> f_;
};

// One row of the table below: the options to switch on, an edit of the loaded file, and the
// checks. The second argument of check is the loaded file after setup has changed it, so expected
// values can be computed from it.
struct OptionCase {
  const char* name;
  std::vector<const char*> options;
  std::function<void(TMP4File&)> setup;
  std::function<void(const TReRead&, const TMP4File& source)> check;
};

class WriterMoovOptionTest : public ::testing::TestWithParam<OptionCase> {};

const char* kMvhd = "\\\\moov\\mvhd";

// The boxes of a type, in list order (the second trak holds its mdia before
// its tkhd, so its path carries no usable track id).
std::vector<const TAtom*> OfType(const TMP4File& f, const std::string& type) {
  std::vector<const TAtom*> out;
  for (const auto& a : f.Atoms)
    if (a->Type == type) out.push_back(a.get());
  return out;
}

// Creation and modification time must both equal secs in the mvhd and in the tkhd and mdhd of both
// traks. As the second trak uses version 1, this covers the 32-bit and the 64-bit fields. The
// fatal assertions leave this helper only, not the calling check.
void ExpectHeaderTimes(const TReRead& r, uint64_t secs) {
  ASSERT_TRUE(r.Find(kMvhd));
  EXPECT_EQ(Times(*r.Find(kMvhd)), std::make_pair(secs, secs));
  for (const char* type : {"tkhd", "mdhd"}) {
    auto boxes = OfType(r.File(), type);
    ASSERT_EQ(boxes.size(), 2u) << type;
    for (const TAtom* a : boxes) EXPECT_EQ(Times(*a), std::make_pair(secs, secs)) << type;
  }
}

// The value is UTC and the offset is one hour. The header boxes therefore get 12:34:56, while the
// creationdate key gets the local time with its zone, 13:34:56+0100.
void TimeChange(TMP4File& f) {
  f.NewTime.Value = kNewTime;
  f.NewTime.ZoneOffset = 1.0;
  f.NewTime.HasOffset = true;
  f.NewTime.Valid = true;
  f.TimeChanged = true;
}

// The source order: the rebuilt udta and meta stand where they stood.
const std::vector<std::string> kAllChildren = {"mvhd", "trak", "trak", "udta", "meta", "free"};

// Runs one table row: load the source, fill the edited lists with a fixed set, apply the row's
// setup and options, build, then read the built bytes back and check them.
TEST_P(WriterMoovOptionTest, BuiltBoxesFollowTheOptions) {
  const OptionCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir / "src.mp4", SyntheticVideo(64, SourceMoov()));
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(dir / "src.mp4"));
  // The edited lists as the editor leaves them, and no decoded location (the
  // source's udta location is not chosen here; the cases set what they need).
  f.Geotag = TGeotag();
  f.HasGeotag = false;
  *f.GeotagTub.Source(kPlaceUdtaXyz) = TGeotag();
  f.UdtaItemsEdited.Clear();
  f.UdtaMetaItemsEdited.Clear();
  f.MetaItemsEdited.Clear();
  f.XtraItemsEdited.Clear();
  AddUdta(f, "\u00A9xyz", "+10.0000+020.0000/");
  AddUdta(f, "\u00A9nam", "Old title");
  // The explicit length 3 is needed because the literal starts with a zero byte and would
  // otherwise become an empty string.
  AddUdta(f, "abcd", std::string("\x00\x01\x02", 3), 100);
  AddUdta(f, "Xtra", "dropped: built from its own list");
  AddMeta(f.UdtaMetaItemsEdited, "\u00A9too", "Lavf", "");
  AddMeta(f.MetaItemsEdited, "com.apple.quicktime.make", "Acme");
  // Two values under one name, added ahead of "WM/alpha", so that the result must both group them
  // into one record and reorder the names.
  AddXtra(f, "WM/Zed", 8, "z1");
  AddXtra(f, "WM/Zed", 8, "z2");
  AddXtra(f, "WM/alpha", 19, "a");
  // Rows without edits pass nullptr, and calling an empty std::function would throw.
  if (c.setup) c.setup(f);

  TFakeHost host;
  // The options must be in the host before ReadWriteOptions is called for the build.
  for (const char* o : c.options) host.Options[o] = true;
  TScopedHost scope(host);
  TMemoryStream moov;
  BuildNewMoov(TakeCopyOrder(f), ReadWriteOptions(), moov);
  // The stream is handed over rewound, ready to be read from its start.
  EXPECT_EQ(moov.Position(), 0);
  TReRead r(dir, moov);
  ASSERT_TRUE(r.Find("\\\\moov"));
  // The size in the moov header must cover the whole stream, so the builder may leave neither
  // extra bytes after the box nor a size that was not updated.
  EXPECT_EQ(r.Find("\\\\moov")->Size, uint64_t(moov.Size()));
  c.check(r, f);
}

// Each row's name becomes the suffix of a test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, WriterMoovOptionTest,
    ::testing::Values(
        OptionCase{"noChangeNoOptions", {}, nullptr,
                   [](const TReRead& r, const TMP4File& src) {
                     EXPECT_EQ(r.Children("\\\\moov"), kAllChildren);
                     // mvhd, traks and the other child byte for byte.
                     for (const char* type : {"mvhd", "trak", "free"}) {
                       SCOPED_TRACE(type);
                       auto built = OfType(r.File(), type), read = OfType(src, type);
                       // Fatal, because the loop below indexes both lists with the count of the
                       // first.
                       ASSERT_EQ(built.size(), read.size());
                       for (size_t i = 0; i < built.size(); ++i)
                         EXPECT_EQ(built[i]->OriginalBytes.ToVector(), read[i]->OriginalBytes.ToVector());
                     }
                     // The plain items come first in list order, then meta, then one Xtra. The
                     // "Xtra" entry added to the udta list leaves no box of its own.
                     EXPECT_EQ(r.Children("\\\\moov\\udta"),
                               (std::vector<std::string>{"\u00A9xyz", "\u00A9nam", "abcd", "meta", "Xtra"}));
                     const TAtom* nam = r.Find("\\\\moov\\udta\\\xA9nam");
                     ASSERT_TRUE(nam);
                     // 8 header bytes, 2 for the length, 2 for the language, then the 9 letters of
                     // "Old title".
                     EXPECT_EQ(nam->Size, 12u + 9u);
                     EXPECT_EQ(BEAt(*nam, 8, 2), 9u);
                     EXPECT_EQ(BEAt(*nam, 10, 2), 0x55C4u);
                     EXPECT_EQ(Text(*nam, 12), "Old title");
                     const TAtom* abcd = r.Find("\\\\moov\\udta\\abcd");
                     ASSERT_TRUE(abcd);
                     // 8 header bytes and the 3 value bytes: an item of kind 100 gets no length or
                     // language.
                     EXPECT_EQ(abcd->Size, 11u);
                     // udta/meta: version word, hdlr "mdir" of 32 bytes, ilst.
                     const TAtom* um = r.Find("\\\\moov\\udta\\meta");
                     ASSERT_TRUE(um);
                     EXPECT_EQ(BEAt(*um, 8, 4), 0u);
                     EXPECT_EQ(BEAt(*um, 12, 4), 32u);
                     // Text starts at the hdlr box here, so its type is at 4 and its handler type
                     // at 16, after the header (8), the version word (4) and a reserved word (4).
                     EXPECT_EQ(Text(*um, 12).substr(4, 4), "hdlr");
                     EXPECT_EQ(Text(*um, 12).substr(16, 4), "mdir");
                     const TAtom* too = r.Find("\\\\moov\\udta\\meta\\ilst\\\xA9too");
                     ASSERT_TRUE(too);
                     // The 24 bytes of item and data headers, then the 4 letters of "Lavf".
                     EXPECT_EQ(too->Size, 24u + 4u);
                     EXPECT_EQ(Text(*too, 12).substr(0, 4), "data");
                     EXPECT_EQ(Text(*too, 24), "Lavf");
                     // Xtra: "WM/alpha" (count 1) before "WM/Zed" (count 2).
                     const TAtom* x = r.Find("\\\\moov\\udta\\Xtra");
                     ASSERT_TRUE(x);
                     Bytes want;
                     Chars(want, "Xtra");
                     Bytes rec1, rec2;
                     // The record size counts itself: size 4, name length 4, name 8, value count 4
                     // and one value of 7, in all 27. A value is its own size 4, type 2 and data,
                     // so "a" takes 7 bytes and "z1" takes 8. In byte order "Z" sorts before "a",
                     // so this order shows that letter case is ignored.
                     BE(rec1, 4 + 4 + 8 + 4 + 7, 4); BE(rec1, 8, 4); Chars(rec1, "WM/alpha"); BE(rec1, 1, 4);
                     BE(rec1, 7, 4); BE(rec1, 19, 2); Chars(rec1, "a");
                     BE(rec2, 4 + 4 + 6 + 4 + 8 + 8, 4); BE(rec2, 6, 4); Chars(rec2, "WM/Zed"); BE(rec2, 2, 4);
                     BE(rec2, 8, 4); BE(rec2, 8, 2); Chars(rec2, "z1"); BE(rec2, 8, 4); BE(rec2, 8, 2); Chars(rec2, "z2");
                     auto xb = x->OriginalBytes.ToVector();
                     // The comparison starts after the box size, which is why the expected bytes
                     // begin with the type.
                     EXPECT_EQ(Bytes(xb.begin() + 4, xb.end()), Cat({want, rec1, rec2}));
                     // moov/meta: the source's hdlr "mdta" as read (40 bytes with
                     // its name), keys, ilst.
                     const TAtom* meta = r.Find("\\\\moov\\meta");
                     ASSERT_TRUE(meta);
                     // The hdlr size stands at 8, directly after the meta header: this box keeps
                     // the form without a version word, unlike the udta/meta above, where it
                     // stands at 12.
                     EXPECT_EQ(BEAt(*meta, 8, 4), 40u);
                     EXPECT_EQ(Text(*meta, 24).substr(0, 4), "mdta");
                     EXPECT_EQ(r.Keys(), std::vector<std::string>{"com.apple.quicktime.make"});
                     EXPECT_EQ(r.MetaValue("com.apple.quicktime.make"), "Acme");
                     ExpectHeaderTimes(r, kOldSecs);
                   }},
        OptionCase{"timeChanged", {}, TimeChange,
                   [](const TReRead& r, const TMP4File&) {
                     ExpectHeaderTimes(r, kNewSecs);
                     // The new key is appended after those already in the list.
                     EXPECT_EQ(r.Keys(), (std::vector<std::string>{"com.apple.quicktime.make",
                                                                   "com.apple.quicktime.creationdate"}));
                     EXPECT_EQ(r.MetaValue("com.apple.quicktime.creationdate"), "2021-03-04T13:34:56+0100");
                   }},
        OptionCase{"dontWriteTimeAnyWhere", {"optcbDontWriteTimeAnyWhere"}, TimeChange,
                   [](const TReRead& r, const TMP4File&) {
                     // Both effects come from one option: zero times in the headers and no
                     // creationdate key, although the time was changed.
                     ExpectHeaderTimes(r, 0);
                     EXPECT_EQ(r.Keys(), std::vector<std::string>{"com.apple.quicktime.make"});
                   }},
        OptionCase{"writeZeroInHeaders", {"optcbWriteZeroInMVHDAndOtherHeaders"}, TimeChange,
                   [](const TReRead& r, const TMP4File&) {
                     // This option reaches the header boxes only; the creationdate key still
                     // carries the new time.
                     ExpectHeaderTimes(r, 0);
                     EXPECT_EQ(r.MetaValue("com.apple.quicktime.creationdate"), "2021-03-04T13:34:56+0100");
                   }},
        OptionCase{"dontChangeHeadersWinsOverZero",
                   {"optcbDontChangeMvhdTkhdMdHd", "optcbWriteZeroInMVHDAndOtherHeaders", "optcbDontWriteTimeAnyWhere"},
                   TimeChange,
                   [](const TReRead& r, const TMP4File&) {
                     // Leaving the headers alone wins over both zeroing options, but the option
                     // against writing time still keeps the creationdate key out.
                     ExpectHeaderTimes(r, kOldSecs);
                     EXPECT_EQ(r.Keys(), std::vector<std::string>{"com.apple.quicktime.make"});
                   }},
        OptionCase{"dontWriteUdta", {"optcbDontWriteUDTABox"}, nullptr,
                   [](const TReRead& r, const TMP4File&) {
                     EXPECT_EQ(r.Children("\\\\moov"),
                               (std::vector<std::string>{"mvhd", "trak", "trak", "meta", "free"}));
                   }},
        OptionCase{"dontWriteUdtaMeta", {"optcbDontWriteMETA1BoxInsideUDTA"}, nullptr,
                   [](const TReRead& r, const TMP4File&) {
                     EXPECT_EQ(r.Children("\\\\moov\\udta"),
                               (std::vector<std::string>{"\u00A9xyz", "\u00A9nam", "abcd", "Xtra"}));
                   }},
        OptionCase{"dontWriteXtra", {"optcbDontWriteXtraBoxInsideUDTA"}, nullptr,
                   [](const TReRead& r, const TMP4File&) {
                     EXPECT_EQ(r.Children("\\\\moov\\udta"),
                               (std::vector<std::string>{"\u00A9xyz", "\u00A9nam", "abcd", "meta"}));
                   }},
        OptionCase{"dontWriteMeta", {"optcbDontWriteMETABox"}, TimeChange,
                   [](const TReRead& r, const TMP4File&) {
                     // The changed time would add a creationdate key; that must not bring the meta
                     // box back.
                     EXPECT_EQ(r.Children("\\\\moov"),
                               (std::vector<std::string>{"mvhd", "trak", "trak", "udta", "free"}));
                   }},
        OptionCase{"newLocation", {},
                   [](TMP4File& f) {
                     f.Geotag = Location(52.5, -1.25);
                     f.GeotagChanged = true;
                   },
                   [](const TReRead& r, const TMP4File& f) {
                     const std::string iso = GeotagToISO6709(f.Geotag, false);
                     // The old location item is dropped and the new one goes after the remaining
                     // items, so it moves from first place to third, still ahead of meta and Xtra.
                     EXPECT_EQ(r.Children("\\\\moov\\udta"),
                               (std::vector<std::string>{"\u00A9nam", "abcd", "\u00A9xyz", "meta", "Xtra"}));
                     EXPECT_EQ(Text(*r.Find("\\\\moov\\udta\\\xA9xyz"), 12), iso);
                     EXPECT_EQ(r.MetaValue("com.apple.quicktime.location.ISO6709"), iso);
                   }},
        OptionCase{"udtaRemoveLocationStillWritesTheNewOne", {"optcbUDTARemoveLocationIfPresent"},
                   [](TMP4File& f) {
                     AddUdta(f, "sxyz", "another location item");
                     f.Geotag = Location(1.5, 2.5);
                     f.GeotagChanged = true;
                   },
                   [](const TReRead& r, const TMP4File&) {
                     EXPECT_EQ(r.Children("\\\\moov\\udta"),
                               (std::vector<std::string>{"\u00A9nam", "abcd", "\u00A9xyz", "meta", "Xtra"}));
                   }},
        OptionCase{"metaRemoveLocationLeavesNoKey", {"optcbMETARemoveLocationIfPresent"},
                   [](TMP4File& f) {
                     AddMeta(f.MetaItemsEdited, "com.apple.quicktime.location.ISO6709", "+1.0+2.0/");
                     f.Geotag = Location(1.5, 2.5);
                     f.GeotagChanged = true;
                   },
                   [](const TReRead& r, const TMP4File&) {
                     // Unlike the udta option, this one also holds back the new location: the key
                     // is absent from meta while udta still receives its item.
                     EXPECT_EQ(r.Keys(), std::vector<std::string>{"com.apple.quicktime.make"});
                     EXPECT_TRUE(r.Find("\\\\moov\\udta\\\xA9xyz"));
                   }},
        OptionCase{"clearedLocationIsRemoved", {},
                   [](TMP4File& f) {
                     AddMeta(f.MetaItemsEdited, "com.apple.quicktime.location.ISO6709", "+1.0+2.0/");
                     *f.GeotagTub.Source(kPlaceUdtaXyz) = Location(10, 20);
                     *f.GeotagTub.Source(kPlaceAppleIso6709) = Location(1, 2);
                     f.GeotagChanged = true;  // cleared by the user
                   },
                   [](const TReRead& r, const TMP4File&) {
                     // GeotagChanged with a Geotag that is not valid means removal, so the old
                     // location leaves both udta and the meta keys.
                     EXPECT_FALSE(r.Find("\\\\moov\\udta\\\xA9xyz"));
                     EXPECT_EQ(r.Keys(), std::vector<std::string>{"com.apple.quicktime.make"});
                   }},
        OptionCase{"onlyALocationRemovedGivesNoUdta", {"optcbUDTARemoveLocationIfPresent"},
                   [](TMP4File& f) {
                     f.UdtaItemsEdited.Clear();
                     f.UdtaMetaItemsEdited.Clear();
                     f.XtraItemsEdited.Clear();
                     AddUdta(f, "\u00A9xyz", "+10.0000+020.0000/");
                   },
                   [](const TReRead& r, const TMP4File&) {
                     // Once the location is removed nothing is left for udta, and the box is left
                     // out instead of being written empty.
                     EXPECT_EQ(r.Children("\\\\moov"),
                               (std::vector<std::string>{"mvhd", "trak", "trak", "meta", "free"}));
                   }},
        OptionCase{"oneCreationDateKeySizes", {},
                   [](TMP4File& f) {
                     f.MetaItemsEdited.Clear();
                     AddMeta(f.MetaItemsEdited, "com.apple.quicktime.creationdate", "2021-03-04T13:34:56+0100");
                   },
                   [](const TReRead& r, const TMP4File&) {
                     // Header 8, version 4, count 4, and one entry of 4 + 4 + 32 for the 32-letter
                     // key: 56. The item is 24 bytes of headers and 24 letters of date: 48.
                     EXPECT_EQ(r.Find("\\\\moov\\meta\\keys")->Size, 56u);
                     EXPECT_EQ(r.Find("\\\\moov\\meta\\ilst\\1")->Size, 48u);
                     // The type field of an ilst item holds the key's number as a binary value,
                     // not four letters.
                     EXPECT_EQ(BEAt(*r.Find("\\\\moov\\meta\\ilst\\1"), 4, 4), 1u);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Member order matters: scope_ refers to host_, so host_ has to be constructed before it and
// destroyed after it.
class WriterMoovTest : public ::testing::Test {
 protected:
  // The fatal assertion ends this helper only; a test goes on after a failed load. A location
  // decoded from the source is left in place here.
  void Load(const Bytes& file) {
    WriteFile(dir_ / "src.mp4", file);
    ASSERT_TRUE(f_.LoadFile(dir_ / "src.mp4"));
    // Start from empty edited lists; each test adds the items it builds.
    f_.UdtaItemsEdited.Clear();
    f_.UdtaMetaItemsEdited.Clear();
    f_.MetaItemsEdited.Clear();
    f_.XtraItemsEdited.Clear();
  }
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
  TMP4File f_;
};

// Every build starts from the boxes as read and the edited lists as they are:
// an earlier build's header times and removals do not leak into the next one.
TEST_F(WriterMoovTest, BuildsDoNotLeakIntoEachOther) {
  Load(SyntheticVideo(64, SourceMoov()));
  AddUdta(f_, "\u00A9xyz", "+10.0000+020.0000/");
  TMemoryStream plain1, changed, plain2;
  BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), plain1);
  TimeChange(f_);
  host_.Options["optcbUDTARemoveLocationIfPresent"] = true;
  BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), changed);
  // Without this the final comparison would prove nothing, since options and time change might
  // have had no effect at all.
  EXPECT_NE(plain1.Vector(), changed.Vector());
  // NewTime keeps its value; clearing the flag alone must bring back the old header times.
  f_.TimeChanged = false;
  host_.Options.clear();
  BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), plain2);
  EXPECT_EQ(plain1.Vector(), plain2.Vector());
  // The removal option dropped the location from the built bytes, not from the edited list.
  EXPECT_EQ(f_.UdtaItemsEdited.Count(), 1u);
  EXPECT_EQ(f_.MetaItemsEdited.Count(), 0u);
  for (const auto& a : f_.Atoms) EXPECT_TRUE(a->ModifiedBytes.Empty());
}

// Children and the marked mvhd come from the last root moov only.
// Players read either of two root moov boxes: such a file is not rebuilt.
TEST_F(WriterMoovTest, RefusesMoreThanOneRootMoov) {
  Bytes first = Box("moov", Cat({Mvhd(0, 1), Trak(7, 1)}));
  Bytes last = Box("moov", Cat({Mvhd(1, 2), Trak(1, 2), Box("free", Bytes{9})}));
  Load(Cat({Ftyp(), first, Box("mdat", Bytes(32, 5)), last}));
  TimeChange(f_);
  // The mvhd of the last moov is the marked one. It lies after the ftyp, the first moov, the mdat
  // of 8 + 32 = 40 bytes and the 8 header bytes of its own moov.
  EXPECT_EQ(f_.Atoms[size_t(MarkedMvhdIndex(f_))].Position, int64_t(Ftyp().size() + first.size() + 40 + 8));
  TMemoryStream moov;
  // A try block in place of EXPECT_THROW, because the text of the refusal is checked too.
  try {
    BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), moov);
    ADD_FAILURE() << "built";
  } catch (const EBuildRefused& e) {
    EXPECT_NE(std::string(e.what()).find("more than one moov box"), std::string::npos) << e.what();
  }
}

// Names and keys written as four type bytes must be four Windows-1252
// characters; a text must fit its 16-bit length.
TEST_F(WriterMoovTest, RefusesItemsThatWouldBreakTheBox) {
  Load(SyntheticVideo(64, SourceMoov()));
  struct Case { const char* name; std::function<void(TMP4File&)> add; };
  const std::vector<Case> cases = {
      {"long udta name", [](TMP4File& f) { AddUdta(f, "toolong", "x"); }},
      {"short udta name", [](TMP4File& f) { AddUdta(f, "ab", "x"); }},
      {"udta name outside 1252", [](TMP4File& f) { AddUdta(f, "a\u4E2Dbc", "x"); }},
      {"short udta/meta key", [](TMP4File& f) { AddMeta(f.UdtaMetaItemsEdited, "nam", "x", ""); }},
      {"text too long", [](TMP4File& f) { AddUdta(f, "\u00A9cmt", std::string(70000, 'a')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the row's own item may be present, or a refusal could come from the item of the row
    // before.
    f_.UdtaItemsEdited.Clear();
    f_.UdtaMetaItemsEdited.Clear();
    c.add(f_);
    TMemoryStream moov;
    EXPECT_THROW(BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), moov), EBuildRefused);
  }
  // 1252 characters beyond ASCII are fine ("©", "€").
  f_.UdtaItemsEdited.Clear();
  f_.UdtaMetaItemsEdited.Clear();
  AddUdta(f_, "\u20ACabc", "x");
  TMemoryStream moov;
  EXPECT_NO_THROW(BuildNewMoov(TakeCopyOrder(f_), ReadWriteOptions(), moov));
}

TEST_F(WriterMoovTest, RootBlocksAndTheDestinationCheck) {
  Bytes good = SyntheticVideo(64, SourceMoov());
  Load(good);
  EXPECT_TRUE(RootBlocksConsecutive(f_));
  // Same file name in another directory. Nothing here creates "out", so the check must not depend
  // on the destination directory being there.
  f_.DestName = (dir_.Path() / "out" / "src.mp4").string();
  std::string reason;
  EXPECT_TRUE(CheckBeforeWrite(f_, &reason));
  EXPECT_TRUE(host_.Messages.empty());

  // The same name in other letter case is another file on Linux.
  f_.DestName = dir_ / "SRC.MP4";
  EXPECT_TRUE(CheckBeforeWrite(f_, &reason));
  // A symlink to the source: refused without a message box.
  std::filesystem::create_symlink(f_.FileName, dir_ / "link.mp4");
  f_.DestName = dir_ / "link.mp4";
  EXPECT_FALSE(CheckBeforeWrite(f_, &reason));
  EXPECT_TRUE(host_.LogContains("Destination file is same as source already exists.."));
  EXPECT_TRUE(host_.Messages.empty());

  // A gap of one byte between two root boxes (the box reader would stop at
  // such a gap, so the list is made here).
  TMP4File gap;
  // The ftyp covers bytes 0 to 31, so the next box would have to start at 32; the mdat at 33
  // leaves the gap.
  auto& a = gap.Atoms.Add();
  a.Type = "ftyp";
  a.Size = 32;
  auto& b = gap.Atoms.Add();
  b.Type = "mdat";
  b.Position = 33;
  b.Size = 100;
  // The two names differ, so the refusal below comes from the gap and not from the test for the
  // same file.
  gap.FileName = dir_ / "gap.mp4";
  gap.DestName = dir_ / "other.mp4";
  EXPECT_FALSE(RootBlocksConsecutive(gap));
  EXPECT_FALSE(CheckBeforeWrite(gap, &reason));
  // Exactly one message: the gap shows a box, and the earlier checks have added none.
  ASSERT_EQ(host_.Messages.size(), 1u);
  EXPECT_EQ(host_.Messages.back(), "Something wrong, rootblocks not consecutive");
  EXPECT_TRUE(host_.LogContains("Rootblocks not consecutive"));
}

// Root boxes with 64-bit sizes count with those sizes.
TEST_F(WriterMoovTest, RootBlocksWithLargeSizes) {
  TMP4File f;
  // A Size of 1 marks a box whose real length is in LargeSize; for other boxes LargeSize stays 0.
  auto add = [&](const char* type, int64_t pos, uint32_t size, uint64_t large) {
    auto& a = f.Atoms.Add();
    a.Type = type;
    a.Position = pos;
    a.Size = size;
    a.LargeSize = large;
    a.ParentIndex = -1;
  };
  add("ftyp", 0, 32, 0);
  // 5,000,000,000 does not fit in 32 bits, so the sum must be made in 64 bits for the moov to be
  // expected at 5,000,000,032.
  add("mdat", 32, 1, 5'000'000'000ull);
  add("moov", 32 + 5'000'000'000ll, 1000, 0);
  EXPECT_TRUE(RootBlocksConsecutive(f));
  // One byte further on leaves a gap after the large box, which shows that its size is compared
  // exactly.
  f.Atoms[2].Position += 1;
  EXPECT_FALSE(RootBlocksConsecutive(f));
}

}  // namespace

namespace {

// Damaged moov bytes (sizes, versions, types flipped at random) never make the
// builder read or write outside the boxes: it builds or refuses.
TEST(WriterMoovRobustness, DamagedSourcesBuildOrRefuse) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  Bytes base = ReadFile(std::string(VELTRANO_TEST_DATA) + "/h264_aac.mp4");
  // The damage below reaches offsets 2345 to 3774, so the file must have at least 3775 bytes.
  ASSERT_GT(base.size(), 2345u + 1430u - 1);
  // A fixed seed gives the same damage in each run, so a failing round can be repeated. The
  // unsigned product wraps, which is well defined.
  uint32_t x = 99;
  auto next = [&] { return x = x * 1664525u + 1013904223u; };
  int built = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes b = base;
    // One to four bytes per round. The right side of the assignment is evaluated first, so the new
    // value is drawn before the position. The value uses the top eight bits because the low bits
    // of such a generator repeat after short periods.
    for (int k = 0; k < 1 + round % 4; ++k) b[2345 + next() % 1430] = uint8_t(next() >> 24);
    WriteFile(dir / "m.mp4", b);
    TMP4File f;
    // Damage inside the file must not make the load itself fail.
    ASSERT_TRUE(f.LoadFile(dir / "m.mp4"));
    f.NewTime.Value = Utc(2020, 1, 1, 0, 0, 0);
    // Time and location are both marked as changed, so the builder has to patch damaged headers
    // and rebuild the lists, not just copy boxes.
    f.TimeChanged = true;
    f.Geotag = Location(1, 2);
    f.GeotagChanged = true;
    TMemoryStream moov;
    try {
      // Damage can leave the file without a root moov; such a round is skipped and not counted as
      // built.
      if (LastRootMoovIndex(f) < 0) continue;
      BuildNewMoov(TakeCopyOrder(f), ReadWriteOptions(), moov);
      ++built;
      EXPECT_GE(moov.Size(), 8);
    } catch (const EModelError&) {
    }
  }
  // If each round were refused or skipped, the loop would pass without having tested a finished
  // build.
  EXPECT_GT(built, 0);
}

}  // namespace
