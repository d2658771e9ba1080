// Boxes with a 64-bit size header below the movie's udta: a copy keeps the
// value of every item it was not asked to change, whatever header form the
// item's box uses.
#include "WriterTestUtil.h"
#include "model/CopyOrder.h"

namespace {

using namespace writertest;

// A box with a 16-byte header (size field 1, then the 64-bit size).
Bytes LargeBox(const std::string& type, const Bytes& payload) {
  Bytes b;
  BE(b, 1, 4);
  Chars(b, type);
  BE(b, 16 + payload.size(), 8);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// A QuickTime text item payload: length, language, text.
Bytes TextPayload(const std::string& text) {
  Bytes b;
  BE(b, text.size(), 2);
  BE(b, 0x15C7, 2);  // "eng"
  Chars(b, text);
  return b;
}

// An ilst data box of UTF-8 text.
Bytes TextData(const std::string& text) {
  Bytes p;
  BE(p, 1, 4);  // UTF-8
  BE(p, 0, 4);  // locale
  Chars(p, text);
  return Box("data", p);
}

Bytes MdirHdlrBox() {
  Bytes p;
  BE(p, 0, 4);
  BE(p, 0, 4);
  Chars(p, "mdir");
  Chars(p, "appl");
  p.resize(p.size() + 8, 0);
  p.push_back(0);
  return Box("hdlr", p);
}

std::string ItemText(const TMP4File& f, const std::string& name) {
  for (const auto& u : f.UdtaItems)
    if (u->Name == name) return std::string(u->Value.Vector().begin(), u->Value.Vector().end());
  return "(missing)";
}

std::string UdtaMetaText(const TMP4File& f, const std::string& key) {
  for (const auto& m : f.UdtaMetaItems)
    if (m->Key == key) return std::string(m->Value.Vector().begin(), m->Value.Vector().end());
  return "(missing)";
}

std::string ExiftoolTag(const std::string& file, const std::string& tag) {
  std::string out = Shell("exiftool -q -q -s3 -" + tag + " " + Quote(file));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The bytes after the mdat of SyntheticVideo's file: its moov, or what
// stands in its place in a copy (the old moov renamed "free", then the new).
Bytes AfterMdat(const Bytes& file) {
  const size_t mdat = Ftyp().size();
  const size_t end = mdat + (size_t(file[mdat]) << 24 | size_t(file[mdat + 1]) << 16 | size_t(file[mdat + 2]) << 8 | file[mdat + 3]);
  return Bytes(file.begin() + long(end), file.end());
}

class LargeSizeItemCopyTest : public ::testing::Test {
 protected:
  // Writes the source, copies it with a new time (or with nothing asked)
  // and returns whether the write run reported the copy as good.
  bool WriteAndCopy(const Bytes& udta, bool newTime) {
    WriteFile(source_, SyntheticVideo(3000, Box("moov", Cat({Mvhd(0, 3600), Trak(1, 3600), udta}))));
    auto f = LoadVideo(source_);
    if (!f) return false;
    f->DestName = copy_;
    if (newTime) {
      f->NewTime.Value = Utc(2022, 7, 8, 9, 10, 11);
      f->NewTime.HasOffset = true;
      f->TimeChanged = true;
    }
    return CopyVideo(*f);
  }

  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
  std::string source_ = dir_ / "large.mov", copy_ = dir_ / "copy.mov";
};

TEST_F(LargeSizeItemCopyTest, UdtaTextItemInA64BitBoxKeepsItsText) {
  const std::string text = "Kept through the copy";
  const Bytes udta = Box("udta", Cat({LargeBox("\xA9" "cmt", TextPayload(text)), Box("\xA9" "nam", TextPayload("Name"))}));
  for (bool newTime : {false, true}) {
    SCOPED_TRACE(newTime ? "new time" : "nothing asked");
    source_ = dir_ / (newTime ? "t.mov" : "n.mov");
    const bool ok = WriteAndCopy(udta, newTime);
    ASSERT_EQ(ExiftoolTag(source_, "UserData:Comment"), text);  // the source as a stranger reads it
    if (!ok) continue;  // a refused copy loses nothing
    EXPECT_EQ(ExiftoolTag(copy_, "UserData:Comment"), text);
    auto back = LoadVideo(copy_);
    ASSERT_TRUE(back);
    EXPECT_EQ(ItemText(*back, "\u00A9cmt"), text);
    EXPECT_EQ(ItemText(*back, "\u00A9nam"), "Name");
    if (!newTime) {
      // Nothing asked: the new moov holds the udta as the source has it.
      const Bytes moov = AfterMdat(ReadFile(source_)), tail = AfterMdat(ReadFile(copy_));
      ASSERT_EQ(tail.size(), 2 * moov.size());
      EXPECT_TRUE(std::equal(moov.begin(), moov.end(), tail.begin() + long(moov.size())));
    }
  }
}

TEST_F(LargeSizeItemCopyTest, IlstItemInA64BitBoxKeepsItsValue) {
  const std::string text = "Kept through the copy";
  Bytes metaPayload;
  BE(metaPayload, 0, 4);  // version and flags
  metaPayload = Cat({metaPayload, MdirHdlrBox(),
                     Box("ilst", Cat({LargeBox("\xA9" "cmt", TextData(text)), Box("\xA9" "nam", TextData("Name"))}))});
  const Bytes udta = Box("udta", Box("meta", metaPayload));
  for (bool newTime : {false, true}) {
    SCOPED_TRACE(newTime ? "new time" : "nothing asked");
    source_ = dir_ / (newTime ? "t.mp4" : "n.mp4");
    const bool ok = WriteAndCopy(udta, newTime);
    ASSERT_EQ(ExiftoolTag(source_, "ItemList:Comment"), text);
    if (!ok) continue;
    EXPECT_EQ(ExiftoolTag(copy_, "ItemList:Comment"), text);
    auto back = LoadVideo(copy_);
    ASSERT_TRUE(back);
    EXPECT_EQ(UdtaMetaText(*back, "\u00A9cmt"), text);
    EXPECT_EQ(UdtaMetaText(*back, "\u00A9nam"), "Name");
  }
}

TEST_F(LargeSizeItemCopyTest, XtraBoxWithA64BitSizeKeepsItsValues) {
  // One Xtra record: its size, name length, name, value count, then per
  // value its size, type (8: UTF-16LE text) and bytes.
  const std::string name = "WM/Publisher";
  const Bytes value = {'P', 0, 'u', 0, 'b', 0, 0, 0};
  Bytes record;
  BE(record, 4 + 4 + name.size() + 4 + 4 + 2 + value.size(), 4);
  BE(record, name.size(), 4);
  Chars(record, name);
  BE(record, 1, 4);
  BE(record, 6 + value.size(), 4);
  BE(record, 8, 2);
  record.insert(record.end(), value.begin(), value.end());
  const Bytes udta = Box("udta", Cat({Box("\xA9" "nam", TextPayload("Name")), LargeBox("Xtra", record)}));
  for (bool newTime : {false, true}) {
    SCOPED_TRACE(newTime ? "new time" : "nothing asked");
    source_ = dir_ / (newTime ? "xt.mp4" : "xn.mp4");
    const bool ok = WriteAndCopy(udta, newTime);
    ASSERT_EQ(ExiftoolTag(source_, "Microsoft:Publisher"), "Pub");  // the source as a stranger reads it
    if (!ok) continue;  // a refused copy loses nothing
    EXPECT_EQ(ExiftoolTag(copy_, "Microsoft:Publisher"), "Pub");
    auto back = LoadVideo(copy_);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->XtraItems.Count(), 1u);
    EXPECT_EQ(back->XtraItems[0].Name, name);
    EXPECT_EQ(back->XtraItems[0].Value.Vector(), value);
  }
}

}  // namespace
