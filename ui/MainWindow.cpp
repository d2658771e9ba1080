// The main window's construction, and its options by control name.
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include "model/MediaFile.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/WindowHost.h"
#include "ui/dates/DatesPage.h"
#include "ui/shell/DataTables.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(const QString& configFolder, QWidget* parent)
    : QMainWindow(parent), FConfigFolderGiven(configFolder) {
  if (!Form1) Form1 = this;
  FHost = std::make_unique<TWindowHost>(*this);
  SetModelHost(FHost.get());
  BuildControls();
  FormCreate();
  SetupFileGrids();
  ConnectFileList();
  FDatesPage->ConnectHandlers();
  FDatesPage->FollowTimeSourceHeader(FTimeSourceHeader, sgMain);
}

TForm1::~TForm1() {
  FormDestroy();
  if (&ModelHost() == FHost.get()) SetModelHost(nullptr);
  // ~QWidget would hide and delete the child widgets after this object's own
  // part is gone; the hide, focus and resize events and the signals they set
  // off (a grid header's geometry, a scroll bar's value) would then reach the
  // handlers of an object that no longer exists. The connections to this
  // object and its event filter are cut, and the widgets go while it is whole.
  for (QObject* child : findChildren<QObject*>()) {
    QObject::disconnect(child, nullptr, this, nullptr);
    child->removeEventFilter(this);
  }
  while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  for (QObject* child : children()) removeEventFilter(child);  // the filters this object holds on itself
  if (Form1 == this) Form1 = nullptr;
}

std::string TForm1::NikonTagName(const std::string& family, const std::string& number) {
  return FDataTables ? FDataTables->NikonTagName(family, number) : number;
}

bool TForm1::Option(std::string_view controlName) {
  const QString name = QString::fromUtf8(controlName.data(), static_cast<qsizetype>(controlName.size()));
  for (const auto& [key, control] : FOptionControls) {
    if (key != name) continue;
    if (auto* box = qobject_cast<QCheckBox*>(control)) return box->isChecked();
    if (auto* action = qobject_cast<QAction*>(control)) return action->isChecked();
  }
  // A control added after the window was built.
  if (auto* box = findChild<QCheckBox*>(name)) return box->isChecked();
  if (auto* action = findChild<QAction*>(name)) return action->isCheckable() && action->isChecked();
  return false;
}

void TForm1::SetOption(std::string_view controlName, bool value) {
  const QString name = QString::fromUtf8(controlName.data(), static_cast<qsizetype>(controlName.size()));
  for (const auto& [key, control] : FOptionControls) {
    if (key != name) continue;
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(value);  // its handler runs
    if (auto* action = qobject_cast<QAction*>(control)) {
      const QSignalBlocker quiet(action);  // menu items set by code run no handler
      action->setChecked(value);
    }
  }
}

void TForm1::CollectOptionControls() {
  // The check boxes and check menu items whose state the model asks for by name.
  FOptionControls.clear();
  for (QCheckBox* box : findChildren<QCheckBox*>())
    if (!box->objectName().isEmpty()) FOptionControls.emplace_back(box->objectName(), box);
  for (QAction* action : findChildren<QAction*>())
    if (action->isCheckable() && !action->objectName().isEmpty())
      FOptionControls.emplace_back(action->objectName(), action);
}
