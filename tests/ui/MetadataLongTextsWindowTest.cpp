// The metadata tab with the very long texts a damaged or hostile file can
// carry (a value or a key of megabytes): the lists are drawn as quickly as
// with short ones, and the items keep their whole texts.
#include <QElapsedTimer>

#include <string>
#include <vector>

#include "MetadataFixtures.h"
#include "ui/metadata/MetadataPage.h"

// A text item of the \moov\meta list whose value, and one whose key, is a
// few megabytes long: a paint of the list, as the window system asks for
// one at every expose, hover or scroll, takes far less than a second (a
// paint that laid out the whole text took seconds each).
TEST_F(MetadataTabTest, ListsWithMegabyteTextsPaintQuickly) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  ASSERT_NE(file, nullptr);
  std::string longText;
  for (int i = 0; i < 800000; ++i) longText += "word ";
  struct TItem {
    std::string Key, Value;
  };
  const TItem items[] = {{"com.apple.quicktime.description", longText}, {longText, "short"}};
  for (const TItem& it : items) {
    TMetaData& m = file->MetaItemsEdited.Add();
    m.Key = it.Key;
    m.Namespace = "mdta";
    m.DataType = 1;
    m.Index = uint32_t(file->MetaItemsEdited.Count() - 1);
    m.Value = TMemoryStream(std::vector<uint8_t>(it.Value.begin(), it.Value.end()));
  }
  Form->MetadataPage()->FillMetadataTab();
  TStringGrid* grid = Child<TStringGrid>("sgMD_Meta2");
  ASSERT_EQ(grid->RowCount(), 3);
  grid->setColumnWidth(2, 400);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 3; ++i) grid->viewport()->repaint();
  EXPECT_LT(clock.elapsed(), 750) << "three paints of the list";
  // The cells, and so the editor and the write-back, keep the whole texts.
  EXPECT_EQ(grid->CellText(2, 1), longText);
  EXPECT_EQ(grid->CellText(1, 2), longText);
}
