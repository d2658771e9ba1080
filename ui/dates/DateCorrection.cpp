// The date correction of the dates page: the root source picked in the
// time-source header, the reference file, the desired local time and zone
// offset, the one shift that follows from them and each file's new time.
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// The picker holds a plain wall time: a day count shown as it is, with no
// zone rules applied (the edit keeps its date-times in UTC).
QDateTime DayCountToPicker(double value) {
  const auto ms = static_cast<qint64>(RoundHalfAway(DayCountToUnixSeconds(value) * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
double PickerToDayCount(const QDateTime& t) {
  return UnixSecondsToDayCount(static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0);
}

// The offset edit takes Up/Down and the number pad's +/- as steps.
class TOffsetKeys : public QObject {
 public:
  explicit TOffsetKeys(TForm1* form) : QObject(form), FForm(form) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Plus || key == Qt::Key_Minus) {
      FForm->edtSpinTimeZoneKeyDown(key);
      return true;
    }
    return false;
  }

 private:
  TForm1* FForm;
};

}  // namespace

void TForm1::ConnectDateCorrection() {
  dtPicker->setTimeSpec(Qt::UTC);
  dtPicker->setDateTime(DayCountToPicker(EncodeDate(2000, 1, 1)));
  edtSpinTimeZone->setReadOnly(true);
  edtSpinTimeZone->setProperty("tag", 0);
  edtSpinTimeZone->setText(QStringLiteral("+00:00"));
  edtSpinTimeZone->installEventFilter(new TOffsetKeys(this));
  connect(dtPicker, &QDateTimeEdit::dateTimeChanged, this, [this] { DateOrOffsetChange(); });
  connect(edtSpinTimeZone, &QLineEdit::textChanged, this, [this] { DateOrOffsetChange(); });
  if (FTimeSourceHeader)
    connect(FTimeSourceHeader, &TCheckBoxHeader::Changed, this, [this] { OnMainCheckBoxHeaderChange(); });
  connect(btnZeroDeltaT, &QToolButton::clicked, this, &TForm1::btnZeroDeltaTClick);
  connect(btnRowxAsReferenceTime, &QToolButton::clicked, this, &TForm1::btnRowxAsReferenceTimeClick);
  connect(cbAutZeroRootTime, &QCheckBox::clicked, this,
          [this] { cbAutZeroRootTimeClick(QApplication::keyboardModifiers() & Qt::ControlModifier); });
  WriteDeltaTLabels();
}

TVideoTime TForm1::RootTimeOf(const TMP4File& file) const { return file.TimeTub.GetTime(FRootTimeSource); }

void TForm1::OnMainCheckBoxHeaderChange() {
  const int checked = FTimeSourceHeader ? FTimeSourceHeader->GetCheckedIndex() : -1;
  FRootTimeSource = DateCorrection::PickRootSource(checked, FRootTimeSource);
  if (FTimeSourceHeader && checked != FRootTimeSource) FTimeSourceHeader->SetChecked(FRootTimeSource);
  lblRootTimeSource->setText(QLatin1Char('[') + sgMain->Cells(FRootTimeSource, 0) + QLatin1Char(']'));
  // The shift is zeroed first, so that the picker never shows the old shift
  // under a zero label and a zero shift picks the reference afresh.
  const bool zero = cbAutZeroRootTime->isChecked();
  if (zero) ZeroDeltaT();
  if (FDeltaT.Delta == 0.0 && FDeltaT.ZoneOffset == 0.0)
    ChooseReferenceFile();
  else
    SetReferenceFile(FReferenceFileID);
  ShowReferenceInPicker();
  ApplyDeltaTToAllFiles(zero);
  if (!FHoldRefresh) RefreshCurrentTab();
}

void TForm1::ChooseReferenceFile() {
  if (!FFileList || FFileList->Empty()) return;
  std::vector<double> values;
  for (const auto& f : *FFileList) values.push_back(RootTimeOf(*f).Value);
  const int index = DateCorrection::ChooseReferenceIndex(values);
  SetReferenceFile((*FFileList)[static_cast<size_t>(index)].FileID);
  ShowReferenceInPicker();
}

void TForm1::SetReferenceFile(int32_t id) {
  if (id == -1 || !FFileList) return;
  const TMP4File* f = FindFileByID(id);
  if (!f) return;
  const TVideoTime t = RootTimeOf(*f);
  FReferenceTime = {};
  FReferenceTime.Value = t.Value;
  FReferenceTime.ZoneOffset = t.ZoneOffset;
  FReferenceTime.HasOffset = t.HasOffset;
  FReferenceFileID = id;
  lblRefTime->setText(QString::fromStdString(VideoTimeToText(FReferenceTime, true, false)));
}

void TForm1::UseSelectedRowAsReference() {
  SetReferenceFile(GetSelectedRowFileID(sgDates));
  ApplyDeltaTToAllFiles(cbAutZeroRootTime->isChecked());
  RefreshCurrentTab();
  ShowReferenceInPicker();
}

void TForm1::btnRowxAsReferenceTimeClick() { UseSelectedRowAsReference(); }

void TForm1::ShowReferenceInPicker() {
  const int row = FindGridRowByID(sgDates, FReferenceFileID);
  if (row >= 1) sgDates->setCurrentCell(row - 1, std::max(0, sgDates->currentColumn()));
  const TMP4File* f = FindFileByID(FReferenceFileID);
  if (!f) return;
  TVideoTime t = RootTimeOf(*f);
  t.Value += FDeltaT.Delta;
  t.ZoneOffset += FDeltaT.ZoneOffset;
  SetPickerAndOffset(t, true);
}

void TForm1::SetPickerAndOffset(const TVideoTime& time, bool detach) {
  const double h = ReadOffsetHours();
  const double utc = PickerToDayCount(dtPicker->dateTime()) - h / 24.0;
  if (time.Value == utc && time.ZoneOffset == h) return;
  const QSignalBlocker blockPicker(detach ? dtPicker : nullptr);
  const QSignalBlocker blockOffset(detach ? edtSpinTimeZone : nullptr);
  dtPicker->setDateTime(DayCountToPicker(time.Value + time.ZoneOffset / 24.0));
  SetOffsetEdit(time.ZoneOffset);
  dtPicker->update();
}

void TForm1::DateOrOffsetChange() {
  const double h = ReadOffsetHours();
  const std::string label = FDeltaT.Label;
  FDeltaT = DateCorrection::ShiftFromPicker(PickerToDayCount(dtPicker->dateTime()), h, FReferenceTime);
  FDeltaT.Label = label;
  WriteDeltaTLabels();
  ApplyDeltaTToAllFiles(false);
  RefreshCurrentTab();
}

void TForm1::WriteDeltaTLabels() {
  lblDeltaT->setText(QString::fromStdString(DeltaTRecordToText(FDeltaT, false, true)));
  lblDeltaTOffset->setText(QString::fromStdString(DateCorrection::OffsetChangeText(FDeltaT.ZoneOffset)));
}

void TForm1::ApplyDeltaTToAllFiles(bool zero) {
  if (zero) {
    ZeroDeltaT();
    return;
  }
  if (!FFileList) return;
  for (const auto& f : *FFileList) {
    bool changed = false;
    TVideoTime t = f->NewTime;
    DateCorrection::NewTimeOf(RootTimeOf(*f), FReferenceTime, FDeltaT, changed, t);
    f->TimeChanged = changed;
    f->NewTime = changed ? t : TVideoTime{};
  }
}

void TForm1::ZeroDeltaT() {
  FDeltaT.Delta = 0.0;
  FDeltaT.ZoneOffset = 0.0;
  WriteDeltaTLabels();
  if (!FFileList) return;
  for (const auto& f : *FFileList) {
    f->TimeChanged = false;
    f->NewTime = {};
  }
}

void TForm1::btnZeroDeltaTClick() {
  ApplyDeltaTToAllFiles(true);
  RefreshCurrentTab();
  ShowReferenceInPicker();
}

double TForm1::ReadOffsetHours() const {
  return DateCorrection::TagToOffset(edtSpinTimeZone->property("tag").toInt());
}

void TForm1::SetOffsetEdit(double hours) {
  edtSpinTimeZone->setProperty("tag", DateCorrection::OffsetToTag(hours));
  const QString text = QString::fromStdString(DateCorrection::OffsetEditText(hours));
  if (edtSpinTimeZone->text() == text)
    emit edtSpinTimeZone->textChanged(text);  // the value changed though the text did not
  else
    edtSpinTimeZone->setText(text);
}

void TForm1::edtSpinTimeZoneKeyDown(int key) {
  const double h = ReadOffsetHours();
  const bool up = key == Qt::Key_Up || key == Qt::Key_Plus;
  const bool down = key == Qt::Key_Down || key == Qt::Key_Minus;
  if (!up && !down) return;
  const double next = DateCorrection::StepOffset(h, FOffsetStepMinutes, up);
  if (DateCorrection::OffsetToTag(next) != DateCorrection::OffsetToTag(h)) SetOffsetEdit(next);
}

void TForm1::cbAutZeroRootTimeClick(bool ctrlHeld) {
  if (!ctrlHeld) {
    const QSignalBlocker block(cbAutZeroRootTime);
    cbAutZeroRootTime->setChecked(!cbAutZeroRootTime->isChecked());
  }
  if (cbAutZeroRootTime->isChecked())
    pnlAutZeroRootTime->SetColor(palette().color(QPalette::Window));
  else
    pnlAutZeroRootTime->SetGradient(palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
}

int TForm1::FindRootSourceByCaption(const QString& caption) const {
  for (int c = 0; c < sgMain->ColCount(); ++c)
    if (sgMain->Cells(c, 0) == caption) return c;
  return -1;
}

void TForm1::UpdateDateRangeWarning() {
  if (!FFileList) return;
  bool outside = false;
  for (const auto& f : *FFileList) outside = outside || DateCorrection::OutsideBoxRange(f->NewTime.Value);
  pnlWarningDateMax->SetColor(outside ? QColor(Qt::red) : palette().color(QPalette::Dark));
  pnlWarningDateMax->setProperty("warning", outside);
  pnlWarningDateMax->setToolTip(outside ? QStringLiteral("At least one file  outside date range ~1904-2040")
                                        : QString());
}
