/*
 * Builds and runs a fixed-size dialog with a scaled picture on top and HTML text below it.
 * ShowAbout has CreateAboutWindow assemble the dialog, centres it, then either hands it to
 * AboutExecHook or runs it modally. A unique_ptr owns the dialog throughout, so it is destroyed
 * when ShowAbout returns.
 */
#include "ui/shell/About.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

#include "resources/EmbeddedResources.h"
#include "ui/shell/Splash.h"

std::function<void(QDialog&)> AboutExecHook;

QString EmbeddedHtml(const char* name) {
  auto bytes = EmbeddedResources::Find(name);
  if (!bytes) return {};
  return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

std::unique_ptr<QDialog> CreateAboutWindow(QWidget* owner, double scale, int extraHeight,
                                           const QString& versionText,
                                           const QString& configFolder) {
  auto about = std::make_unique<QDialog>(
      owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  about->setObjectName(QStringLiteral("AboutWindow"));
  about->setWindowTitle(QStringLiteral("About ") + versionText);

  const QPixmap pic = SplashPicture();
  // Rounded to the nearest pixel rather than cut off: a width of 401 at scale 1.5 gives 601.5, so
  // 602.
  const QSize picSize(static_cast<int>(std::lround(pic.width() * scale)),
                      static_cast<int>(std::lround(pic.height() * scale)));
  auto* layout = new QVBoxLayout(about.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* picture = new QLabel(about.get());
  picture->setObjectName(QStringLiteral("AboutPicture"));
  picture->setScaledContents(true);
  picture->setPixmap(pic);
  picture->setFixedSize(picSize);
  layout->addWidget(picture);

  auto* text = new QTextBrowser(about.get());
  text->setObjectName(QStringLiteral("AboutText"));
  text->setFrameShape(QFrame::NoFrame);
  text->setReadOnly(true);
  text->setOpenLinks(false);
  QPalette pal = text->palette();
  // The text background takes the colour of the picture's bottom right pixel, so the picture seems
  // to run on into the text.
  pal.setColor(QPalette::Base, pic.toImage().pixelColor(pic.width() - 1, pic.height() - 1));
  text->setPalette(pal);
  // Has to come before the append, because setHtml replaces the whole document.
  text->setHtml(EmbeddedHtml("texts/ABOUT.html"));
  text->append(QStringLiteral("The configuration files are stored in/read from: ") +
               configFolder.toHtmlEscaped());
  layout->addWidget(text, 1);

  // With no margins or spacing in the layout, extraHeight is exactly the height left for the text.
  about->setFixedSize(picSize.width(), picSize.height() + extraHeight);
  return about;
}

void ShowAbout(QWidget* owner, double scale, int extraHeight, const QString& versionText,
               const QString& configFolder) {
  auto about = CreateAboutWindow(owner, scale, extraHeight, versionText, configFolder);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(0, 0), about->size());
    r.moveCenter(screen->availableGeometry().center());
    about->move(r.topLeft());
  }
  if (AboutExecHook) {
    // The hook gets a reference to a dialog that dies when this function returns, so it must not
    // keep it.
    AboutExecHook(*about);
    return;
  }
  about->exec();
}
