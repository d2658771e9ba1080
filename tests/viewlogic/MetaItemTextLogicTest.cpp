// The value texts of the metadata items, as the metadata page and the box
// inspector show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/MetaItemTextLogic.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(MetaItemTextLogic, ValueTexts) {
  TMetaData text;
  text.DataType = 1;
  text.Value = TMemoryStream(Bytes("Title \xE9"));  // bytes as they stand
  EXPECT_EQ(MetaItemValueText(&text, false), "Title \xE9");
  TMetaData binary;
  binary.DataType = 21;
  std::vector<uint8_t> forty(40);
  for (size_t i = 0; i < forty.size(); ++i) forty[i] = uint8_t(i);
  binary.Value = TMemoryStream(forty);
  EXPECT_EQ(MetaItemValueText(&binary, true),
            "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D..(capped at30)");
  TMetaData shortBinary;
  shortBinary.DataType = 21;
  shortBinary.Value = TMemoryStream(Bytes(std::string("A\x01", 2)));
  EXPECT_EQ(MetaItemValueText(&shortBinary, false), "A\xE2\x9D\xB6");  // 1 as a glyph
  TUdtaData udta;
  udta.Kind = 1;
  udta.Value = TMemoryStream(Bytes("Udta title"));
  EXPECT_EQ(MetaItemValueText(&udta, false), "Udta title");
  udta.Kind = 100;
  EXPECT_EQ(MetaItemValueText(&udta, true), "55647461207469746C65");
  // A ©-text read with a Macintosh language code is in Mac OS Roman, one with
  // a packed ISO 639 code in UTF-8; a text typed here is UTF-8. The item keeps
  // its bytes.
  struct Case { uint16_t Language; const char* Bytes; bool Read; const char* Shown; };
  const Case texts[] = {
      {0, "\x8Clbum", true, "\xC3\xA5lbum"},
      {0x3FF, "caf\x8E", true, "caf\xC3\xA9"},
      {0x400, "\xC3\xA5lbum", true, "\xC3\xA5lbum"},
      {0x55C4, "\xC3\xA5lbum", true, "\xC3\xA5lbum"},  // "und"
      {0, "\xC3\xA5lbum", false, "\xC3\xA5lbum"},       // typed in the editor
  };
  for (const Case& c : texts) {
    TUdtaData t;
    t.Kind = 1;
    t.Language = c.Language;
    t.Value = TMemoryStream(Bytes(c.Bytes));
    if (c.Read) {
      const std::string text = c.Bytes;
      std::string box = std::string(1, '\0') + '\0' + '\0' + char(12 + text.size()) + "\xA9" "alb";
      box += std::string(1, '\0') + char(text.size()) + char(c.Language >> 8) + char(c.Language & 0xFF) + text;
      t.SourceBytes = Bytes(box);
    }
    EXPECT_EQ(MetaItemValueText(&t, false), c.Shown) << c.Language;
    EXPECT_EQ(t.Value.Vector(), Bytes(c.Bytes));
  }
  TXtraData xtra;
  xtra.ValueType = 8;
  xtra.Value = TMemoryStream({'a', 0, 'b', 0, 0, 0, 'c', 0});  // up to the first zero unit
  EXPECT_EQ(MetaItemValueText(&xtra, false), "ab");
  xtra.ValueType = 72;
  xtra.Value = TMemoryStream(std::vector<uint8_t>{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA,
                                                  0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
  EXPECT_EQ(MetaItemValueText(&xtra, false), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  xtra.Value = TMemoryStream(std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(MetaItemValueText(&xtra, false), "");
  xtra.ValueType = 19;
  EXPECT_EQ(MetaItemValueText(&xtra, true), "010203");
  EXPECT_EQ(MetaItemValueText(static_cast<const TMetaData*>(nullptr), false), "");
  EXPECT_EQ(MetaItemValueText(static_cast<const TXtraData*>(nullptr), false), "");
}
