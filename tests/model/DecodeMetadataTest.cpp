// Metadata decoders: meta handler, ilst items (named and keyed), udta items,
// Xtra, the Apple keys that carry a time or a place, and the location choice.
#include <gtest/gtest.h>

#include <chrono>

#include "model/AtomDecoders.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "WriterTestUtil.h"
#include "support/DecodeTestSupport.h"
#include "support/FakeHost.h"

namespace {

using TBody = TBoxBuilder::TBody;

// A keys entry: size, namespace, key text.
void KeyEntry(TBoxBuilder& b, const std::string& key) {
  // The size counts itself and the namespace as well as the text: "location" has 8 characters, so
  // its entry says 16.
  b.BE32(static_cast<uint32_t>(8 + key.size())).Chars("mdta").Chars(key);
}

// An ilst item of the given four type bytes with one data child.
void IlstItem(TBoxBuilder& b, const std::string& type, const std::string& value, uint32_t dataType = 1,
              const char* dataKind = "data") {
  // The data child holds a four-byte value type, four zero bytes, then the value with no length of
  // its own, so the value's length follows from the box size. Passing another dataKind gives the
  // child a wrong type while its content stays well formed.
  b.Box(type, [&](auto& i) { i.Box(dataKind, [&](auto& d) { d.BE32(dataType).BE32(0).Chars(value); }); });
}

// A QuickTime meta box (hdlr mdta, keys, ilst) with key-indexed items.
void KeyedMeta(TBoxBuilder& b, const std::vector<std::pair<std::string, std::string>>& items) {
  // This meta is a plain box with no version and flags, unlike the one in ItemsUnderUdtaMeta,
  // which is written as a full box. The children go in the order hdlr, keys, ilst, so that the
  // keys precede the items that refer to them.
  b.Box("meta", [&](auto& m) {
    m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdta").Zeros(12).BE8(0); });
    m.FullBox("keys", 0, 0, [&](auto& k) {
      k.BE32(static_cast<uint32_t>(items.size()));
      for (const auto& it : items) KeyEntry(k, it.first);
    });
    m.Box("ilst", [&](auto& l) {
      for (size_t i = 0; i < items.size(); ++i) {
        // An item's type is the one-based position of its key as a big-endian number: the first
        // item is 0 0 0 1. Just the low byte is filled, so this helper serves lists of up to 255
        // items; the test with 100000 items builds its own types. The braces make a four-character
        // string that keeps the zero bytes.
        std::string type = {0, 0, 0, static_cast<char>(i + 1)};
        IlstItem(l, type, items[i].second);
      }
    });
  });
}

// A brand is four characters, hence the two spaces after "qt".
std::vector<uint8_t> Movie(const TBody& moovChildren) { return MovieOfBrand("qt  ", moovChildren); }

// The file name is fixed because the exiftool comparison below looks for built.mov in the scratch
// folder.
struct TLoaded : TLoadedFile {
  bool Load(const std::vector<uint8_t>& bytes) { return TLoadedFile::Load(bytes, "built.mov"); }
};

// Loads one time key and one place key, then follows each from its raw item to its numbered source
// and, for the place, on to the file's chosen location.
TEST(DecodeMetadata, AppleCreationDateAndLocationKeys) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    KeyedMeta(b, {{"com.apple.quicktime.creationdate", "2021-03-04T13:34:56+0100"},
                  {"com.apple.quicktime.location.ISO6709", "+48.8583+002.2945+035.000/"}});
  })));
  TMP4File& f = t.File;
  ASSERT_EQ(f.MetaItems.Count(), 2u);
  EXPECT_EQ(f.MetaItems[0].Key, "com.apple.quicktime.creationdate");
  EXPECT_EQ(f.MetaItems[0].Namespace, "mdta");
  EXPECT_EQ(f.MetaItems[0].DataType, 1u);
  EXPECT_FALSE(f.MetaItems[0].UnderUdta);
  // The stored value is in UTC and the zone is kept beside it in hours: 13:34:56 at +0100 gives
  // 12:34:56 and an offset of 1.0.
  const TVideoTime t5 = f.TimeTub.GetTime(kTimeQtCreation);
  EXPECT_TRUE(t5.Valid);
  EXPECT_TRUE(t5.HasOffset);
  EXPECT_EQ(t5.ZoneOffset, 1.0);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t5.Value), "2021-03-04 12:34:56");  // UTC
  const TGeotag g22 = f.GeotagTub.GetGeotag(kPlaceAppleIso6709);
  EXPECT_TRUE(g22.Valid);
  // Origin tells the kinds of source apart: 1 here for the key, 0 for the udta item in the next
  // location test.
  EXPECT_EQ(g22.Origin, 1);
  EXPECT_DOUBLE_EQ(g22.Lat, 48.8583);
  EXPECT_DOUBLE_EQ(g22.Lon, 2.2945);
  EXPECT_TRUE(f.Geotag.Valid);
  // With one valid candidate the choice must be that one; comparing the source texts shows that it
  // was copied from there.
  EXPECT_EQ(f.Geotag.Source, g22.Source);
  EXPECT_TRUE(f.HasGeotag);
  EXPECT_EQ(f.MetaItems.HdlrType, "mdta");
  // 33 is the whole box as KeyedMeta writes it: 8 bytes of header, 4 of version and flags, 4
  // zeros, 4 of handler type, 12 zeros and 1 last byte.
  EXPECT_EQ(f.MetaItems.HdlrSize, 33u);
}

// A creation-date text may end in a string terminator or a line end; the
// zone before it is still the zone (+0100 is one hour, not a hundred), as
// exiftool reads it.
TEST(DecodeMetadata, CreationDateKeyEndingInATerminatorKeepsItsZone) {
  struct Case {
    // A std::string rather than a C string, because the terminator is part of the data: the
    // lengths given below count it, as in 19 + 5 + 1 = 25 for a time with a zone.
    std::string Key;
    const char* Peer;  // exiftool's Keys:CreationDate
    const char* Utc;
    double Offset;
    bool HasOffset;
  };
  // The zoned rows with an offset name the same instant: 13:34:56 less one hour and 03:04:56 plus
  // nine and a half hours are both 12:34:56 UTC. The last row has no zone, so its time is taken
  // over unshifted and HasOffset tells it from a text ending in Z, whose offset is also 0.
  const Case cases[] = {
      {std::string("2021-03-04T13:34:56+0100\0", 25), "2021:03:04 13:34:56+01:00", "2021-03-04 12:34:56", 1.0, true},
      {std::string("2021-03-04T03:04:56-0930\0", 25), "2021:03:04 03:04:56-09:30", "2021-03-04 12:34:56", -9.5, true},
      {"2021-03-04T03:04:56-0930\n", "2021:03:04 03:04:56-09:30", "2021-03-04 12:34:56", -9.5, true},
      {std::string("2021-03-04T12:34:56Z\0", 21), "2021:03:04 12:34:56Z", "2021-03-04 12:34:56", 0.0, true},
      {std::string("2021-03-04T12:34:56\0", 20), "2021:03:04 12:34:56", "2021-03-04 12:34:56", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Peer);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) { KeyedMeta(b, {{"com.apple.quicktime.creationdate", c.Key}}); })));
    // Checks the expectation itself against exiftool on the very file just loaded, so exiftool has
    // to be installed. The added line end is the one exiftool prints after the value.
    EXPECT_EQ(writertest::Shell("exiftool -s3 -Keys:CreationDate " + writertest::Quote(t.Dir.File("built.mov"))),
              std::string(c.Peer) + "\n");
    const TVideoTime t5 = t.File.TimeTub.GetTime(kTimeQtCreation);
    EXPECT_TRUE(t5.Valid);
    EXPECT_EQ(t5.HasOffset, c.HasOffset);
    EXPECT_EQ(t5.ZoneOffset, c.Offset);
    EXPECT_EQ(VideoTimeToUTCText(t5, true), c.Utc);
  }
}

// Both places are valid and far apart, so the sign and size of the latitude show which one was
// taken. The key comes after udta in the movie, so being read last does not make it win.
TEST(DecodeMetadata, UdtaLocationWinsOverTheKey) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    b.Box("udta", [](auto& u) {
      u.Box("\xA9" "xyz", [](auto& x) { x.BE16(17).BE16(0x15C7).Chars("-33.8675+151.2070/"); });
    });
    KeyedMeta(b, {{"com.apple.quicktime.location.ISO6709", "+48.8583+002.2945/"}});
  })));
  TMP4File& f = t.File;
  const TGeotag g20 = f.GeotagTub.GetGeotag(kPlaceUdtaXyz);
  EXPECT_TRUE(g20.Valid);
  EXPECT_EQ(g20.Origin, 0);
  EXPECT_DOUBLE_EQ(g20.Lat, -33.8675);
  // The losing place stays valid in its own slot; the choice copies a winner and does not clear
  // the others.
  EXPECT_TRUE(f.GeotagTub.GetGeotag(kPlaceAppleIso6709).Valid);
  EXPECT_EQ(f.Geotag.Source, "-33.8675+151.2070/");
  ASSERT_EQ(f.UdtaItems.Count(), 1u);
  // The single byte 0xA9 of the box type is held as UTF-8, which takes the two bytes C2 A9.
  EXPECT_EQ(f.UdtaItems[0].Name, "\xC2\xA9xyz");
  EXPECT_EQ(f.UdtaItems[0].Language, 0x15C7);
}

// The short key "location" is replaced by Apple's full key when its text parses as a place. With
// "north" it does not, so the key must stay as written and no location may appear.
TEST(DecodeMetadata, ShortLocationKeyIsRenamedOnlyWhenValid) {
  for (const bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) { KeyedMeta(b, {{"location", valid ? "+12.5000-003.2500/" : "north"}}); })));
    TMP4File& f = t.File;
    const std::string expected = valid ? "com.apple.quicktime.location.ISO6709" : "location";
    ASSERT_EQ(f.MetaItems.Count(), 1u);
    EXPECT_EQ(f.MetaItems[0].Key, expected);
    // The edited list has to carry the same key as the list that was read, or the two would differ
    // before anyone has edited anything.
    ASSERT_EQ(f.MetaItemsEdited.Count(), 1u);
    EXPECT_EQ(f.MetaItemsEdited[0].Key, expected);
    EXPECT_EQ(f.GeotagTub.GetGeotag(kPlaceAppleIso6709).Valid, valid);
    EXPECT_EQ(f.HasGeotag, valid);
  }
}

// The last of several equal keys counts as the unique one: A is marked, B is not, and the model
// between them is untouched. Marking does not remove an item, so the count stays 3.
TEST(DecodeMetadata, RepeatedKeyMarksTheEarlierItemsNotUnique) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    KeyedMeta(b, {{"com.apple.quicktime.make", "A"}, {"com.apple.quicktime.model", "M"}, {"com.apple.quicktime.make", "B"}});
  })));
  TMP4File& f = t.File;
  ASSERT_EQ(f.MetaItems.Count(), 3u);
  EXPECT_FALSE(f.MetaItems[0].Unique);
  EXPECT_TRUE(f.MetaItems[1].Unique);
  EXPECT_TRUE(f.MetaItems[2].Unique);
  EXPECT_EQ(StreamText(f.MetaItems[2].Value), "B");
}

// A meta of many key-indexed items, the first key repeated by the last item.
// Which items a later one repeats is found once all are read (going through
// the whole list after each item took time growing with the cube of the
// items), and each item finds its key entry without walking the box list
// (a walk per item took over a minute for 100000 items, a 5 MB meta). The
// load of 100000 items is timed against that of 6000: about 17 times as
// long when the time grows with the items, over 200 when with their square
// (a ratio, so that a slower build or machine does not decide).
TEST(DecodeMetadata, ManyItemsLoadInTimeOfTheirNumberAndTheRepeatedKeyIsMarked) {
  double seconds[2] = {};
  const uint32_t counts[2] = {6000u, 100000u};
  for (int run = 0; run < 2; ++run) {
    const uint32_t count = counts[run];
    SCOPED_TRACE(count);
    // The last index maps back to key 0, which makes exactly one pair of equal keys, as far apart
    // as the list allows.
    auto key = [&](uint32_t i) { return "com.example.key" + std::to_string(i == count - 1 ? 0 : i); };
    const std::vector<uint8_t> movie = Movie([&](auto& b) {
      b.Box("meta", [&](auto& m) {
        m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdta").Zeros(12).BE8(0); });
        m.FullBox("keys", 0, 0, [&](auto& k) {
          k.BE32(count);
          for (uint32_t i = 0; i < count; ++i) KeyEntry(k, key(i));
        });
        m.Box("ilst", [&](auto& l) {
          for (uint32_t i = 0; i < count; ++i) {
            const uint32_t n = i + 1;
            // All four bytes of the index are needed here: 100000 is 0x000186A0, so its type is 00
            // 01 86 A0.
            IlstItem(l, {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}, "v");
          }
        });
      });
    });
    // The clock starts after the movie has been built, so the time measured is that of loading and
    // not of the builder.
    const auto start = std::chrono::steady_clock::now();
    TLoaded t;
    ASSERT_TRUE(t.Load(movie));
    seconds[run] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TMP4File& f = t.File;
    ASSERT_EQ(f.MetaItems.Count(), count);
    // The first, middle and last items are checked because an index off by one or cut to fewer
    // bytes would give some of them another item's key.
    EXPECT_EQ(f.MetaItems[0].Key, key(0));
    EXPECT_EQ(f.MetaItems[count / 2].Key, key(count / 2));
    EXPECT_EQ(f.MetaItems[count - 1].Key, key(0));
    EXPECT_FALSE(f.MetaItems[0].Unique);
    size_t unique = 0;
    for (const auto& m : f.MetaItems) unique += m->Unique;
    // One item short of the count: just the first is marked, as its key returns at the end.
    EXPECT_EQ(unique, count - 1);
  }
  // 80 lies between the two growth rates: 100000 / 6000 is about 16.7 and its square about 278, so
  // linear loading has nearly five times to spare.
  EXPECT_LT(seconds[1], 80.0 * seconds[0]) << seconds[0] << " s for 6000 items, " << seconds[1] << " s for 100000";
}

// Covers the forms a udta item can take here: text with a length and a language in front, an empty
// text, a value with a zero byte inside, and a box without the 0xA9 mark, whose whole content is
// the value.
TEST(DecodeMetadata, UdtaItems) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    b.Box("udta", [](auto& u) {
      u.Box("\xA9" "nam", [](auto& x) { x.BE16(8).BE16(0x55C4).Chars("Holidays"); });  // 20 bytes
      // The type is split into two literals because a hex escape takes every hex digit that
      // follows: the c of "cmt" would become part of \xA9.
      u.Box("\xA9" "cmt", [](auto& x) { x.BE16(0).BE16(0); });                          // 12 bytes
      u.Box("\xA9" "des", [](auto& x) { x.BE16(3).BE16(0).Raw({'a', 0, 'b'}); });
      u.Box("XYZ1", [](auto& x) { x.Chars("plain"); });
    });
  })));
  TMP4File& f = t.File;
  ASSERT_EQ(f.UdtaItems.Count(), 4u);
  EXPECT_EQ(f.UdtaItems[0].Name, "\xC2\xA9nam");
  EXPECT_EQ(f.UdtaItems[0].Language, 0x55C4);
  EXPECT_EQ(StreamText(f.UdtaItems[0].Value), "Holidays");
  EXPECT_EQ(f.UdtaItems[0].Kind, 1u);
  // An item with an empty text is still listed, so the indexes of the ones after it do not shift.
  EXPECT_TRUE(f.UdtaItems[1].Value.Empty());
  // The zero byte between a and b makes the value something other than text: its Kind is 100,
  // where the plain texts have 1.
  EXPECT_EQ(f.UdtaItems[2].Kind, 100u);
  EXPECT_EQ(StreamText(f.UdtaItems[3].Value), "plain");
  EXPECT_EQ(f.UdtaItems[3].Kind, 1u);
}

// One ilst holds a named and a key-indexed item, and they go to different lists: the named one to
// UdtaMetaItems, the keyed one to MetaItems with UnderUdta set.
TEST(DecodeMetadata, ItemsUnderUdtaMeta) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    b.Box("udta", [](auto& u) {
      u.FullBox("meta", 0, 0, [](auto& m) {
        m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdir").Chars("appl").Zeros(8).BE8(0); });
        m.FullBox("keys", 0, 0, [](auto& k) { k.BE32(1); KeyEntry(k, "com.apple.quicktime.software"); });
        m.Box("ilst", [](auto& l) {
          IlstItem(l, "\xA9too", "Lavf59.27.100");
          // The length is given because a C string would end at the first zero byte and leave the
          // type empty.
          IlstItem(l, std::string("\0\0\0\1", 4), "17.1");
        });
      });
    });
  })));
  TMP4File& f = t.File;
  ASSERT_EQ(f.UdtaMetaItems.Count(), 1u);
  EXPECT_EQ(f.UdtaMetaItems[0].Key, "\xC2\xA9too");
  EXPECT_EQ(StreamText(f.UdtaMetaItems[0].Value), "Lavf59.27.100");
  EXPECT_EQ(f.UdtaMetaItems.HdlrType, "mdir");
  ASSERT_EQ(f.MetaItems.Count(), 1u);
  EXPECT_TRUE(f.MetaItems[0].UnderUdta);
  EXPECT_EQ(f.MetaItems[0].Key, "com.apple.quicktime.software");
  EXPECT_EQ(StreamText(f.MetaItems[0].Value), "17.1");
  // The meta box is a child of udta but must not be listed as a udta item too.
  EXPECT_TRUE(f.UdtaItems.Empty());
}

// Odd children of an ilst item are reported in the log but do not cost the item: the first has a
// child of type "date" instead of "data", the second a "name" box after its data.
TEST(DecodeMetadata, IlstItemLogLines) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    b.Box("meta", [](auto& m) {
      m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdir").Zeros(12).BE8(0); });
      m.Box("ilst", [](auto& l) {
        IlstItem(l, "\xA9nam", "x", 1, "date");
        l.Box("\xA9" "day", [](auto& i) {
          i.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("2021"); });
          i.Box("name", [](auto& d) { d.BE32(0); });
        });
      });
    });
  })));
  EXPECT_TRUE(t.Host.LogContains("Weird. ilst atom not of type data in file: " + t.File.FileName));
  EXPECT_TRUE(t.Host.LogContains("itif or name in MetaItemAtom? in file: " + t.File.FileName));
  EXPECT_EQ(t.File.MetaItems.Count(), 2u);  // both stay
}

// One Xtra entry with two values becomes two items that share the name.
TEST(DecodeMetadata, XtraBlockWithTwoValues) {
  auto xtra = [](TBoxBuilder& x) {
    const std::string name = "WM/EncodedBy";
    // The entry size counts itself, the name length, the name, the value count and the values: 4 +
    // 4 + 12 + 4 + 2 * 10 = 44.
    x.BE32(static_cast<uint32_t>(4 + 4 + name.size() + 4 + 2 * (6 + 4))).BE32(static_cast<uint32_t>(name.size())).Chars(name).BE32(2);
    // A value's size of 10 covers its own 4 bytes, 2 of type and 4 of content.
    x.BE32(10).BE16(8).Chars(std::string("ab\0\0", 4));
    x.BE32(10).BE16(8).Chars(std::string("cd\0\0", 4));
  };
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([&](auto& b) { b.Box("udta", [&](auto& u) { u.Box("Xtra", xtra); }); })));
  TMP4File& f = t.File;
  ASSERT_EQ(f.XtraItems.Count(), 2u);
  for (const auto& x : f.XtraItems) {
    EXPECT_EQ(x->Name, "WM/EncodedBy");
    EXPECT_EQ(x->ValueType, 8);
    EXPECT_EQ(x->Count, 0u);
  }
  // The zero bytes at the end of the content are kept; the length comes from the size field, not
  // from a terminator.
  EXPECT_EQ(StreamText(f.XtraItems[1].Value), std::string("cd\0\0", 4));
  EXPECT_TRUE(f.UdtaItems.Empty());
}

// Lengths and counts from the box are checked against the box: the first one
// that does not fit stops the box with one log line; nothing is taken from
// the missing bytes and nothing is allocated from the count.
TEST(DecodeMetadata, LengthsAndCountsAreBoundedByTheirBox) {
  // MetaItems is the sum of both item lists, so a case need not say which one its items land in.
  // The numbers are what was read before the bad field: "good" precedes the oversized item and is
  // kept.
  struct Case { const char* What; TBody Moov; size_t MetaItems, XtraItems; };
  const Case cases[] = {
      {"ilst data size past the item",
       [](auto& b) {
         b.Box("meta", [](auto& m) {
           m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdir").Zeros(12).BE8(0); });
           m.Box("ilst", [](auto& l) {
             IlstItem(l, "\xA9nam", "good");
             l.Box("\xA9" "ART", [](auto& i) { i.BE32(0x7FFFFFF0).Chars("data").BE32(1).BE32(0).Chars("tail"); });
           });
         });
       },
       1, 0},
      {"Xtra value count of four billion",
       [](auto& b) {
         b.Box("udta", [](auto& u) {
           // The one value that is present is read; the next of the claimed 0xFFFFFFFF finds no
           // bytes, which ends the loop.
           u.Box("Xtra", [](auto& x) { x.BE32(30).BE32(4).Chars("WM/A").BE32(0xFFFFFFFF).BE32(10).BE16(8).Chars(std::string("ab\0\0", 4)); });
         });
       },
       0, 1},
      {"Xtra name length past the box",
       [](auto& b) { b.Box("udta", [](auto& u) { u.Box("Xtra", [](auto& x) { x.BE32(20).BE32(0x10000000).Chars("WM/A"); }); }); },
       0, 0},
      {"Xtra value size below its header",
       [](auto& b) {
         // A value size of 2 is less than the 6 bytes of size and type, so subtracting the header
         // from it unchecked would wrap around to a huge length.
         b.Box("udta", [](auto& u) { u.Box("Xtra", [](auto& x) { x.BE32(20).BE32(4).Chars("WM/A").BE32(1).BE32(2).BE16(8); }); });
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie(c.Moov)));
    EXPECT_EQ(t.File.MetaItems.Count() + t.File.UdtaMetaItems.Count(), c.MetaItems);
    EXPECT_EQ(t.File.XtraItems.Count(), c.XtraItems);
    // At most one, not exactly one: the test rules out a line per missing value and leaves open
    // whether a case logs.
    EXPECT_LE(t.StopLines(), 1);
  }
}

// The order is not numeric. The cases show 23 beating 21, 21 beating 20, and 20 beating 22, so 22
// is used when nothing else is valid.
TEST(DecodeMetadata, ChooseGeotagTakesTheLastValidSourceInItsOrder) {
  struct Case { bool V20, V21, V22, V23; int Winner; };
  const Case cases[] = {{true, true, true, true, 23}, {true, true, true, false, 21}, {true, false, true, false, 20},
                        {false, false, true, false, 22}, {false, false, false, false, 0}};
  for (const Case& c : cases) {
    // No file is loaded: the slots are filled by hand through the pointers that Source returns, so
    // the choice is tested apart from the decoders.
    TMP4File f;
    const bool valid[] = {c.V20, c.V21, c.V22, c.V23};
    for (int s = 20; s <= 23; ++s) {
      TGeotag* g = f.GeotagTub.Source(s);
      g->Valid = valid[s - 20];
      g->Source = "source " + UIntToStr(static_cast<uint32_t>(s));
    }
    ChooseGeotag(f);
    SCOPED_TRACE(c.Winner);
    // A winner of 0 stands for no valid source, where the chosen location must stay invalid.
    if (c.Winner == 0) {
      EXPECT_FALSE(f.Geotag.Valid);
    } else {
      EXPECT_EQ(f.Geotag.Source, "source " + UIntToStr(static_cast<uint32_t>(c.Winner)));
    }
  }
}

}  // namespace
