// The IPTC definition table, the IPTC tag classes and the store.
#include <gtest/gtest.h>

#include "exif/imgIptcData.h"
#include "platform/RuntimeText.h"

namespace {
// Checks the IPTC definition table, the text rules of the IPTC tag classes and how the store
// places tags. NewTag looks up a definition by record and dataset and lets TTag create the object
// of the fitting class, in big-endian order. The tests cast that object to the class they expect,
// so a wrong class shows up as a null pointer.
std::unique_ptr<TTag> NewTag(uint32_t record, uint32_t dataset) {
  const TTagDef* def = FindIptcTagDef(IptcTagID(record, dataset));
  EXPECT_NE(def, nullptr);
  return TTag::CreateWithByteOrder(*def, true);
}
}  // namespace

TEST(IptcDataTest, TableHoldsTheDefinitionsInOrder) {
  TIptcData data;
  const TTagDefList& defs = IptcTagDefs();
  // The count and the positions are fixed here, so adding or moving a definition means changing
  // these numbers.
  ASSERT_EQ(defs.Count(), 49);
  EXPECT_EQ(defs[0].Name, "CodedCharacterSet");
  EXPECT_EQ(defs[1].TagType, 3);
  // The low half of the ID holds record 2 and dataset 0x19 = 25; the high half is 0x83BB.
  EXPECT_EQ(defs[12].TagID, 0x83BB0219u);
  EXPECT_EQ(defs[48].Name, "LangID");
  EXPECT_EQ(defs[12].Group, tgIPTC);
}

TEST(IptcDataTest, KeywordsAddCutSplitAndJoin) {
  auto tag = NewTag(2, 25);
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(tag.get());
  ASSERT_NE(kw, nullptr);
  // A keyword is cut to 64 bytes when it is added, so six of the 70 are dropped.
  kw->AddString(std::string(70, 'k'));
  EXPECT_EQ(kw->GetAsString(), std::string(64, 'k'));
  kw->AddString("two");
  EXPECT_EQ(kw->GetAsString(), std::string(64, 'k') + ", two");
  // Setting the text replaces all values and splits at the separator, whereas AddString appends
  // one.
  kw->SetAsString("alpha, beta");
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"alpha", "beta"}));
  kw->SetAsString("alpha");
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"alpha"}));
  kw->SetAsString("");
  EXPECT_TRUE(kw->Values().empty());
}

TEST(IptcDataTest, AddTagReplacesAtTheOldIndex) {
  TIptcData data;
  data.AddTag(NewTag(2, 5));
  data.AddTag(NewTag(2, 90));
  // This tag has the ID of the first one. It takes over index 0 instead of being appended, so the
  // count stays 2.
  auto city = NewTag(2, 5);
  TTag* raw = city.get();
  EXPECT_EQ(data.AddTag(std::move(city)), 0);
  EXPECT_EQ(data.GetTagCount(), 2);
  EXPECT_EQ(data.GetTagByIndex(0), raw);
  EXPECT_EQ(data.AddTag(nullptr), -1);
}

TEST(IptcDataTest, UrgencyTakesOneDigitOrNothing) {
  auto tag = NewTag(2, 10);
  for (const char* ok : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""}) {
    SCOPED_TRACE(ok);
    EXPECT_NO_THROW(tag->SetAsString(ok));
  }
  // A refused text must leave the stored "5" untouched.
  tag->SetAsString("5");
  for (const char* bad : {"10", "a", "-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(tag->SetAsString(bad), EImgMeta);
    EXPECT_EQ(dynamic_cast<TIptcStringTag*>(tag.get())->StoredText(), "5");
  }
}

TEST(IptcDataTest, DatesAndTimes) {
  auto date = NewTag(2, 55);
  auto* d = dynamic_cast<TIptcDateTag*>(date.get());
  ASSERT_NE(d, nullptr);
  // A tag without a value reads as the zero date.
  EXPECT_EQ(d->GetAsString(), "1899-12-30");
  // FormatString controls how a text is parsed and shown; the stored form stays yyyymmdd either
  // way.
  d->FormatString = "yyyymmdd";
  d->SetAsString("20240229");
  EXPECT_EQ(d->StoredText(), "20240229");
  d->FormatString.clear();
  d->SetAsString("2024-02-29");
  EXPECT_EQ(d->StoredText(), "20240229");
  EXPECT_EQ(d->GetAsString(), "2024-02-29");
  auto time = NewTag(2, 60);
  auto* t = dynamic_cast<TIptcTimeTag*>(time.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetAsString(), "00:00:00");
  t->SetAsTime(EncodeTime(10, 15, 30, 0));
  // The stored form is HHMMSS followed by a zone offset of five characters, of which only the
  // length is checked.
  EXPECT_EQ(t->StoredText().size(), 11u);
  EXPECT_EQ(t->StoredText().substr(0, 6), "101530");
  EXPECT_EQ(t->GetAsString(), "10:15:30");
}
