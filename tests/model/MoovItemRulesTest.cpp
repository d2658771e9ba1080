// The rules of the metadata items a video copy gets (MoovItemRules), as a
// table, and the moov builder following them: the built box, read back by
// our reader, states a key or item exactly when the rules say so.
#include <gtest/gtest.h>

#include <string>

#include "WriterTestUtil.h"
#include "model/CopyOrder.h"
#include "model/MP4Writing_Main.h"
#include "model/VideoTime.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

// One row of the table. Rows are filled in by position, so a field added or moved here shifts the
// meaning of the values in every row.
struct TRulesCase {
  const char* Name;
  // Time and Place say what the user changed. Place without PlaceValid is a place that was
  // cleared: no location is written, and the old one goes.
  bool Time, Place, PlaceValid;
  TWriteOptions Options;
  // Expected: creation-date key, location key, ©xyz item, ©day rewritten, ©day dropped, header times, zero.
  bool CreationDateKey, LocationKey, UdtaLocation, DayRewritten, DayDropped, HeaderTimes, ZeroHeaderTimes;
};

// Sets one option on top of the defaults, so a row names only what differs. It takes a plain
// function pointer, which a lambda converts to only if it captures nothing.
TWriteOptions With(void (*set)(TWriteOptions&)) {
  TWriteOptions o;
  set(o);
  return o;
}

// Two rows are easy to misread. In "noTimeAnywhere" the header times are still written, but as
// zero, and the old ©day is dropped. In "noUdtaBox" ©day is neither rewritten nor dropped, because
// there is no box to hold it.
const TRulesCase kCases[] = {
    {"nothingAsked", false, false, false, {}, false, false, false, false, false, false, false},
    {"time", true, false, false, {}, true, false, false, true, false, true, false},
    {"place", false, true, true, {}, false, true, true, false, false, false, false},
    {"placeCleared", false, true, false, {}, false, false, false, false, false, false, false},
    {"timeAndPlace", true, true, true, {}, true, true, true, true, false, true, false},
    {"noTimeAnywhere", true, true, true, With([](TWriteOptions& o) { o.DontWriteTimeAnyWhere = true; }),
     false, true, true, false, true, true, true},
    {"noMetaBox", true, true, true, With([](TWriteOptions& o) { o.DontWriteMETABox = true; }),
     false, false, true, true, false, true, false},
    {"noUdtaBox", true, true, true, With([](TWriteOptions& o) { o.DontWriteUDTABox = true; }),
     true, true, false, false, false, true, false},
    {"metaLocationRemoved", true, true, true,
     With([](TWriteOptions& o) { o.METARemoveLocationIfPresent = true; }), true, false, true, true, false, true,
     false},
    {"zeroHeaders", true, false, false, With([](TWriteOptions& o) { o.WriteZeroInMVHDAndOtherHeaders = true; }),
     true, false, false, true, false, true, true},
    {"headersKept", true, false, false, With([](TWriteOptions& o) { o.DontChangeMvhdTkhdMdHd = true; }),
     true, false, false, true, false, false, false},
};

TEST(MoovItemRules, Table) {
  for (const TRulesCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TMoovItemRules r = MoovItemRules(c.Time, c.Place, c.PlaceValid, c.Options);
    EXPECT_EQ(r.CreationDateKey, c.CreationDateKey);
    EXPECT_EQ(r.LocationKey, c.LocationKey);
    EXPECT_EQ(r.UdtaLocation, c.UdtaLocation);
    EXPECT_EQ(r.UdtaDayRewritten, c.DayRewritten);
    EXPECT_EQ(r.UdtaDayDropped, c.DayDropped);
    EXPECT_EQ(r.HeaderTimes, c.HeaderTimes);
    // ZeroHeaderTimes has a meaning only while HeaderTimes is set, so the two are compared
    // together.
    EXPECT_EQ(r.HeaderTimes && r.ZeroHeaderTimes, c.ZeroHeaderTimes);
  }
}

// Builds a udta text item: the text's length in two bytes, another two-byte field, then the text
// with no closing zero. The name holds © as the single byte A9.
Bytes UdtaText(const std::string& ansiName, const std::string& text) {
  Bytes p;
  BE(p, text.size(), 2);
  BE(p, 0x55C4, 2);
  Chars(p, text);
  return Box(ansiName, p);
}

TEST(MoovItemRules, TheBuilderFollowsThem) {
  TTempDir dir;
  // The literal is split because a hex escape takes in all hex digits that follow, and the d and a
  // of "day" are such digits. The old time and place differ from the new ones, so kept and
  // rewritten items can be told apart.
  const Bytes udta = Box("udta", Cat({UdtaText("\xA9" "day", "2001-01-01T00:00:00Z"),
                                      UdtaText("\xA9" "xyz", "+10.0000+020.0000/")}));
  WriteFile(dir / "src.mp4", SyntheticVideo(64, Box("moov", Cat({Mvhd(0, 3600), Trak(1, 3600), udta}))));
  TFakeHost host;
  TScopedHost scope(host);
  for (const TRulesCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TMP4File f;
    ASSERT_TRUE(f.LoadFile(dir / "src.mp4"));
    f.NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
    f.NewTime.ZoneOffset = 1.0;
    f.NewTime.HasOffset = true;
    f.TimeChanged = c.Time;
    f.Geotag = TGeotag();
    f.Geotag.Valid = c.PlaceValid;
    // The coordinates are filled in even when the place is not valid, so a builder that overlooked
    // Valid would write them and fail the comparison.
    f.Geotag.Lat = 48.8584;
    f.Geotag.Lon = 2.2945;
    f.Geotag.LatDecimals = f.Geotag.LonDecimals = 4;
    f.GeotagChanged = c.Place;
    const std::string time = VideoTimeToISO8601(f.NewTime), place = GeotagToISO6709(f.Geotag, false);
    TMemoryStream moov;
    BuildNewMoov(TakeCopyOrder(f), c.Options, moov);
    // The reader needs no media data to list the items, so an ftyp box and the built moov are
    // enough.
    WriteFile(dir / "built.mp4", Cat({Ftyp(), Bytes(moov.Vector())}));
    TMP4File b;
    ASSERT_TRUE(b.LoadFile(dir / "built.mp4"));
    auto meta = [&](const std::string& key) -> std::string {
      for (const auto& m : b.MetaItems)
        if (m->Key == key) return std::string(m->Value.Vector().begin(), m->Value.Vector().end());
      // Text that no item holds, so a missing item is told apart from an empty one.
      return "(none)";
    };
    auto udtaItem = [&](const std::string& name) -> std::string {
      for (const auto& u : b.UdtaItems)
        if (u->Name == name) return std::string(u->Value.Vector().begin(), u->Value.Vector().end());
      return "(none)";
    };
    EXPECT_EQ(meta("com.apple.quicktime.creationdate"), c.CreationDateKey ? time : "(none)");
    EXPECT_EQ(meta("com.apple.quicktime.location.ISO6709"), c.LocationKey ? place : "(none)");
    const bool udtaBuilt = !c.Options.DontWriteUDTABox;
    // The new place if the rules ask for it; nothing if no udta box is built or the place was
    // cleared; otherwise the source's own text. The case "time", which leaves the place alone,
    // keeps +10.0000+020.0000/.
    EXPECT_EQ(udtaItem("\u00A9xyz"), c.UdtaLocation ? place : !udtaBuilt || c.Place ? "(none)" : "+10.0000+020.0000/");
    // Likewise for ©day: in the case "place" it is neither rewritten nor dropped, so the text from
    // 2001 has to survive.
    EXPECT_EQ(udtaItem("\u00A9day"), c.DayRewritten ? time
                                     : c.DayDropped || !udtaBuilt ? "(none)"
                                                                  : "2001-01-01T00:00:00Z");
  }
}

}  // namespace
