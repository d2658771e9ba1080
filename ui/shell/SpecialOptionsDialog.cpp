/*
 * Keeps a single set of check boxes that lives on a page of the window and is lent to a modal
 * dialog on demand. The constructor builds the panel in its home layout and fills it once;
 * ShowModal moves that same panel into the dialog and afterwards back to its old place. Because
 * the boxes themselves travel, their states need no copying, and a tick made in the dialog stands
 * however the dialog is closed.
 */
#include "ui/shell/SpecialOptionsDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>
#include <initializer_list>

#include "ui/shell/Dialogs.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"

TSpecialOptionsDialog::TSpecialOptionsDialog(QWidget* home, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("cySpecialOptionsModal"));
  setWindowTitle(QStringLiteral("Special Options"));
  // ShowModal adds the panel to this layout, so the dialog must have it before it is first shown.
  VBox(this, 4, 4);
  NEW_CONTROL(FPanel, "pnlSpecialOptions", TPanel, home);
  if (auto* box = qobject_cast<QBoxLayout*>(home->layout())) box->insertWidget(0, FPanel);
  BuildOptions();
}

void TSpecialOptionsDialog::BuildOptions() {
  QWidget* parent = FPanel;
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(4, 4, 4, 4);
  // The first string of each pair becomes the box's object name, by which the option look-up finds
  // it, so changing it cuts that link; the second is only the caption.
  auto group = [parent](const char* name, const QString& title, std::initializer_list<std::pair<const char*, const char*>> boxes) {
    auto* g = Named(new QGroupBox(title, parent), name);
    auto* v = VBox(g, 4, 2);
    for (const auto& [boxName, caption] : boxes) v->addWidget(Named(new QCheckBox(QString::fromUtf8(caption), g), boxName));
    return g;
  };
  grid->addWidget(group("grpGeneral", QStringLiteral("General"),
                        {{"optcbOverWriteExistingFiles", "Overwrite existing files"},
                         {"optcbDontShowProcessFinishedDialog", "Don't show process finished dialog."},
                         {"optcbAutoOpenProcessedFiles", "Open processed files"},
                         {"optcbRemoveSourceFiles", "Also remove sources (not from disk)"}}),
                  0, 0);
  grid->addWidget(group("grpHeaders", QStringLiteral("For MVHD, TKHD and MDHD:"),
                        {{"optcbWriteZeroInMVHDAndOtherHeaders", "Write Zero in MVHD and other headers"},
                         {"optcbDontChangeMvhdTkhdMdHd", "Don't change anything in these headers"}}),
                  0, 1);
  grid->addWidget(group("grpUdta", QStringLiteral("For UDTA:"),
                        {{"optcbDontWriteUDTABox", "Don't write a UDTA box"},
                         {"optcbUDTARemoveLocationIfPresent", "Remove location data if present"},
                         {"optcbDontWriteMETA1BoxInsideUDTA", "Don't write a META1 box inside UDTA"},
                         {"optcbDontWriteXtraBoxInsideUDTA", "Don't write an Xtra box inside UDTA"}}),
                  0, 2);
  grid->addWidget(group("grpMeta", QStringLiteral("For META:"),
                        {{"optcbDontWriteMETABox", "Don't write a META box"},
                         {"optcbMETARemoveLocationIfPresent", "Remove location data if present"}}),
                  1, 0);
  grid->addWidget(group("grpFileSystem", QStringLiteral("For File System times:"),
                        {{"optcbDontChangeFileSystemTime", "Don't change Filesystem time"}}),
                  1, 1);
  grid->addWidget(group("grpTimeOverall", QStringLiteral("Time overall:"),
                        {{"optcbDontWriteTimeAnyWhere", "Dont't write time anywhere, only system filetime change"}}),
                  1, 2);
}

void TSpecialOptionsDialog::ShowModal() {
  // Home and position are read first, because adding the panel to the dialog's layout gives it a
  // new parent and takes it out of the old layout.
  QWidget* home = FPanel->parentWidget();
  QLayout* homeLayout = home ? home->layout() : nullptr;
  const int at = homeLayout ? homeLayout->indexOf(FPanel) : -1;
  layout()->addWidget(FPanel);
  FPanel->show();
  Dialogs::ExecModal(*this);
  // An index of -1, from a panel that was not in the layout, becomes 0 and puts it first.
  if (auto* box = qobject_cast<QBoxLayout*>(homeLayout)) {
    FPanel->setParent(home);
    box->insertWidget(std::max(0, at), FPanel);
  }
}
