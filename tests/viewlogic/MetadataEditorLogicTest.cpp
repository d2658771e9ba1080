// The metadata editor's rules without widgets: location notes, planned
// additions, editable rows, adding, writing texts and deleting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/metadata/MetadataEditorLogic.h"

namespace {

using namespace MetaEditor;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const TMemoryStream& s) { return {s.Vector().begin(), s.Vector().end()}; }

// Each number is cut to seven characters, so 52.37 becomes "52.3700". The plus signs are fixed, so
// lat and lon must not be negative.
TGeotag Location(double lat, double lon, int32_t origin) {
  TGeotag g = TextToGeotag("+" + std::to_string(lat).substr(0, 7) + "+" + std::to_string(lon).substr(0, 7) + "/");
  g.Origin = origin;
  return g;
}

}  // namespace

TEST(MetadataEditorLogic, LocationChangeNotes) {
  // The flags stand in the order in which TLocationFacts is filled below. Origin picks the name
  // after "from": 0 is udta, 2 NCTG, 3 Manual edit, 4 JPG-Exif; 9 has no name, so that note ends
  // after the blank.
  struct TCase {
    bool H, O, D, V, C;
    int32_t Origin;
    std::string Note;
  };
  const TCase cases[] = {
      {true, true, false, true, true, 3, "Replaced from Manual edit"},
      {true, true, false, true, false, 2, ""},
      {true, true, true, true, false, 2, "Replaced from NCTG, decimals changed."},
      {true, false, true, true, false, 1, "Will replace meta, withdecimals changed."},
      {true, false, false, true, true, 1, ""},
      {false, true, false, true, false, 0, "Added from udta"},
      {false, true, true, true, true, 4, "Added from JPG-Exif, decimals changed."},
      {false, false, false, true, true, 1, ""},
      {true, true, false, false, true, 3, "!! WILL BE DELETED !!"},
      {true, false, false, false, false, 1, "!! WILL BE DELETED !!"},
      {false, true, false, false, true, 3, "!! Not here, but Geotag DELETED elsewhere!!"},
      {false, true, false, false, false, 0, ""},
      {false, true, false, true, true, 9, "Added from "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Note);
    // The values are matched by position, and swapped flags would still compile, so this order
    // must follow the fields of TLocationFacts.
    TLocationFacts f{c.H, c.O, c.D, c.V, c.C, c.Origin};
    EXPECT_EQ(LocationChangeNote(f, lkMeta), c.Note);
  }
}

TEST(MetadataEditorLogic, PlannedAdditions) {
  {
    // A file without changes gives one row with a single cell, not an empty table.
    TMP4File none;
    EXPECT_EQ(PlannedMeta2Additions(none), TPlannedRows{{"NO FURTHER ADDITIONS"}});
    EXPECT_EQ(PlannedUdtaAdditions(none), TPlannedRows{{"NO FURTHER ADDITIONS"}});
    EXPECT_EQ(PlannedExifAdditions(none), TPlannedRows{{"NO FURTHER ADDITIONS"}});
  }
  {
    // A new time and a location typed by hand, the file without a location of its own.
    TMP4File f;
    // The changed flags decide what is planned; a new value alone adds no row, as the last block
    // shows for the place.
    f.TimeChanged = true;
    f.NewTime.Value = 44259.5;  // 2021-03-04 12:00:00
    f.Geotag = TextToGeotag("+48.85837+002.29448/");
    f.Geotag.Origin = 3;
    f.GeotagChanged = true;
    // The expected text comes from the parsed location, since the planned rows show it as
    // GeotagToISO6709 writes it and not as typed.
    const std::string iso = GeotagToISO6709(f.Geotag, false);
    EXPECT_EQ(PlannedMeta2Additions(f),
              (TPlannedRows{{"com.apple.quicktime.creationdate", "2021-03-04 12:00:00"},
                            {"com.apple.quicktime.location.ISO6709", iso, "Added from Manual edit"}}));
    // The new time gets no row in udta; only the place is listed there.
    EXPECT_EQ(PlannedUdtaAdditions(f), (TPlannedRows{{"\xC2\xA9xyz", iso, "Added from Manual edit"}}));
    EXPECT_EQ(PlannedExifAdditions(f), (TPlannedRows{{"new time", "2021-03-04 12:00:00"},
                                                     {"xyz", iso, "Added from Manual edit"}}));
  }
  {
    // A cleared location: the file's own meta location will go.
    TMP4File f;
    *f.GeotagTub.Source(kPlaceAppleIso6709) = Location(52.37, 4.89, 1);
    // An empty location together with GeotagChanged means deletion. Origin is set afterwards
    // because this assignment replaces the whole location.
    f.Geotag = TGeotag{};
    f.Geotag.Origin = 3;
    f.GeotagChanged = true;
    const auto rows = PlannedMeta2Additions(f);
    // Stops the test here if the row is missing, as the next lines index into it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "com.apple.quicktime.location.ISO6709");
    EXPECT_EQ(rows[0][2], "!! WILL BE DELETED !!");
    // Udta holds no location itself, but the meta location goes, so its row reports a deletion
    // elsewhere.
    EXPECT_EQ(PlannedUdtaAdditions(f)[0][2], "!! Not here, but Geotag DELETED elsewhere!!");
  }
  {
    // The write options: what the copy will not get is not promised.
    TMP4File f;
    f.TimeChanged = true;
    f.NewTime.Value = 44259.5;
    f.Geotag = TextToGeotag("+48.85837+002.29448/");
    f.Geotag.Origin = 3;
    f.GeotagChanged = true;
    const std::string iso = GeotagToISO6709(f.Geotag, false);
    const TPlannedRows none{{"NO FURTHER ADDITIONS"}};
    const TPlannedRows place{{"com.apple.quicktime.location.ISO6709", iso, "Added from Manual edit"}};
    const TPlannedRows xyz{{"\xC2\xA9xyz", iso, "Added from Manual edit"}};
    // Each set turns on one option, so a missing row can be traced to that option alone. Leaving
    // out one box must not touch the plan of the other.
    TWriteOptions noTime, noMeta, noUdta, noMetaPlace;
    noTime.DontWriteTimeAnyWhere = true;
    noMeta.DontWriteMETABox = true;
    noUdta.DontWriteUDTABox = true;
    noMetaPlace.METARemoveLocationIfPresent = true;
    EXPECT_EQ(PlannedMeta2Additions(f, noTime), place);
    EXPECT_EQ(PlannedUdtaAdditions(f, noTime), xyz);
    EXPECT_EQ(PlannedMeta2Additions(f, noMeta), none);
    EXPECT_EQ(PlannedUdtaAdditions(f, noMeta), xyz);
    EXPECT_EQ(PlannedUdtaAdditions(f, noUdta), none);
    // Removing the meta location drops the place row and keeps the creation date.
    EXPECT_EQ(PlannedMeta2Additions(f, noMetaPlace),
              (TPlannedRows{{"com.apple.quicktime.creationdate", "2021-03-04 12:00:00"}}));
    // A place the user did not change is not written: no row for it.
    f.GeotagChanged = false;
    // The location is still in the file object, but with its flag off and the time suppressed
    // nothing is left to plan.
    EXPECT_EQ(PlannedMeta2Additions(f, noTime), none);
    // No option is set here and the time is still changed, yet udta stays at the placeholder
    // because a time adds no row to it.
    EXPECT_EQ(PlannedUdtaAdditions(f), none);
  }
}

TEST(MetadataEditorLogic, EditableRows) {
  struct TCase {
    TSection Section;
    std::string Type, Key;
    bool Editable;
  };
  // A row can be edited when it holds text, type 1 or, in Xtra, type 8, and its key is not a date
  // or place key. Those keys are locked in the other sections as well: the udta place key is
  // refused in Xtra. The literal before "day" is split because d and a would be read as further
  // hex digits.
  const TCase cases[] = {
      {secMeta2, "1", "com.apple.quicktime.title", true},
      {secMeta2, "1", "com.apple.quicktime.creationdate", false},
      {secMeta2, "1", "com.apple.quicktime.location.ISO6709", false},
      {secMeta2, "1", "com.apple.quicktime.Creationdate", true},  // exact comparison
      {secMeta2, "21", "com.apple.quicktime.title", false},
      {secMeta1, "1", "com.apple.quicktime.creationdate", false},
      {secMeta1, "1", "\xC2\xA9nam", true},
      {secUdta, "1", "\xC2\xA9nam", true},
      {secUdta, "1", "\xC2\xA9xyz", false},
      {secUdta, "1", "\xC2\xA9" "day", false},
      {secUdta, "100", "\xC2\xA9nam", false},
      {secXtra, "8", "WM/SubTitle", true},
      {secXtra, "1", "WM/SubTitle", false},
      {secXtra, "8", "\xC2\xA9xyz", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key + " " + c.Type);
    EXPECT_EQ(IsEditableRow(c.Section, c.Type, c.Key), c.Editable);
  }
}

TEST(MetadataEditorLogic, AddingItems) {
  TMP4File f;
  // The fields are the key, its type, the extended mark and the default text, which becomes the
  // value of the new item.
  const TKeyToAdd title{"com.apple.quicktime.title", 1, 0, "**Default**  com.apple.quicktime.title"};
  ASSERT_EQ(AddItem(f, secMeta2, title, true, false), TAddResult::Added);
  ASSERT_EQ(f.MetaItemsEdited.Count(), 1u);
  const TMetaData& m = f.MetaItemsEdited[0];
  EXPECT_EQ(m.Index, 0u);
  EXPECT_EQ(m.Namespace, "mdta");
  EXPECT_EQ(m.DataType, 1u);
  EXPECT_TRUE(m.Unique);
  EXPECT_FALSE(m.UnderUdta);
  EXPECT_EQ(Text(m.Value), "**Default**  com.apple.quicktime.title");
  // Force does not override the check for an existing key: the call reports Duplicate and the list
  // keeps its one item.
  EXPECT_EQ(AddItem(f, secMeta2, title, true, false), TAddResult::Duplicate);
  EXPECT_EQ(f.MetaItemsEdited.Count(), 1u);
  // The list as read stays untouched.
  EXPECT_EQ(f.MetaItems.Count(), 0u);

  // The new index is one above the highest.
  f.UdtaMetaItemsEdited.Add().Index = 7;
  // The highest index is 7, so the new item gets 8 although it is only the second in the list. An
  // empty default text gives an empty value.
  ASSERT_EQ(AddItem(f, secMeta1, {"\xC2\xA9nam", 1, 0, ""}, false, false), TAddResult::Added);
  EXPECT_EQ(f.UdtaMetaItemsEdited[1].Index, 8u);
  EXPECT_EQ(f.UdtaMetaItemsEdited[1].Namespace, "mdir");
  EXPECT_TRUE(f.UdtaMetaItemsEdited[1].Value.Empty());

  // Extended keys are skipped without force, except in the \moov\meta list.
  EXPECT_EQ(AddItem(f, secUdta, {"\xC2\xA9mak", 1, 1, "x"}, false, false), TAddResult::SkippedExtended);
  EXPECT_EQ(AddItem(f, secMeta2, {"com.apple.quicktime.artist", 1, 1, ""}, false, false), TAddResult::Added);
  // The same key was skipped above and left nothing behind, so with force it is now added as the
  // first udta item.
  EXPECT_EQ(AddItem(f, secUdta, {"\xC2\xA9mak", 1, 1, "Maker"}, true, false), TAddResult::Added);
  EXPECT_EQ(f.UdtaItemsEdited[0].Kind, 1u);
  EXPECT_EQ(Text(f.UdtaItemsEdited[0].Value), "Maker");

  // Xtra values are UTF-16 little-endian with a zero terminator.
  ASSERT_EQ(AddItem(f, secXtra, {"WM/SubTitle", 8, 0, "\xC3\xA9t"}, false, false), TAddResult::Added);
  EXPECT_EQ(f.XtraItemsEdited[0].ValueType, 8u);
  // The two UTF-8 bytes of the accented letter become the single unit E9 00; with the t and the
  // terminator that makes six bytes.
  EXPECT_EQ(f.XtraItemsEdited[0].Value.Vector(), (std::vector<uint8_t>{0xE9, 0, 't', 0, 0, 0}));
}

TEST(MetadataEditorLogic, WritingTextsAndDeletingWithRenumbering) {
  TMP4File f;
  for (int i = 0; i < 5; ++i) {
    TXtraData& x = f.XtraItemsEdited.Add();
    x.Name = "k" + std::to_string(i);
    x.ValueType = 8;
    // Index starts equal to the position, so the renumbering after the deletion can be seen.
    x.Index = uint32_t(i);
  }
  EXPECT_TRUE(WriteItemText(f, secXtra, 2, "abc"));
  EXPECT_EQ(f.XtraItemsEdited[2].Value.Vector(), (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  // A write to an item that does not exist returns false.
  EXPECT_FALSE(WriteItemText(f, secXtra, 9, "abc"));
  // Both numbers refer to the list before the deletion. Taken one after the other from the front,
  // removing 1 would move k4 to place 3, and k4 would go instead of k3.
  DeleteItems(f, secXtra, {1, 3});
  ASSERT_EQ(f.XtraItemsEdited.Count(), 3u);
  const char* names[] = {"k0", "k2", "k4"};
  // The remaining items keep their order and are numbered from 0 without gaps.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.XtraItemsEdited[i].Index, i);
    EXPECT_EQ(f.XtraItemsEdited[i].Name, names[i]);
  }
  TMetaData& m = f.MetaItemsEdited.Add();
  m.Value = TMemoryStream(Bytes("a much longer old text"));
  // The new text is shorter than the old one, so this also shows that no tail of the old value
  // remains. Reading through m proves that the item in the list itself was changed.
  EXPECT_TRUE(WriteItemText(f, secMeta2, 0, "new"));
  EXPECT_EQ(Text(m.Value), "new");
}
