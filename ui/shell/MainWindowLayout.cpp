// The frame of the main window: menu, top bar with the tab buttons, status
// bars, timers, the controls shared by the pages, the tutorial callouts, and
// the appearance steps (caption labels, splitters, font-size step, resize rules).
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/locations/LocationsPage.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/Preview.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/shell/MessageLine.h"
#include "ui/shell/MainMenu.h"

namespace {

QTimer* NewTimer(QObject* owner, QTimer*& member, const char* name, int interval) {
  member = Named(new QTimer(owner), name);
  member->setInterval(interval);
  return member;
}

// Runs a step once from the event loop after any move or resize of the
// widgets it watches.
class TLayoutFollower : public QObject {
 public:
  TLayoutFollower(QObject* owner, std::function<void()> step) : QObject(owner), FStep(std::move(step)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if ((t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show) && !FPending) {
      FPending = true;
      QTimer::singleShot(0, this, [this] {
        FPending = false;
        FStep();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FStep;
  bool FPending = false;
};

}  // namespace

#define NEW_TIMER(member, interval) NewTimer(this, member, #member, interval)

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  resize(1280, 800);
  BuildTimers();
  FMainMenu = new TMainMenu(this);
  setMenuBar(FMainMenu);

  auto* client = Named(new QWidget(this), "pnlClient");
  auto* v = VBox(client, 0, 0);
  BuildTopBar(client);
  v->addWidget(pnlTop);

  NEW_CONTROL(ShadowPagecontrol, "ShadowPagecontrol", TPageControl, client);
  ShadowPagecontrol->setDocumentMode(true);
  struct TPage { QWidget*& Member; const char* Name; const char* Caption; };
  TPage pages[] = {{TAB0_Dates, "TAB0_Dates", "Dates"},     {TAB1_Loc, "TAB1_Loc", "Location"},
                   {TAB2_Meta, "TAB2_Meta", "Meta"},         {TAB3_process, "TAB3_process", "Process"},
                   {TAB4_Atom, "TAB4_Atom", "Atoms"},        {TAB5_Viewer, "TAB5_Viewer", "Viewer"},
                   {TAB6_Stuff, "TAB6_Stuff", "Stuff"},      {TAB7_Stuff2, "TAB7_Stuff2", "Stuff2"},
                   {TabSheet1, "TabSheet1", "TabSheet1"}};
  for (auto& p : pages) {
    p.Member = Named(new QWidget(ShadowPagecontrol), p.Name);
    ShadowPagecontrol->addTab(p.Member, QString::fromLatin1(p.Caption));
  }
  v->addWidget(ShadowPagecontrol, 1);

  BuildSharedControls();
  BuildPageDates();
  BuildPageLocations();
  BuildPageMeta();
  BuildPageProcess();
  BuildPageAtoms();
  BuildPageViewer();
  SplitPreviewColumns();
  BuildPageParking();
  // The shared controls start on the dates page; the video window is parked.
  MoveInto(sgMain, pnlFileStringgridHOLDER0);
  MoveInto(FGeneralInfo, pnlGeneralInfoHolder0);
  MoveInto(FPreview->ControlBar(), pnlVideoControlsHolder0);
  ParkPreview();

  BuildStatusBars(client);
  setCentralWidget(client);
  BuildTutorialCallouts();
  BuildDebugLogWindow();
  BuildColumnViews();
  ConnectHandlers();
  CollectOptionControls();
}

TStringGrid* TForm1::NewGrid(const char* name, QWidget* parent) {
  auto* g = Named(new TStringGrid(parent), name);
  return g;
}

QSplitter* TForm1::NewPageSplitter(QWidget* page, const char* name, TPanel* left, QWidget* right) {
  auto* l = VBox(page, 0, 0);
  auto* s = Named(new QSplitter(Qt::Horizontal, page), name);
  s->addWidget(left);
  s->addWidget(right);
  s->setStretchFactor(0, 0);
  s->setStretchFactor(1, 1);
  // The left column as wide as the processing page allows at the first
  // size (1280 px): the other pages then show their grids whole.
  s->setSizes({310, 970});
  s->setChildrenCollapsible(false);
  l->addWidget(s);
  return s;
}

void TForm1::BuildTopBar(QWidget* parent) {
  NEW_CONTROL(pnlTop, "pnlTop", TPanel, parent);
  pnlTop->SetGradient(QColor(0xF4, 0xF6, 0xF8), QColor(0xD8, 0xDE, 0xE6));
  pnlTop->setFixedHeight(58);
  auto* h = HBox(pnlTop, 2, 2);

  NEW_CONTROL(pnlTopLeftFill, "pnlTopLeftFill", TPanel, pnlTop);
  pnlTopLeftFill->setFixedWidth(318);  // the left column's width + 8
  // The message line (built with the status bars) takes the bar's whole height.
  HBox(pnlTopLeftFill, 4, 4)->setContentsMargins(4, 1, 4, 1);
  h->addWidget(pnlTopLeftFill);

  struct TTab { QToolButton*& Member; const char* Name; const char* Caption; int Tag; QStyle::StandardPixmap Icon; };
  TTab tabs[] = {{TabButton0, "TabButton0", "Date", 0, QStyle::SP_FileDialogDetailedView},
                 {TabButton1, "TabButton1", "Location", 1, QStyle::SP_DriveNetIcon},
                 {TabButton2, "TabButton2", "Meta data", 2, QStyle::SP_FileDialogInfoView},
                 {TabButton3, "TabButton3", "Pre-Process", 3, QStyle::SP_DialogSaveButton},
                 {TabButton4, "TabButton4", "Atoms", 4, QStyle::SP_DirIcon},
                 {TabButton5, "TabButton5", "Viewer", 5, QStyle::SP_MediaPlay},
                 {TabButton6, "btnHiddenStuff1", "Stuff", 6, QStyle::SP_FileIcon},
                 {TabButton7, "btnHiddenStuff2", "Stuff2", 7, QStyle::SP_FileIcon}};
  for (auto& t : tabs) {
    t.Member = Named(new QToolButton(pnlTop), t.Name);
    SpeedButton(t.Member, QString::fromLatin1(t.Caption));
    t.Member->setIcon(style()->standardIcon(t.Icon));
    t.Member->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t.Member->setCheckable(true);
    t.Member->setProperty("tag", t.Tag);
    t.Member->setMinimumWidth(76);
    h->addWidget(t.Member);
  }
  h->addStretch(1);
  NEW_CONTROL(btnSpecialOptions, "SpeedButton9", QToolButton, pnlTop);
  SpeedButton(btnSpecialOptions, QStringLiteral("Special Options"));
  h->addWidget(btnSpecialOptions);
  auto* fontLabel = Named(new QLabel(QStringLiteral("Font size"), pnlTop), "lblFontSize");
  h->addWidget(fontLabel);
  NEW_CONTROL(spinFontSizeStep, "SpinEdit1", QSpinBox, pnlTop);
  spinFontSizeStep->setRange(-1, 3);
  spinFontSizeStep->setValue(0);
  h->addWidget(spinFontSizeStep);
}

void TForm1::BuildStatusBars(QWidget* parent) {
  auto* bottom = Named(new QWidget(parent), "pnlBottom");
  auto* v = VBox(bottom, 0, 0);
  NEW_CONTROL(StatusBar2, "StatusBar2", QStatusBar, bottom);
  StatusBar2->setSizeGripEnabled(false);
  // The message line: in the top bar's left part, with its lamp and text in this bar.
  FMessageLine = new TMessageLine(pnlTopLeftFill, StatusBar2);
  pnlTopLeftFill->layout()->addWidget(FMessageLine);
  v->addWidget(StatusBar2);
  parent->layout()->addWidget(bottom);

  NEW_CONTROL(StatusBar1, "StatusBar1", QStatusBar, this);
  setStatusBar(StatusBar1);
  NEW_CONTROL(StatusBar1Panel0, "StatusBar1Panel0", QLabel, StatusBar1);
  NEW_CONTROL(StatusBar1Panel1, "StatusBar1Panel1", QLabel, StatusBar1);
  NEW_CONTROL(StatusBar1Panel2, "StatusBar1Panel2", QLabel, StatusBar1);
  // The panels keep their sizes whatever they show. A label whose size
  // follows its text passes each new text's size up through the layouts, and
  // the whole window was laid out again at each file of a load or a run.
  const int panelHeight = StatusBar1Panel0->fontMetrics().height() + 2 * StatusBar1Panel0->margin();
  StatusBar1Panel0->setFixedSize(94, panelHeight);
  StatusBar1Panel1->setFixedSize(375, panelHeight);
  StatusBar1Panel2->setFixedSize(250, panelHeight);
  StatusBar1->addWidget(StatusBar1Panel0);
  StatusBar1->addWidget(StatusBar1Panel1);
  StatusBar1->addWidget(StatusBar1Panel2);
  NEW_CONTROL(ProgressBar1, "ProgressBar1", QProgressBar, StatusBar1);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setMaximumWidth(240);
  StatusBar1->addPermanentWidget(ProgressBar1);
}

void TForm1::BuildTimers() {
  NEW_TIMER(TimerShowInitialDialog, 300);
  NEW_TIMER(ttCheckDeletedFiles, 300);
}

void TForm1::BuildSharedControls() {
  // The main grid, the general information, the video window and its bar
  // belong to no page: ArrangeTabPanels moves them to the page shown.
  sgMain = NewGrid("sgMain", this);
  BuildPreview();
}

void TForm1::BuildTutorialCallouts() {
  struct TCallout { TPanel*& Member; const char* Name; const char* Text; };
  TCallout callouts[] = {{tutHint1, "tutHint1", "1. Open files here"},
                         {tutHint2, "tutHint2", "2. Select source time with checkbox"},
                         {tutHint3, "tutHint3", "3. Change time here"},
                         {tutHint4, "tutHint4", "4. Go here to pre-process"},
                         {tutHint5, "tutHint5", "5. Select folder for processed files."},
                         {tutHint6, "tutHint6", "6. Start processing"}};
  for (auto& c : callouts) {
    c.Member = Named(new TPanel(this), c.Name);
    c.Member->SetColor(QColor(0xFF, 0xE0, 0x80));
    c.Member->setFrameShape(QFrame::Box);
    auto* l = HBox(c.Member, 4, 0);
    l->setContentsMargins(4, 1, 4, 1);  // as low as a menu title, to stand in the menu bar
    auto* label = Named(new QLabel(QString::fromLatin1(c.Text), c.Member),
                        (std::string(c.Name) + "Label").c_str());
    l->addWidget(label);
    c.Member->adjustSize();
    c.Member->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.Member->hide();
  }
  // The callouts follow their anchors: a move or resize of the window or of
  // a control they stand beside places them again (once, from the event loop).
  // The desired time stands at a fixed place in its tool row, which moves
  // instead when the page's layout changes (the preset box shown or hidden).
  auto* follower = new TLayoutFollower(this, [this] { PlaceTutorialCallouts(); });
  for (QWidget* w : std::initializer_list<QWidget*>{this, pnlTop, ShadowPagecontrol, pnlSGCheckBoxes1,
                                                    FDatesPage->DesiredTimePanel(),
                                                    FDatesPage->DesiredTimePanel()->parentWidget(), TabButton3,
                                                    FProcessingPage->SelectFolderButton(), FProcessingPage->GoButton()})
    w->installEventFilter(follower);
}

void TForm1::StyleCaptionLabels() {
  for (QLabel* label : findChildren<QLabel*>()) {
    if (!label->objectName().contains(QStringLiteral("caplabel"), Qt::CaseInsensitive)) continue;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0xFF, 0xFB, 0xF0));  // $F0FBFF as blue-green-red
    label->setPalette(p);
    QFont f = label->font();
    f.setPointSize(FBaseFontSize);
    label->setFont(f);
    label->adjustSize();
  }
}

namespace {

// Paints the handles of the splitters it watches flat: the window colour,
// the highlight colour while the mouse is over one. A style sheet on a
// splitter would do the same, but every widget below it would then be drawn
// by the style-sheet style, which the window's start and every paint of its
// grids and logs pay for.
class TSplitterHandlePainter : public QObject {
 public:
  using QObject::QObject;

  void Watch(QSplitter* s) {
    s->installEventFilter(this);  // for the handles of panes added later
    for (int i = 0; i < s->count(); ++i) s->handle(i)->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ChildPolished:
        if (auto* h = qobject_cast<QSplitterHandle*>(static_cast<QChildEvent*>(e)->child()))
          h->installEventFilter(this);
        break;
      case QEvent::Enter:
      case QEvent::Leave:
        if (auto* h = qobject_cast<QSplitterHandle*>(o)) h->update();
        break;
      case QEvent::Paint:
        if (auto* h = qobject_cast<QSplitterHandle*>(o)) {
          QPainter p(h);
          p.fillRect(h->rect(), h->palette().color(h->underMouse() ? QPalette::Highlight : QPalette::Window));
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

void TForm1::StyleSplitters() {
  // Normal: the menu colour; hot (under the mouse): the gradient colour of an
  // active caption, here the highlight colour. Five pixels thick.
  auto* painter = new TSplitterHandlePainter(this);
  for (QSplitter* s : findChildren<QSplitter*>()) {
    s->setHandleWidth(5);
    painter->Watch(s);
  }
}

void TForm1::FontSizeStepChange() {
  const int d = spinFontSizeStep->value() + FBaseFontSize;
  FDatesPage->ApplyFontSize(d);
  ApplyGridFontSize(d);
  if (FBoxesPage) FBoxesPage->ApplyFontSize(d);
  if (FTimeSourceHeader) FTimeSourceHeader->Update();
  if (FLocationsPage) FLocationsPage->UpdateSourceBoxes();
  // The value-interpretation grid is sized by the hex view's part.
}

void TForm1::ApplyGridFontSize(int pointSize) {
  for (TStringGrid* g : findChildren<TStringGrid*>()) {
    QFont f = g->font();
    f.setPointSize(pointSize);
    g->setFont(f);
    g->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    QFont title = f;
    title.setPointSize(std::max(1, pointSize - 1));
    g->horizontalHeader()->setFont(title);
  }
  RefreshCurrentTab();
}

void TForm1::SetFillPanelWidthEqualToLeft(TPanel* sender) {
  const int w = sender->width();
  pnlTopLeftFill->setFixedWidth(w + 8);
  QSplitter* splitters[] = {SplitterT0, SplitterT1, SplitterT2, SplitterT3, SplitterT4, SplitterT5};
  TPanel* lefts[] = {pnlLeftT0, pnlLeftT1, pnlLeftT2, pnlLeftT3, pnlLeftT4, pnlLeftT5};
  for (int i = 0; i < 6; ++i) {
    if (lefts[i] == sender || !splitters[i]) continue;
    QList<int> sizes = splitters[i]->sizes();
    if (sizes.size() < 2 || sizes[0] == w) continue;
    const int total = sizes[0] + sizes[1];
    if (total <= 0) continue;
    sizes[1] = std::max(0, total - w);
    sizes[0] = w;
    QSignalBlocker block(splitters[i]);
    splitters[i]->setSizes(sizes);
  }
  TPanel* videos[] = {pnlVideoHOLDER0, pnlVideoHOLDER1, pnlVideoHOLDER2, pnlVideoHOLDER3, pnlVideoHOLDER4};
  // Every left column is as high as the pages; a hidden page's column keeps
  // the height of its last layout, so the one just resized gives the height.
  // The preview never gets less than its minimum.
  for (int i = 0; i < 5; ++i)
    videos[i]->setMaximumHeight(std::max(videos[i]->minimumHeight(), 2 * sender->height() / 3));
  pnlVideoHOLDER5->setMaximumHeight(std::max(0, pnlLeftT5->height() - FPreview->ControlBar()->height()));
}
