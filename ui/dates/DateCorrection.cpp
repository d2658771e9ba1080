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

#include <functional>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/dates/DatesPage.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

namespace {

// The picker holds a plain wall time: a day count shown as it is, with no
// zone rules applied (the edit keeps its date-times in UTC).
QDateTime DayCountToPicker(double value) {
  // Rounding comes before the cast because a day count is a binary fraction: 999.9999 ms would
  // otherwise be cut to 999 and the picker would stand a second too early.
  const auto ms = static_cast<qint64>(RoundHalfAway(DayCountToUnixSeconds(value) * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
double PickerToDayCount(const QDateTime& t) {
  return UnixSecondsToDayCount(static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0);
}

// The offset edit takes Up/Down and the number pad's +/- as steps.
class TOffsetKeys : public QObject {
 public:
  // The parent owns the filter object, so it needs no delete of its own.
  TOffsetKeys(QObject* parent, std::function<void(int)> step) : QObject(parent), FStep(std::move(step)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Plus || key == Qt::Key_Minus) {
      FStep(key);
      // True swallows the key, so the line edit never handles a step key itself; every other event
      // goes on to it.
      return true;
    }
    return false;
  }

 private:
  std::function<void(int)> FStep;
};

}  // namespace

// Start values are set before the signals are connected, so filling the controls does not run
// DateOrOffsetChange and compute a shift against a reference that is not there yet.
void TDatesPage::ConnectDateCorrection() {
  dtPicker->setTimeSpec(Qt::UTC);
  dtPicker->setDateTime(DayCountToPicker(EncodeDate(2000, 1, 1)));
  edtZoneOffset->setReadOnly(true);
  // The "tag" property is the offset's real value in hundredths of an hour, and the text beside it
  // is only its display. Both must start at the same offset.
  edtZoneOffset->setProperty("tag", 0);
  edtZoneOffset->setText(QStringLiteral("+00:00"));
  edtZoneOffset->installEventFilter(new TOffsetKeys(this, [this](int key) { StepOffset(key); }));
  connect(dtPicker, &QDateTimeEdit::dateTimeChanged, this, [this] { DateOrOffsetChange(); });
  connect(edtZoneOffset, &QLineEdit::textChanged, this, [this] { DateOrOffsetChange(); });
  connect(btnZeroDeltaT, &QToolButton::clicked, this, &TDatesPage::ZeroShift);
  connect(btnRowAsReference, &QToolButton::clicked, this, &TDatesPage::UseSelectedRowAsReference);
  // The clicked signal comes from the user only; a setChecked call does not raise it, so
  // ToggleAutoZero can set the box back without calling itself.
  connect(cbAutoZeroOnNewReference, &QCheckBox::clicked, this,
          [this] { ToggleAutoZero(QApplication::keyboardModifiers() & Qt::ControlModifier); });
  WriteDeltaTLabels();
}

// The time is looked up at each call, so a changed FRootTimeSource takes effect at once, while
// FReferenceTime is a copy that SetReferenceFile must renew.
TVideoTime TDatesPage::RootTimeOf(const TMP4File& file) const { return file.TimeTub.GetTime(FRootTimeSource); }

void TDatesPage::FollowTimeSourceHeader(TCheckBoxHeader* header, const TStringGrid* mainGrid) {
  FTimeSourceHeader = header;
  FMainGrid = mainGrid;
  if (header) connect(header, &TCheckBoxHeader::Changed, this, &TDatesPage::OnMainCheckBoxHeaderChange);
}

// Without a header the answer is -1, which PickRootSource treats as no check, so the previous root
// source stays.
int TDatesPage::CheckedTimeSource() const { return FTimeSourceHeader ? FTimeSourceHeader->GetCheckedIndex() : -1; }

void TDatesPage::CheckTimeSource(int column) {
  if (FTimeSourceHeader) FTimeSourceHeader->SetChecked(column);
}

// The titles are in column order, hidden or not, so a list index can be used directly as a column
// number.
QStringList TDatesPage::MainGridTitles() const {
  QStringList titles;
  if (FMainGrid)
    for (int c = 0; c < FMainGrid->ColCount(); ++c) titles << FMainGrid->Cells(c, 0);
  return titles;
}

// A change of root source alters every file's root time, so the reference, the picker and the new
// times are all worked out again, and the grid is refreshed last from the results.
void TDatesPage::OnMainCheckBoxHeaderChange() {
  const int checked = CheckedTimeSource();
  FRootTimeSource = DateCorrection::PickRootSource(checked, FRootTimeSource);
  // With root 5 and a check on column 4, which holds no time source, PickRootSource answers 5 and
  // the check goes back to column 5.
  if (checked != FRootTimeSource) CheckTimeSource(FRootTimeSource);
  lblRootTimeSource->setText(QLatin1Char('[') + MainGridTitles().value(FRootTimeSource) + QLatin1Char(']'));
  // The shift is zeroed first, so that the picker never shows the old shift
  // under a zero label and a zero shift picks the reference afresh.
  const bool zero = cbAutoZeroOnNewReference->isChecked();
  if (zero) ZeroDeltaT();
  // A zero shift lets the reference be chosen again. With a shift in place the same file stays the
  // reference and only its time is read anew from the new root source.
  if (FDeltaT.Delta == 0.0 && FDeltaT.ZoneOffset == 0.0)
    ChooseReferenceFile();
  else
    SetReferenceFile(FReferenceFileID);
  ShowReferenceInPicker();
  ApplyDeltaTToAllFiles(zero);
  FHost->RefreshCurrentTab();
}

// The given column is the fallback root: a time-source column still checked in the header wins
// over it in PickRootSource.
void TDatesPage::RestartAtRootSource(int column) {
  FRootTimeSource = column;
  OnMainCheckBoxHeaderChange();
}

void TDatesPage::OnReferenceRemoved() {
  // As at a new root source: a shift to be zeroed goes first, so that the
  // picker shows the new reference's own time under the zero shift.
  const bool zero = cbAutoZeroOnNewReference->isChecked();
  if (zero) ZeroDeltaT();
  ChooseReferenceFile();
  ApplyDeltaTToAllFiles(zero);
}

// Root times 0, 45000.5 and 45001 give index 1, the first file with a time. An empty list returns
// early, because the index would then be -1 and must not reach the subscript.
void TDatesPage::ChooseReferenceFile() {
  const TMP4List* files = FHost->LoadedFiles();
  if (!files || files->Empty()) return;
  std::vector<double> values;
  for (const auto& f : *files) values.push_back(RootTimeOf(*f).Value);
  const int index = DateCorrection::ChooseReferenceIndex(values);
  SetReferenceFile((*files)[static_cast<size_t>(index)].FileID);
  ShowReferenceInPicker();
}

// An id of -1 or one that is not in the list leaves the previous reference as it was. The picker
// and the new times are not touched here; callers bring them up to date.
void TDatesPage::SetReferenceFile(int32_t id) {
  const TMP4List* files = FHost->LoadedFiles();
  if (id == -1 || !files) return;
  const TMP4File* f = files->FindByID(id);
  if (!f) return;
  const TVideoTime t = RootTimeOf(*f);
  // The record is cleared and only three fields are taken over, so the label text is made from the
  // time and its offset alone.
  FReferenceTime = {};
  FReferenceTime.Value = t.Value;
  FReferenceTime.ZoneOffset = t.ZoneOffset;
  FReferenceTime.HasOffset = t.HasOffset;
  FReferenceFileID = id;
  lblRefTime->setText(Text(VideoTimeToText(FReferenceTime, true, false)));
}

void TDatesPage::UseSelectedRowAsReference() {
  // Without a file row under the cursor there is no new reference, and the
  // shift is not zeroed for one.
  const TMP4List* files = FHost->LoadedFiles();
  const int32_t id = sgDates->CurrentRowID();
  if (!files || !files->FindByID(id)) return;
  SetReferenceFile(id);
  // Even a kept shift is applied again, since NewTimeOf treats it as an absolute time when the new
  // reference has no time of its own.
  ApplyDeltaTToAllFiles(cbAutoZeroOnNewReference->isChecked());
  FHost->RefreshCurrentTab();
  ShowReferenceInPicker();
}

void TDatesPage::ShowReferenceInPicker() {
  // The grid's cursor stays on the current file (the arrows and Delete work
  // from the file the window shows); the red frame marks the reference.
  const TMP4List* files = FHost->LoadedFiles();
  const TMP4File* f = files ? files->FindByID(FReferenceFileID) : nullptr;
  if (!f) return;
  TVideoTime t = RootTimeOf(*f);
  // The picker shows the desired time, which is the reference's own time plus the current shift in
  // both time and offset.
  t.Value += FDeltaT.Delta;
  t.ZoneOffset += FDeltaT.ZoneOffset;
  // Detached, because the picker holds whole milliseconds and the tag whole hundredths: reading
  // them back would replace the shift with a slightly different one.
  SetPickerAndOffset(t, true);
}

void TDatesPage::SetPickerAndOffset(const TVideoTime& time, bool detach) {
  const double h = ReadOffsetHours();
  // The picker shows local time, so the offset is taken off to compare in UTC: 12:00 at +02:00 is
  // 10:00.
  const double utc = PickerToDayCount(dtPicker->dateTime()) - h / 24.0;
  if (time.Value == utc && time.ZoneOffset == h) return;
  // A blocker made with a null pointer does nothing, so without detach both edits report their
  // change. The first report may still see the old offset; the one from SetOffsetEdit sees both
  // new values.
  const QSignalBlocker blockPicker(detach ? dtPicker : nullptr);
  const QSignalBlocker blockOffset(detach ? edtZoneOffset : nullptr);
  dtPicker->setDateTime(DayCountToPicker(time.Value + time.ZoneOffset / 24.0));
  SetOffsetEdit(time.ZoneOffset);
  dtPicker->update();
}

void TDatesPage::DateOrOffsetChange() {
  const double h = ReadOffsetHours();
  const std::string label = FDeltaT.Label;
  // For a reference of 10:00 UTC at +02:00, a picker left at 12:00 with the offset stepped to
  // +03:00 gives 12 - 3 - 10, a shift of -1 hour, and an offset change of +1 hour. The local time
  // stays and the UTC time moves.
  FDeltaT = DateCorrection::ShiftFromPicker(PickerToDayCount(dtPicker->dateTime()), h, FReferenceTime);
  // ShiftFromPicker returns a new record, so the label has to be carried over.
  FDeltaT.Label = label;
  WriteDeltaTLabels();
  ApplyDeltaTToAllFiles(false);
  FHost->RefreshCurrentTab();
}

void TDatesPage::WriteDeltaTLabels() {
  lblShift->setText(Text(DateCorrection::ShiftText(FDeltaT)));
  lblOffsetChange->setText(Text(DateCorrection::OffsetChangeText(FDeltaT.ZoneOffset)));
}

void TDatesPage::ApplyDeltaTToAllFiles(bool zero) {
  // Zero needs its own path: NewTimeOf with a zero shift would still mark a file that has a root
  // time as changed.
  if (zero) {
    ZeroDeltaT();
    return;
  }
  TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  for (const auto& f : *files) {
    bool changed = false;
    // Starting from the file's present new time keeps the fields that NewTimeOf does not write.
    TVideoTime t = f->NewTime;
    DateCorrection::NewTimeOf(RootTimeOf(*f), FReferenceTime, FDeltaT, changed, t);
    f->TimeChanged = changed;
    f->NewTime = changed ? t : TVideoTime{};
  }
}

// Clears the shift and the files' new times but not the picker; a caller that wants the picker to
// follow calls ShowReferenceInPicker afterwards.
void TDatesPage::ZeroDeltaT() {
  FDeltaT.Delta = 0.0;
  FDeltaT.ZoneOffset = 0.0;
  WriteDeltaTLabels();
  TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  for (const auto& f : *files) {
    f->TimeChanged = false;
    f->NewTime = {};
  }
}

void TDatesPage::ZeroShift() {
  ApplyDeltaTToAllFiles(true);
  FHost->RefreshCurrentTab();
  ShowReferenceInPicker();
}

double TDatesPage::ReadOffsetHours() const {
  // The tag is read and not the text: 550 gives 5.5 hours, shown as "+05:30".
  return DateCorrection::TagToOffset(edtZoneOffset->property("tag").toInt());
}

void TDatesPage::SetOffsetEdit(double hours) {
  // The tag must be set before the text, because textChanged runs DateOrOffsetChange, which reads
  // the offset from the tag.
  edtZoneOffset->setProperty("tag", DateCorrection::OffsetToTag(hours));
  const QString text = Text(DateCorrection::OffsetEditText(hours));
  // Setting an equal text raises no signal. One hundredth of an hour is 36 seconds, so two
  // different tags can share one hh:mm text.
  if (edtZoneOffset->text() == text)
    emit edtZoneOffset->textChanged(text);  // the value changed though the text did not
  else
    edtZoneOffset->setText(text);
}

void TDatesPage::StepOffset(int key) {
  const double h = ReadOffsetHours();
  const bool up = key == Qt::Key_Up || key == Qt::Key_Plus;
  const bool down = key == Qt::Key_Down || key == Qt::Key_Minus;
  if (!up && !down) return;
  const double next = DateCorrection::StepOffset(h, FHost->ViewOptions().OffsetStepMinutes, up);
  // At +14:00 a further step up is held at 14 hours and gives tag 1400 again, so no change is
  // reported. With a 15-minute step, 5.5 hours becomes 5.75 and the tag goes from 550 to 575.
  if (DateCorrection::OffsetToTag(next) != DateCorrection::OffsetToTag(h)) SetOffsetEdit(next);
}

void TDatesPage::ToggleAutoZero(bool ctrlHeld) {
  // The box has already changed when clicked arrives, so a plain click is turned back here and
  // only Ctrl+click switches the setting. The yellow gradient shows that a new reference keeps the
  // shift.
  if (!ctrlHeld) {
    const QSignalBlocker block(cbAutoZeroOnNewReference);
    cbAutoZeroOnNewReference->setChecked(!cbAutoZeroOnNewReference->isChecked());
  }
  if (cbAutoZeroOnNewReference->isChecked())
    pnlAutoZeroOnNewReference->SetColor(palette().color(QPalette::Window));
  else
    pnlAutoZeroOnNewReference->SetGradient(palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
}

int TDatesPage::FindRootSourceByCaption(const QString& caption) const {
  // The match is exact and the first one counts; an unknown caption gives -1.
  return static_cast<int>(MainGridTitles().indexOf(caption));
}

void TDatesPage::UpdateDateRangeWarning() {
  const TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  bool outside = false;
  for (const auto& f : *files) outside = outside || DateCorrection::OutsideBoxRange(f->NewTime.Value);
  // One file is enough to turn the panel red, and the property carries the same answer without the
  // colour.
  pnlDateRangeWarning->SetColor(outside ? QColor(Qt::red) : palette().color(QPalette::Dark));
  pnlDateRangeWarning->setProperty("warning", outside);
  pnlDateRangeWarning->setToolTip(outside ? QStringLiteral("At least one file  outside date range ~1904-2040")
                                        : QString());
}
