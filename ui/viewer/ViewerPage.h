#pragma once
// The viewer page (tab "Viewer"): the preview as large as the page allows,
// right of the page's left column. The page lays out the window's holders
// of the player and of its control bar (the preview moves them in) and
// gives the player's holder the picture's height as far as there is room.
#include <QWidget>

class QBoxLayout;
class TPanel;

class TViewerPage : public QWidget {
  Q_OBJECT

 public:
  explicit TViewerPage(QWidget* tab);
  // The holders of the player and of the control bar, top to bottom.
  void SetHolders(TPanel* video, TPanel* controls);
  // The height the player's holder takes for a picture `height` high: at
  // least 125, at most what the page has above the control bar.
  int LimitPictureHeight(int height);
  // The page is never higher than the left column beside it.
  void FollowColumnHeight(int height);

 signals:
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* FTab;  // the page's tab: its height is the room there is
  QBoxLayout* FColumn = nullptr;
  TPanel* FVideo = nullptr;
  TPanel* FControls = nullptr;
};
