// The four key lists of the metadata page, built from the metadata-key table
// (the window's hidden grid sgAvailableMetaItems), and the check of that
// table at start: a faulty row ends the program after an instruction file.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include "platform/AtomicWrite.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/metadata/MetadataKeyTableLogic.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

bool TMetadataPage::ValidateMetaKeyTable() {
  const std::string fault = MetaKeyTable::TableFault(FHost->MetadataKeyTable().ToTable());
  if (fault.empty()) return true;
  const QString folder = FHost->ConfigFolder();
  const QString story = folder + QStringLiteral("errorstory.txt");
  const std::string text = MetaKeyTable::ErrorStoryText(MetaKeyTable::ErrorStoryLines(folder.toStdString(), fault));
  const bool written = !folder.isEmpty() && AtomicWriteFile(story.toStdString(), text);
  if (!written) FHost->DebugLog("Could not write " + story.toStdString());
  const bool opened = written && FHost->OpenInTextEditor(story);
  // The user is told why the program ends, then it ends.
  Dialogs::InfoDialog(
      window(), Text(MetaKeyTable::FaultDialogText(fault, story.toStdString(), written, opened)), false);
  FHost->EndProgram();
  return false;
}

void TMetadataPage::BuildMetaKeyCombos() {
  QComboBox* combos[] = {cboxMeta2Items, cboxMeta1Items, cboxUdtaItems, cboxXtraItems};
  for (QComboBox* c : combos) c->clear();
  if (!ValidateMetaKeyTable()) return;
  const TStringGrid& table = FHost->MetadataKeyTable();
  if (table.RowCount() < 2) return;
  const MetaKeyTable::TKeyLists lists =
      MetaKeyTable::BuildKeyLists(table.ToTable(), optcbUseExtendedTagList->isChecked());
  for (size_t l = 0; l < lists.size(); ++l) {
    QComboBox* combo = combos[l];
    for (const auto& entry : lists[l]) {
      combo->addItem(Text(entry.Caption));
      const int i = combo->count() - 1;
      combo->setItemData(i, entry.Type, kTypeRole);
      combo->setItemData(i, entry.Extended, kExtendedRole);
      combo->setItemData(i, entry.Row, kRowRole);
    }
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(QString::number(combo->count()) + QStringLiteral(" items."));
  }
}

void TMetadataPage::optcbUseExtendedTagListClick() {
  for (QComboBox* c : {cboxMeta2Items, cboxMeta1Items, cboxUdtaItems, cboxXtraItems}) c->clear();
  QCoreApplication::processEvents();
  BuildMetaKeyCombos();
}
